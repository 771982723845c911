#pragma once

#include <QtGlobal>

#include <cstdio>

// Whether the stream is connected to a terminal rather than a file or pipe.
[[nodiscard]] bool IsTerminal(std::FILE *Stream);

// Puts standard output and standard error in binary mode: the output formats
// promise exact bytes, and the C runtime on Windows opens both in text mode,
// where every LF becomes CR LF.
void UseBinaryStandardStreams();

// While it lives, a Windows console shows the program's UTF-8 output as
// UTF-8; the console's own code page comes back afterwards. Nothing to do
// elsewhere.
class TUtf8Console
{
public:
    TUtf8Console();
    ~TUtf8Console();
    Q_DISABLE_COPY_MOVE(TUtf8Console)

private:
#ifdef Q_OS_WIN
    unsigned int PreviousCodePage = 0;
#endif
};
