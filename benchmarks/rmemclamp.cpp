// For benchmarks: the receive buffer limit of a stock system, without
// touching the machine's settings. Loaded with LD_PRELOAD, it clamps every
// SO_RCVBUF request to ZEV_RMEM_MAX bytes (212992, the kernel's default
// net.core.rmem_max, unless set), as the kernel clamps it to that limit, and
// refuses SO_RCVBUFFORCE as the kernel refuses it to an ordinary user.
#include <cerrno>
#include <cstdlib>

#include <dlfcn.h>
#include <sys/socket.h>

namespace {

int Limit()
{
    // The benchmarked programs never change their environment, so nothing
    // can race this read.
    const char *Text = std::getenv("ZEV_RMEM_MAX"); // NOLINT(concurrency-mt-unsafe)
    const int Value = Text ? std::atoi(Text) : 0;
    return Value > 0 ? Value : 212992;
}

} // namespace

extern "C" int setsockopt(int Socket, int Level, int Name, const void *Value, socklen_t Length)
{
    using TSetSockOpt = int (*)(int, int, int, const void *, socklen_t);
    static const auto Real = reinterpret_cast<TSetSockOpt>(::dlsym(RTLD_NEXT, "setsockopt"));
    if (Level == SOL_SOCKET && Name == SO_RCVBUFFORCE) {
        errno = EPERM;
        return -1;
    }
    if (Level == SOL_SOCKET && Name == SO_RCVBUF && Value && Length == sizeof(int)) {
        static const int Max = Limit();
        const int Asked = *static_cast<const int *>(Value);
        const int Granted = Asked < Max ? Asked : Max;
        return Real(Socket, Level, Name, &Granted, sizeof Granted);
    }
    return Real(Socket, Level, Name, Value, Length);
}
