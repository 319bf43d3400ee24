#pragma once
// Memory per node, measured in a fresh process (the benchmark binary started again with
// --node-memory N) so that nothing freed by earlier benchmarks hides the growth.

inline constexpr const char* kNodeMemoryFlag = "--node-memory";

#include <string>

// The child's side: shows an empty tree, then fills N nodes of the named shape fully
// expanded and paints them; prints "<baseline VmRSS> <VmHWM> <VmRSS>" in KiB.  Returns
// the exit code.
int RunNodeMemoryChild(int Nodes, const std::string& Shape);
