#pragma once
// This process's figures from /proc/self/status.

// The value of a kB field ("VmRSS", "VmHWM"); -1 when it cannot be read.
long StatusKib(const char* Field);
