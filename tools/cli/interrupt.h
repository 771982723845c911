#pragma once

// Ctrl+C: the first cancels the search as "Cancel Scan" does, so that what
// was found is still reported; a second one ends the program at once.
void InstallInterruptHandler();

// Whether Ctrl+C has been pressed since the handler was installed.
[[nodiscard]] bool InterruptRequested();
