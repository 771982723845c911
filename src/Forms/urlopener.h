#pragma once

#include <QString>

#include <functional>

// Hands a URL to the desktop's default handler and says whether that worked.
// The program's own one is the desktop's; tests install theirs to capture
// the URL instead of starting a browser.
using TUrlOpener = std::function<bool(const QString &URL)>;

// Installs Opener and returns the one it replaces; an empty one restores the
// desktop's.
TUrlOpener SetUrlOpener(TUrlOpener Opener);

// Opens URL with the opener installed.
bool OpenURL(const QString &URL);
