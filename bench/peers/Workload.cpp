/*
 * Drives a Window through one workload and prints its timings as a single line. Run first creates
 * a Person, the source of pointer and key input, and brings window, pointer and selection into a
 * known state; after that it reads the clocks and starts the steps. A step notes Frames(), sends
 * input or calls the window, then lets RunUntilFrame run the program's event loop until a newer
 * frame or a time limit. RunFill times a single fill the same way, and both hand their figures to
 * Report. On Wayland, Locate has to come before the first MoveTo, which adds the window origin
 * found there.
 */
#include "Workload.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <vector>

namespace peers {

namespace {

constexpr int kPresses = 300;
constexpr int kMoves = 300;
constexpr int kToggles = 20;
constexpr int kScrolls = 20;
constexpr int kPaintWaitMs = 1000;  // a step that should paint and did not within it counts anyway
constexpr int kPlainHoverMs = 10;

[[noreturn]] void Usage(const char* Program) {
  std::fprintf(stderr, "usage: %s first-frame|fill|key|hover|hover-highlight|toggle|scroll NODES blocks|wide|deep\n",
               Program);
  std::exit(2);
}

// Pads with zeros on the left to at least Width digits: Padded(3, 5) gives "00003". The widths
// used here, 10 at most, fit the 16 bytes with the terminator.
std::string Padded(int Value, int Width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", Width, Value);
  return text;
}

// The person at the keyboard and mouse: on X11 a connection of its own; on Wayland the
// compositor's test seat, fed through its FIFO, and the compositor's list of the windows
// to know where the program's is.
class Person {
 public:
  // Sets just one of FSeat and FDisplay, and the other methods pick their path by FSeat >= 0.
  // Opening a FIFO for writing blocks until some process has it open for reading.
  Person() {
    if (OnWayland()) {
      const char* fifo = std::getenv("SX_WESTON_FIFO");
      FSeat = fifo && *fifo ? open(fifo, O_WRONLY | O_CLOEXEC) : -1;
      if (FSeat < 0) {
        std::fprintf(stderr, "no weston test seat: SX_WESTON_FIFO names no FIFO to write to\n");
        std::exit(1);
      }
      return;
    }
    FDisplay = XOpenDisplay(nullptr);
    if (!FDisplay) {
      std::fprintf(stderr, "cannot open the X display for the input\n");
      std::exit(1);
    }
  }
  ~Person() {
    if (FDisplay) XCloseDisplay(FDisplay);
    if (FSeat >= 0) close(FSeat);
  }
  Person(const Person&) = delete;
  Person& operator=(const Person&) = delete;

  // On Wayland: where the compositor shows Target's window.  The window may still be
  // mapping, so the program's event loop runs between the looks.
  void Locate(Window& Target) {
    // On X11 TreeToRoot already yields root window coordinates, so no origin is needed.
    if (FSeat < 0) return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    for (int tries = 0; tries < 40; ++tries) {
      // The process id and the try number make a new file name for each request, so a late answer
      // to an earlier request is not taken for this one.
      const std::string answer = std::string(runtime ? runtime : "/tmp") + "/sxpeer-list." + std::to_string(getpid()) +
                                 "." + std::to_string(tries);
      Say("list " + answer + "\n");
      // Waits about 200 ms (100 times 2 ms) for the answer file to appear. A missing file then
      // simply fails to parse and counts as a try without a match.
      for (int waits = 0; waits < 100 && access(answer.c_str(), F_OK) != 0; ++waits) usleep(2000);
      std::ifstream in(answer);
      int x = 0, y = 0, w = 0, h = 0, bw = 0, bh = 0;
      std::string title;
      bool found = false;
      // A line holds six numbers and then the title. getline keeps the blank after the last
      // number, hence the comparison with " Form1"; the sizes are read just to get past them.
      while (!found && in >> x >> y >> w >> h >> bw >> bh && std::getline(in, title))
        found = title == std::string(" ") + kTitle;
      in.close();
      std::remove(answer.c_str());
      if (found) {
        FOriginX = x;
        FOriginY = y;
        return;
      }
      // Asking for one frame more than there are now keeps the event loop going for up to 50 ms,
      // so the window can finish mapping before the next request.
      Target.RunUntilFrame(Target.Frames(), 50);
    }
    std::fprintf(stderr, "the window \"%s\" did not show on the compositor\n", kTitle);
    std::exit(1);
  }
  // X and Y are what TreeToRoot returned. On Wayland that is a point on the window's surface, so
  // the origin is added: origin 100, 50 and point 40, 60 send "move 140 110".
  void MoveTo(int X, int Y) {
    if (FSeat >= 0) {
      Say("move " + std::to_string(FOriginX + X) + " " + std::to_string(FOriginY + Y) + "\n");
      return;
    }
    // With no source window the warp is unconditional, and with the root as destination X and Y
    // are absolute. XSync then sends the request and waits until the server has processed it;
    // otherwise it could sit in Xlib's buffer while the step is being timed.
    XWarpPointer(FDisplay, 0, DefaultRootWindow(FDisplay), 0, 0, 0, 0, X, Y);
    XSync(FDisplay, False);
  }
  // Needs FDisplay, so it works on X11 alone; Parse turns the key workload away on Wayland. The
  // release follows at once, since a key left down would start the server's auto-repeat.
  void Press(KeySym Sym) {
    const unsigned code = XKeysymToKeycode(FDisplay, Sym);
    XTestFakeKeyEvent(FDisplay, code, True, 0);
    XTestFakeKeyEvent(FDisplay, code, False, 0);
    XSync(FDisplay, False);
  }

 private:
  void Say(const std::string& Line) {
    // A line is far shorter than PIPE_BUF: written whole or not at all.
    if (write(FSeat, Line.data(), Line.size()) != static_cast<ssize_t>(Line.size())) {
      std::fprintf(stderr, "cannot write to the weston test seat's FIFO\n");
      std::exit(1);
    }
  }

  Display* FDisplay = nullptr;
  int FSeat = -1;
  int FOriginX = 0, FOriginY = 0;
};

// The program's own event loop for Ms, whatever it draws meanwhile.
void RunFor(Window& Target, int Ms) {
  // RunUntilFrame returns early when a frame comes, so the loop goes back in with the time that is
  // left. The added 1 rounds up: 0.4 ms left becomes a wait of 1 ms instead of 0, which would
  // spin.
  const double end = WallSeconds() + Ms * 1e-3;
  for (double now = WallSeconds(); now < end; now = WallSeconds())
    Target.RunUntilFrame(Target.Frames(), static_cast<int>((end - now) * 1e3) + 1);
}

// Sorts its own copy, so the caller's order stays. An even count gives the upper of the two middle
// values: 1, 2, 3, 4 gives 3.
double Median(std::vector<double> Values) {
  if (Values.empty()) return 0;
  std::sort(Values.begin(), Values.end());
  return Values[Values.size() / 2];
}

}  // namespace

// A variable set to an empty string counts as unset. DISPLAY wins when both are set, and with
// neither set the X11 path is taken.
bool OnWayland() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* x11 = std::getenv("DISPLAY");
  return wayland && *wayland && !(x11 && *x11);
}

Args Parse(int argc, char** argv) {
  if (argc != 4) Usage(argv[0]);
  const std::string mode = argv[1];
  Args a;
  if (mode == "first-frame") a.mode = Mode::FirstFrame;
  else if (mode == "fill") a.mode = Mode::Fill;
  else if (mode == "key") a.mode = Mode::Key;
  else if (mode == "hover") a.mode = Mode::Hover;
  else if (mode == "hover-highlight") a.mode = Mode::HoverHighlight;
  else if (mode == "toggle") a.mode = Mode::Toggle;
  else if (mode == "scroll") a.mode = Mode::Scroll;
  else Usage(argv[0]);
  // atoi gives 0 for text that does not start with a number, which the check for at least 1 then
  // rejects.
  a.nodes = std::atoi(argv[2]);
  a.shape = argv[3];
  if (a.nodes < 1 || (a.shape != "blocks" && a.shape != "wide" && a.shape != "deep")) Usage(argv[0]);
  if (OnWayland() && (a.mode == Mode::Key || a.mode == Mode::Hover || a.mode == Mode::Scroll)) {
    std::fprintf(stderr, "%s: on Wayland only first-frame, fill, hover-highlight and toggle\n", argv[0]);
    std::exit(2);
  }
  return a;
}

void BuildTree(int Nodes, const std::string& Shape, const std::function<int(int, const std::string&)>& Add) {
  // The sample ignores Shape: 3 roots, 9 children and 9 grandchildren under the third root make
  // the 21 nodes.
  if (Nodes == kSampleNodes) {
    for (int i = 1; i <= 3; ++i) {
      const std::string r = Padded(i, 5);
      const int root = Add(-1, r);
      for (int j = 1; j <= 3; ++j) {
        const std::string c = r + "-" + Padded(j, 5);
        const int child = Add(root, c);
        if (i == 3)
          for (int k = 1; k <= 3; ++k) Add(child, c + "-" + Padded(k, 10));
      }
    }
    return;
  }
  if (Shape == "deep") {
    int parent = -1;
    for (int i = 1; i <= Nodes; ++i) parent = Add(parent, Padded(i, 7));
    return;
  }
  // Nodes is rounded down to whole blocks: 2500 as "blocks" gives 2 roots with 999 children each,
  // 2000 nodes in all.
  const int block = Shape == "blocks" ? 1000 : 10;
  for (int i = 1; i <= Nodes / block; ++i) {
    const std::string r = Padded(i, 5);
    const int root = Add(-1, r);
    for (int j = 1; j < block; ++j) Add(root, r + "-" + Padded(j, 5));
  }
}

double WallSeconds() {
  // The monotonic clock does not jump when the system time is set; its start is arbitrary, so just
  // differences between two readings mean anything.
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double ResidentKib() {
  std::ifstream statm("/proc/self/statm");
  // statm counts in pages, hence the page size: 5000 resident pages of 4096 bytes are 20000 KiB.
  double size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024;
}

void Report(int Steps, double Wall, double Cpu, double MedianStep, double GrownKib) {
  std::printf("%d %.6f %.6f %.6f %.0f\n", Steps, Wall, Cpu, MedianStep, GrownKib);
  std::fflush(stdout);
}

int RunFill(Window& Target, const std::function<void()>& Fill) {
  const double wall = WallSeconds(), cpu = CpuSeconds(), resident = ResidentKib();
  // Read before Fill, so that a frame drawn while filling also ends the wait.
  const long before = Target.Frames();
  Fill();
  Target.RunUntilFrame(before, 600'000);
  const double took = WallSeconds() - wall;
  Report(1, took, CpuSeconds() - cpu, took, ResidentKib() - resident);
  return 0;
}

int Run(Mode Workload, int Nodes, Window& Target) {
  Person person;
  const bool wayland = OnWayland();
  person.Locate(Target);
  const int row = Target.RowHeight();
  int x = 0, y = 0;
  // Parks the pointer 40 pixels in, at the top of the ninth row, before anything is measured.
  Target.TreeToRoot(40, row * 8, x, y);
  person.MoveTo(x, y);
  Target.SelectLast();
  Target.RunUntilFrame(Target.Frames(), kPaintWaitMs);
  // One press first, as a held key's first repeat: the selection leaves the last row.
  if (Workload == Mode::Key) {
    const long before = Target.Frames();
    person.Press(XK_Up);
    Target.RunUntilFrame(before, kPaintWaitMs);
  }
  // The middles of the third and sixth rows: with rows of 20 pixels, 50 and 110.
  int ys[2] = {row * 2 + row / 2, row * 5 + row / 2};
  int rootY[2] = {0, 0};
  for (int i = 0; i < 2; ++i) Target.TreeToRoot(40, ys[i], x, rootY[i]);
  if (Workload == Mode::Hover || Workload == Mode::HoverHighlight) {
    // Starts on the sixth row because step 0 goes to the third; the first measured move thus
    // changes rows as well.
    person.MoveTo(x, rootY[1]);
    Target.RunUntilFrame(Target.Frames(), Workload == Mode::Hover ? kPlainHoverMs : kPaintWaitMs);
  }
  if (wayland) RunFor(Target, kCompositorPauseMs);
  // A tree shorter than the presses is held until its first row.
  const int steps = wayland                    ? kWaylandSteps
                    : Workload == Mode::Key    ? std::min(kPresses, Nodes - 2)
                    : Workload == Mode::Toggle ? kToggles
                    : Workload == Mode::Scroll ? kScrolls
                                               : kMoves;
  // Two targets in turn, so a step does not ask for the row the step before put at the top: 1000
  // nodes give 500 and 250.
  const int targets[2] = {Nodes / 2, Nodes / 4};
  std::vector<double> each;
  each.reserve(static_cast<std::size_t>(steps));
  int unpainted = 0;
  const double wall = WallSeconds(), cpu = CpuSeconds(), resident = ResidentKib();
  for (int i = 0; i < steps; ++i) {
    const double start = WallSeconds();
    // Has to be read before the input goes out, or a frame drawn at once would be missed and the
    // step would run to its limit.
    const long before = Target.Frames();
    switch (Workload) {
      case Mode::Key:
        person.Press(XK_Up);
        Target.RunUntilFrame(before, kPaintWaitMs);
        break;
      case Mode::Hover:
      case Mode::HoverHighlight:
        person.MoveTo(x, rootY[i % 2]);
        Target.RunUntilFrame(before, Workload == Mode::Hover ? kPlainHoverMs : kPaintWaitMs);
        break;
      case Mode::Toggle:
        Target.ToggleScrollBars();
        Target.RunUntilFrame(before, kPaintWaitMs);
        break;
      case Mode::Scroll:
        Target.ScrollTo(targets[i % 2]);
        Target.RunUntilFrame(before, kPaintWaitMs);
        break;
      default: return 2;
    }
    // Taken before the Wayland pause, so the median leaves the pauses out; the total wall time
    // below includes them, 60 times 40 ms making 2.4 s.
    each.push_back(WallSeconds() - start);
    if (Target.Frames() <= before) ++unpainted;
    if (wayland) RunFor(Target, kCompositorPauseMs);
  }
  Report(steps, WallSeconds() - wall, CpuSeconds() - cpu, Median(each), ResidentKib() - resident);
  // Plain hover is exempt, as its moves need not repaint anything. For the others more than half
  // must fail: of 20 steps, 11 without a frame give code 3, 10 do not.
  if (Workload != Mode::Hover && unpainted * 2 > steps) {
    std::fprintf(stderr, "%d of %d steps drew no frame: did the input reach the window?\n", unpainted, steps);
    return 3;
  }
  return 0;
}

}  // namespace peers
