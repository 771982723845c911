#include "interrupt.h"

#include "common.h"

#include <atomic>
#include <csignal>

namespace {

// Only lock-free atomics may be touched by a signal handler.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

std::atomic<int> Interrupts{0};

void OnInterrupt(int Signal)
{
    if (Interrupts.fetch_add(1) > 0) {
        std::signal(Signal, SIG_DFL);
        std::raise(Signal);
        return;
    }
    IsExiting = true;
}

} // namespace

void InstallInterruptHandler()
{
    std::signal(SIGINT, OnInterrupt);
}

bool InterruptRequested()
{
    return Interrupts.load() > 0;
}
