#pragma once

#include <cstdio>

// Whether the stream is connected to a terminal rather than a file or pipe.
[[nodiscard]] bool IsTerminal(std::FILE *Stream);
