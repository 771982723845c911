#pragma once

#include <QIcon>
#include <QString>

// The program's name, which captions the error box. The main window takes
// the same caption from its form description.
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
