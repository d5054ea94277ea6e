#pragma once
// The benchmark program's one QApplication and its end. Qt objects must go
// before main() returns: destroyed by the exit handlers they would outlive
// Qt's own global state (a window's destructor then reads thread storage
// that is already gone, and the program ends with a segmentation fault).
#include <functional>

namespace qx770::bench {

// Makes the application on first use: offscreen unless QT_QPA_PLATFORM says
// otherwise.
void EnsureApplication();
// A step of the program's end, run at the end of main() in the reverse order
// of registration, before the application is deleted.
void AtTeardown(std::function<void()> step);

// Resident memory of this process in megabytes: now ("VmRSS:") or its peak
// since the last ResetPeakRss ("VmHWM:"), from /proc/self/status (Linux).
double ResidentMegabytes(const char* key);
void ResetPeakRss();

}  // namespace qx770::bench
