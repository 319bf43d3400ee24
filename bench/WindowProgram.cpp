/*
 * Runs one side-by-side workload on our own tree. RunWindowProgram picks the desktop, builds the
 * tree window, waits for its first frame and hands an adapter to the shared peers code, which
 * drives the tree through it. The fill workload differs: it starts from an empty tree and passes
 * the filling itself as a callback.
 */
#include "bench/WindowProgram.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>

#include "bench/BenchTree.h"
#include "bench/peers/Workload.h"
#include "platform/CommCtrl.h"
#include "platform/WinUser.h"

namespace {

using Clock = std::chrono::steady_clock;

// Adapts a BenchTree to the interface the shared workloads call. It keeps a reference to the host,
// its window handle and node pointers, so the host must outlive it and the looked-up nodes must
// stay in the tree.
class OurWindow final : public peers::Window {
 public:
  // The rows the scroll workload goes to are looked up beforehand, as the peers keep theirs.
  explicit OurWindow(BenchTree& Host) : FHost(Host), FView(Host.Tree()->Handle()) {
    if (Host.Nodes() >= 4)
      for (const int i : {Host.Nodes() / 2, Host.Nodes() / 4}) FRows[i] = Host.Tree()->Items()->Item(i);
  }

  long Frames() override { return BenchDisplay::Frames(FView); }
  void RunUntilFrame(long Before, int Ms) override {
    const auto deadline = Clock::now() + std::chrono::milliseconds(Ms);
    BenchDisplay::Pump();
    // WaitMessage blocks until a message arrives. The timer supplies one after Ms, so the loop
    // gets to check its deadline even when no frame comes.
    const UINT_PTR guard = SetTimer(nullptr, 0, static_cast<UINT>(Ms), nullptr);
    while (Frames() <= Before && Clock::now() < deadline) {
      WaitMessage();
      BenchDisplay::Pump();
    }
    KillTimer(nullptr, guard);
  }
  void TreeToRoot(int X, int Y, int& RootX, int& RootY) override {
    POINT p{X, Y};
    ClientToScreen(FView, &p);
    if (peers::OnWayland()) {
      // The surface is the whole window, the frame the window system draws included.
      RECT outer{};
      GetWindowRect(GetAncestor(FView, GA_ROOT), &outer);
      // With the window's left edge at 100 and the point at 114 on the desktop, the result is 14.
      p.x -= outer.left;
      p.y -= outer.top;
    }
    RootX = p.x;
    RootY = p.y;
  }
  int RowHeight() override {
    RECT r{};
    const auto top = reinterpret_cast<HTREEITEM>(FHost.Tree()->TopItem());
    // TVM_GETITEMRECT takes the item handle in the first bytes of the rectangle it then fills, so
    // the handle is copied there before the message is sent.
    std::memcpy(static_cast<void*>(&r), &top, sizeof top);
    SendMessageW(FView, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    return static_cast<int>(r.bottom - r.top);
  }
  void SelectLast() override {
    FHost.Tree()->SetSelected(BenchTree::LastNode(FHost.Tree()));
    SetFocus(FView);
  }
  void ToggleScrollBars() override { FHost.Tree()->SetHideScrollBars(!FHost.Tree()->HideScrollBars()); }
  void ScrollTo(int Index) override {
    // With 1000 nodes, rows 500 and 250 come from the map; another index is looked up in the tree
    // during the call.
    const auto known = FRows.find(Index);
    FHost.Tree()->SetTopItem(known != FRows.end() ? known->second : FHost.Tree()->Items()->Item(Index));
  }

 private:
  BenchTree& FHost;
  HWND FView;
  std::map<int, TTreeNode*> FRows;
};

TreeShape ShapeOf(const std::string& Name) {
  // A name other than "wide" or "deep" gives the blocks shape.
  return Name == "wide" ? TreeShape::Wide : Name == "deep" ? TreeShape::Deep : TreeShape::Blocks;
}

}  // namespace

int RunWindowProgram(int Argc, char** Argv) {
  const peers::Args args = peers::Parse(Argc, Argv);
  // The classic look shows no change under the pointer, as the peers' plain looks do not.
  if (args.mode == peers::Mode::Hover) setenv("SX_THEME", "classic", 1);
  BenchDisplay::UseDisplayOfEnvironment();
  const BenchDisplay::Kind desktop = peers::OnWayland() ? BenchDisplay::Kind::Wayland : BenchDisplay::Kind::X11;
  const TreeShape shape = ShapeOf(args.shape);
  if (args.mode != peers::Mode::Fill) {
    BenchTree host(args.nodes, shape, desktop);
    host.Form()->SetCaption(peers::kTitle);
    OurWindow window(host);
    // Waits until the frame count exceeds 0, for ten seconds at most, so the window's first
    // painting stays out of the workload.
    window.RunUntilFrame(0, 10'000);
    return peers::Run(args.mode, args.nodes, window);
  }
  // An empty tree shown first, as the peers show theirs.
  BenchTree host(1, shape, desktop);
  host.Form()->SetCaption(peers::kTitle);
  OurWindow window(host);
  TsxTreeView* tree = host.Tree();
  tree->Items()->Clear();
  window.RunUntilFrame(0, 10'000);
  return peers::RunFill(window, [&] {
    tree->Items()->BeginUpdate();
    BenchTree::AddNodes(tree, args.nodes, shape);
    tree->FullExpand();
    tree->Items()->EndUpdate();
    BenchTree::SelectFirst(tree);
  });
}
