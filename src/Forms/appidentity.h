#pragma once

#include <QIcon>
#include <QString>

// The name under which the program lists itself and captions its boxes.
inline QString ApplicationTitle()
{
    return QStringLiteral("ZEV Search");
}

// The desktop entry's id, which also names the installed icons.
inline QString DesktopFileName()
{
    return QStringLiteral("com.varnholt.ZEVSearch");
}

// The program's icon: the window's and the taskbar's.
QIcon ApplicationIcon();
