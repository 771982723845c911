/*
 * Keeps one opener for the whole process, the desktop's until replaced, and sends each OpenURL
 * call through it.
 */
#include "urlopener.h"

#include <QDesktopServices>
#include <QUrl>

#include <utility>

namespace {

bool OpenWithDesktop(const QString &URL)
{
    return QDesktopServices::openUrl(QUrl(URL));
}

TUrlOpener &Opener()
{
    // Made on first use, so it is ready before any caller reaches it.
    static TUrlOpener Current = OpenWithDesktop;
    return Current;
}

} // namespace

TUrlOpener SetUrlOpener(TUrlOpener Replacement)
{
    if (!Replacement)
        Replacement = OpenWithDesktop;
    return std::exchange(Opener(), std::move(Replacement));
}

bool OpenURL(const QString &URL)
{
    return Opener()(URL);
}
