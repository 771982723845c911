/*
 * Platform helpers for the command-line tools: telling a console from a file or pipe, putting the
 * standard streams in binary mode, and switching a Windows console to UTF-8 for a scope. On other
 * systems only the terminal test does any work.
 */
#include "terminal.h"

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

bool IsTerminal(std::FILE *Stream)
{
#ifdef Q_OS_WIN
    // _isatty() is true for every character device, NUL included; only a
    // console has a console mode.
    const auto Handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(Stream)));
    DWORD Mode = 0;
    return Handle != INVALID_HANDLE_VALUE && GetConsoleMode(Handle, &Mode) != 0;
#else
    return ::isatty(::fileno(Stream)) != 0;
#endif
}

void UseBinaryStandardStreams()
{
#ifdef Q_OS_WIN
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

TUtf8Console::TUtf8Console()
{
#ifdef Q_OS_WIN
    if (IsTerminal(stdout) || IsTerminal(stderr)) {
        PreviousCodePage = GetConsoleOutputCP();
        SetConsoleOutputCP(CP_UTF8);
    }
#endif
}

TUtf8Console::~TUtf8Console()
{
#ifdef Q_OS_WIN
    // PreviousCodePage stays 0 when neither stream was a console, so only a code page that was
    // changed is put back.
    if (PreviousCodePage != 0)
        SetConsoleOutputCP(PreviousCodePage);
#endif
}
