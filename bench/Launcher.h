#pragma once
// The start-up benchmark's go-between: the benchmark binary started again with
// --launch PROGRAM [ARGUMENTS...] starts PROGRAM and reports its time and resource use.  A child takes
// over the peak resident size of the process that spawned it (the kernel keeps the
// larger of the two at exec), and the benchmark process has grown by then; this small
// process has not.

inline constexpr const char* kLaunchFlag = "--launch";

// Prints "<wall seconds> <CPU seconds> <peak RSS KiB> <wait status>".  Returns the exit code.
int RunLauncher(int Argc, char** Argv);
