#pragma once

#include <atomic>

// Set by "Cancel Scan" and by closing the window, cleared when a search
// starts, polled by the search thread after every receive.
extern std::atomic<bool> IsExiting;
