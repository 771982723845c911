/*
 * Gathers the embedded icon images at four sizes into one icon.
 */
#include "appidentity.h"

QIcon ApplicationIcon()
{
    QIcon Icon;
    for (const int Size : {64, 48, 32, 16})
        Icon.addFile(QStringLiteral(":/icons/zev-search-%1.png").arg(Size), QSize(Size, Size));
    return Icon;
}
