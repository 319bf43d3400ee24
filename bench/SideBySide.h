#pragma once
// The programs of the side-by-side benchmarks, by the prefix of their counters
// ("sx_cpu_ms", "qt_cpu_ms", "gtk_cpu_ms", ...).  A counter of -1 is a workload the
// program did not end in time.

inline constexpr int kPrograms = 3;
inline constexpr int kOurs = 0;
inline constexpr const char* kProgramNames[kPrograms] = {"sx", "qt", "gtk"};
