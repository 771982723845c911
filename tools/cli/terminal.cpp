#include "terminal.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

bool IsTerminal(std::FILE *Stream)
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(Stream)) != 0;
#else
    return ::isatty(::fileno(Stream)) != 0;
#endif
}
