#pragma once
// What the three window programs of the side-by-side benchmarks share: ours (the benchmark
// binary started with --window), the Qt 5 Widgets one and the GTK 3 one.  Each shows the
// same window ("Form1": a strip with "Button1", a tree of 203 x 227 filling the rest) with
// the same nodes, fully expanded, the first selected, and runs one workload:
//
//   PROGRAM MODE NODES SHAPE        SHAPE: blocks (N/1000 roots of 999), wide (N/10 roots
//                                   of 9), deep (one chain); N = 21 is the sample
//   first-frame      ends with exit code 0 right after the first frame reached the screen
//   fill             fill + expand all of NODES into the shown, empty tree, until painted
//   key              the last row selected, the view at the end: Up pressed 300 times (on a
//                    shorter tree until the first row), each press waited for until painted;
//                    the view scrolls once the selection reached its top row
//   hover            the pointer moved 300 times between the labels of rows 3 and 6, in the
//                    program's plain look (no visible hover change); each move followed by
//                    up to 10 ms of the program's own event loop
//   hover-highlight  the same with a hover highlight drawn (ours: the visual style's hot
//                    row; Qt: a style sheet's item:hover; GTK: CSS treeview:hover), each
//                    move waited for until painted
//   toggle           both scroll bars hidden and shown 20 times, each waited for until painted
//   scroll           the first visible row set to the node in the middle and to the one at a
//                    quarter (in pre-order) in turn, 20 times, each waited for until painted
//
// Input comes as a person gives it: on X11 through a second X connection, the pointer
// warped and keys pressed with XTest; on Wayland (WAYLAND_DISPLAY set, no DISPLAY) through
// the seat of the tests' weston module, whose FIFO SX_WESTON_FIFO names: the pointer moved
// there by the compositor, which a client cannot do.  On Wayland each step waits for the
// compositor to have answered the frame before (kCompositorPauseMs of the program's own
// event loop), as a person's clicks and moves are far apart: a frame asked for while the
// compositor still holds the one before waits for weston's next repaint, which would
// measure the compositor's clock instead of the program; weston headless repaints at
// 60 Hz.  Wayland runs only the pointer moves and the toggle, and makes fewer steps of
// them (kWaylandSteps).  The program prints one line,
//   "<steps> <wall seconds> <CPU seconds> <median wall seconds of a step> <KiB grown>",
// the CPU being the whole process's (every thread) over the measured part and the growth
// that of its resident size, and exits 0.

#include <functional>
#include <string>

namespace peers {

enum class Mode { FirstFrame, Fill, Key, Hover, HoverHighlight, Toggle, Scroll };

struct Args {
  Mode mode = Mode::FirstFrame;
  int nodes = 21;
  std::string shape = "blocks";
};

// Exits with code 2 and a usage line on bad arguments.
Args Parse(int argc, char** argv);

inline constexpr int kSampleNodes = 21;
inline constexpr int kTreeWidth = 203;
inline constexpr int kTreeHeight = 227;
inline constexpr int kStripHeight = 32;
inline constexpr int kCompositorPauseMs = 40;
inline constexpr int kWaylandSteps = 60;
// Every program's window is titled so: on Wayland the person finds it by its title.
inline constexpr const char* kTitle = "Form1";

// Whether the program runs on the Wayland compositor of WAYLAND_DISPLAY (and no X display).
bool OnWayland();

// The nodes in pre-order: Add(parentIndex or -1, text) returns the new node's index.
void BuildTree(int Nodes, const std::string& Shape, const std::function<int(int, const std::string&)>& Add);

double WallSeconds();
double CpuSeconds();
// The resident size of this process now.
double ResidentKib();

// What a workload needs of a program's window.
class Window {
 public:
  virtual ~Window() = default;
  virtual long Frames() = 0;
  // Runs the program's event loop until it presented a frame more than Before, or Ms passed.
  virtual void RunUntilFrame(long Before, int Ms) = 0;
  // The tree's client point (X, Y) on the root window; on Wayland, where a client is not
  // told where its windows are, on its top-level window's surface (frame and shadow
  // included, as the toolkit draws them).
  virtual void TreeToRoot(int X, int Y, int& RootX, int& RootY) = 0;
  virtual int RowHeight() = 0;
  // Selects the last row, scrolls it into view and gives the tree the focus.
  virtual void SelectLast() = 0;
  virtual void ToggleScrollBars() = 0;
  // Makes the node at Index (in pre-order) the first visible row.
  virtual void ScrollTo(int Index) = 0;
};

// Runs key, hover, hover-highlight, toggle or scroll on Target, a tree of Nodes, and prints
// the line.  Returns the exit code: 3, with a line on stderr, when most of the steps that
// wait for a frame got none (input that missed the window, a toolkit that stopped drawing).
int Run(Mode Workload, int Nodes, Window& Target);
// The fill workload: times Fill, which fills and expands Target's tree, from its start to
// the frame that shows it, prints the line as one step and returns the exit code.
int RunFill(Window& Target, const std::function<void()>& Fill);
void Report(int Steps, double Wall, double Cpu, double MedianStep, double GrownKib);

}  // namespace peers
