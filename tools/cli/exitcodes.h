#pragma once

// The program's exit status, as its help and manual page describe it.
enum TExitCode : int
{
    ExitSuccess = 0,
    ExitOutputFailed = 1,
    ExitUsage = 2,
    ExitSocketError = 3,
    // 128 + SIGINT, as shells report a program that Ctrl+C ended.
    ExitInterrupted = 130,
};
