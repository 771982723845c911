/*
 * Maps three known model names to family names, and other models pass unchanged.
 */
#include "displayedmodel.h"

QByteArray DisplayedModel(const QByteArray &Model)
{
    if (Model == "ZEV+" || Model == "KLOD")
        return QByteArrayLiteral("ZEV+");
    if (Model == "VELKAN-720")
        return QByteArrayLiteral("ZEV");
    return Model;
}
