#pragma once

#include <QString>
#include <QtGlobal>

class QIODevice;

// The progress line on standard error: one line on a terminal, rewritten in
// place, and nothing at all elsewhere so that logs stay clean. Messages are
// written everywhere, each on a line of its own above the progress.
class TStatusLine
{
public:
    TStatusLine(QIODevice *Errors, bool OnTerminal);
    Q_DISABLE_COPY_MOVE(TStatusLine)

    [[nodiscard]] bool OnTerminal() const { return Terminal; }

    void Show(const QString &Text);
    void Message(const QString &Line);
    // Around a write to standard output when both go to the same terminal.
    void Hide();
    void Restore();
    // Erases the progress for good.
    void Clear();

private:
    void Erase();
    void Draw();

    QIODevice *Errors;
    bool Terminal;
    QString Text;
    bool Drawn = false;
};
