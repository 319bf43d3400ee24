#pragma once
// Our side of the side-by-side benchmarks: the benchmark binary started again with
// --window MODE NODES SHAPE shows the bench tree on the X display of $DISPLAY under the
// real X11 presenter, or on the compositor of $WAYLAND_DISPLAY under the Wayland one when
// there is no $DISPLAY, and runs the workload of bench/peers/Workload.h, as the Qt and
// GTK peer programs do.

inline constexpr const char* kWindowFlag = "--window";

// Argv holds the program name followed by MODE NODES SHAPE.  Returns the exit code.
int RunWindowProgram(int Argc, char** Argv);
