/*
 * Keeps one progress line on standard error: Drawn says whether the text is on screen now, so
 * Erase only clears what Draw wrote, and Draw writes nothing off a terminal, for empty text or
 * when the text is already shown.
 */
#include "statusline.h"

#include <QIODevice>

namespace {

// Back to the start of the line and erase it.
constexpr char EraseLine[] = "\r\x1b[K";

} // namespace

TStatusLine::TStatusLine(QIODevice *Errors, bool OnTerminal)
    : Errors(Errors)
    , Terminal(OnTerminal)
{}

void TStatusLine::Show(const QString &NewText)
{
    Text = NewText;
    Erase();
    Draw();
}

void TStatusLine::Message(const QString &Line)
{
    Erase();
    // Erasing first makes the message start at the beginning of a clean line, and the progress is
    // drawn again under it.
    Errors->write(Line.toUtf8() + '\n');
    Draw();
}

void TStatusLine::Hide()
{
    Erase();
}

void TStatusLine::Restore()
{
    Draw();
}

void TStatusLine::Clear()
{
    Erase();
    Text.clear();
}

void TStatusLine::Erase()
{
    if (!Drawn)
        return;
    Errors->write(EraseLine);
    Drawn = false;
}

void TStatusLine::Draw()
{
    if (!Terminal || Text.isEmpty() || Drawn)
        return;
    Errors->write(Text.toUtf8());
    Drawn = true;
}
