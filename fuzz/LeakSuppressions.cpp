// Linked into every fuzz target.  Fontconfig keeps what it loads for the first pattern
// of each font for the life of the process; leak checking must not count it.

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
