#include "classlib/treeview/TreeNodes.h"

#include <cstdint>

#include "classlib/rtl/ClassBuilder.h"
#include "classlib/treeview/CustomTreeView.h"
#include "classlib/classes/Filer.h"
#include "classlib/rtl/Format.h"
#include "classlib/classes/MemoryStream.h"
#include "platform/CommCtrl.h"
#include "platform/WinUser.h"

namespace {

// Node data: u8 version, u32 count of top-level nodes, then every node in pre-order:
// u32 text length, UTF-8 text, i32 image, selected, state and overlay index, i64 data,
// u8 flags, u32 count of children (whose records follow).
constexpr std::uint8_t kNodeDataVersion = 1;
constexpr std::uint8_t kFlagExpanded = 0x01;
constexpr std::uint8_t kFlagEnabled = 0x02;
constexpr Int64 kMinNodeRecord = 4 + 4 * 4 + 8 + 1 + 4;

// Collects the records in memory and hands them to the stream in large blocks: a
// million nodes are millions of fields, too many for one stream call each.
class TNodeDataWriter {
 public:
  explicit TNodeDataWriter(TStream* Stream) : FStream(Stream) { FBuffer.reserve(kBlock + 512); }
  ~TNodeDataWriter() = default;
  TNodeDataWriter(const TNodeDataWriter&) = delete;
  TNodeDataWriter& operator=(const TNodeDataWriter&) = delete;

  void U8(std::uint8_t v) { FBuffer.push_back(v); }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) FBuffer.push_back(static_cast<unsigned char>(v >> (8 * i)));
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void I64(std::int64_t v) {
    const auto u = static_cast<std::uint64_t>(v);
    U32(static_cast<std::uint32_t>(u));
    U32(static_cast<std::uint32_t>(u >> 32));
  }
  void Text(const String& v) {
    U32(static_cast<std::uint32_t>(v.size()));
    FBuffer.insert(FBuffer.end(), v.begin(), v.end());
  }
  // Call after each record.
  void RecordDone() {
    if (FBuffer.size() >= kBlock) Flush();
  }
  void Flush() {
    FStream->WriteBuffer(FBuffer.data(), static_cast<Int64>(FBuffer.size()));
    FBuffer.clear();
  }

 private:
  static constexpr std::size_t kBlock = 64 * 1024;
  TStream* FStream;
  std::vector<unsigned char> FBuffer;
};

class TNodeDataReader {
 public:
  explicit TNodeDataReader(TStream* Stream) : FStream(Stream), FEnd(Stream->Size()) {}

  std::uint8_t U8() {
    Need(1, "a byte");
    std::uint8_t v = 0;
    FStream->ReadBuffer(&v, 1);
    return v;
  }
  std::uint32_t U32(const char* What) {
    Need(4, What);
    unsigned char b[4];
    FStream->ReadBuffer(b, 4);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  }
  std::int32_t I32(const char* What) { return static_cast<std::int32_t>(U32(What)); }
  std::int64_t I64(const char* What) {
    const std::uint64_t lo = U32(What);
    const std::uint64_t hi = U32(What);
    return static_cast<std::int64_t>(lo | (hi << 32));
  }
  String Text() {
    const std::uint32_t length = U32("the length of a node's text");
    Need(length, "a node's text");
    String s(length, '\0');
    if (length) FStream->ReadBuffer(s.data(), length);
    return s;
  }
  // A count of node records that the rest of the data could hold.
  std::uint32_t Count(const char* What) {
    const std::uint32_t n = U32(What);
    if (static_cast<Int64>(n) * kMinNodeRecord > Left()) Fail(Format("%s says %u, more than the data holds", {What, n}));
    return n;
  }
  Int64 Left() { return FEnd - FStream->Position(); }
  [[noreturn]] void Fail(const String& What) {
    throw EReadError(Format("Tree view node data is damaged at byte %d: %s", {FStream->Position(), What}));
  }

 private:
  void Need(Int64 Bytes, const char* What) {
    if (Bytes > Left()) Fail(Format("the data ends where %s should be", {What}));
  }

  TStream* FStream;
  Int64 FEnd;
};

// The node that follows Node's subtree in pre-order (null at the end of the tree).
const TTreeNode* SubtreeEnd(const TTreeNode* Node) {
  for (const TTreeNode* a = Node; a; a = a->Parent())
    if (const TTreeNode* next = a->GetNextSibling()) return next;
  return nullptr;
}

}  // namespace

SX_IMPLEMENT_CLASS(TTreeNodes) {}

TTreeNodes::TTreeNodes(TCustomTreeView* AOwner) : FOwner(AOwner) {}

TTreeNodes::~TTreeNodes() = default;

TPersistent* TTreeNodes::GetOwner() { return FOwner; }

TTreeNode* TTreeNodes::Item(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError(Format("Tree node index %d out of bounds (the tree has %d nodes)", {Index, Count()}));
  TTreeNode* n = FFirstRoot;
  int k = 0;
  if (FCacheNode) {
    if (FCacheIndex <= Index) {
      n = FCacheNode;
      k = FCacheIndex;
    } else if (FCacheIndex - Index < Index) {
      n = FCacheNode;
      for (k = FCacheIndex; k > Index; --k) n = n->GetPrev();
    }
  }
  for (; k < Index; ++k) n = n->GetNext();
  FCacheNode = n;
  FCacheIndex = Index;
  return n;
}

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const String& S) { return AddObject(Sibling, S, nullptr); }

TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const String& S, void* Data) {
  return InsertNode(Sibling ? Sibling->FParent : nullptr, nullptr, S, Data);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* Sibling, const String& S) {
  TTreeNode* parent = Sibling ? Sibling->FParent : nullptr;
  return InsertNode(parent, parent ? parent->FFirstChild : FFirstRoot, S, nullptr);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const String& S) { return AddChildObject(Parent, S, nullptr); }

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const String& S, void* Data) {
  return InsertNode(Parent, nullptr, S, Data);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* Parent, const String& S) {
  return InsertNode(Parent, Parent ? Parent->FFirstChild : FFirstRoot, S, nullptr);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* Sibling, const String& S) {
  return InsertNode(Sibling ? Sibling->FParent : nullptr, Sibling, S, nullptr);
}

TTreeNode* TTreeNodes::InsertNode(TTreeNode* Parent, TTreeNode* Before, const String& S, void* Data) {
  if ((Parent && Parent->FOwner != this) || (Before && Before->FOwner != this))
    throw EInvalidOperation("Cannot add a tree node next to a node of another tree");
  TTreeNode* node = NewNode(S, Data);
  Link(node, Parent, Before);
  Changed(TVMC_INSERTED, node);
  if (FOwner) FOwner->Added(node);
  return node;
}

TTreeNode* TTreeNodes::NewNode(const String& S, void* Data) {
  auto node = std::make_unique<TTreeNode>(this);
  node->FText = S;
  node->FData = Data;
  node->FSlot = FNodes.size();
  FNodes.push_back(std::move(node));
  return FNodes.back().get();
}

void TTreeNodes::Link(TTreeNode* Node, TTreeNode* Parent, TTreeNode* Before) {
  TTreeNode*& first = Parent ? Parent->FFirstChild : FFirstRoot;
  TTreeNode*& last = Parent ? Parent->FLastChild : FLastRoot;
  Node->FParent = Parent;
  Node->FNext = Before;
  Node->FPrev = Before ? Before->FPrev : last;
  if (Node->FPrev) Node->FPrev->FNext = Node;
  else first = Node;
  if (Before) Before->FPrev = Node;
  else last = Node;
  if (Parent) ++Parent->FChildCount;
  PropagateRows(Node, Node->FVisibleRows);
  InvalidateCache();
}

void TTreeNodes::Unlink(TTreeNode* Node) {
  PropagateRows(Node, -Node->FVisibleRows);
  TTreeNode* parent = Node->FParent;
  TTreeNode*& first = parent ? parent->FFirstChild : FFirstRoot;
  TTreeNode*& last = parent ? parent->FLastChild : FLastRoot;
  if (Node->FPrev) Node->FPrev->FNext = Node->FNext;
  else first = Node->FNext;
  if (Node->FNext) Node->FNext->FPrev = Node->FPrev;
  else last = Node->FPrev;
  if (parent) --parent->FChildCount;
  Node->FParent = Node->FNext = Node->FPrev = nullptr;
  InvalidateCache();
}

void TTreeNodes::Release(TTreeNode* Node) {
  const std::size_t slot = Node->FSlot;
  if (slot + 1 != FNodes.size()) {
    std::swap(FNodes[slot], FNodes.back());
    FNodes[slot]->FSlot = slot;
  }
  FNodes.pop_back();
}

void TTreeNodes::PropagateRows(TTreeNode* Node, int Delta) {
  if (Delta == 0) return;
  for (TTreeNode* p = Node->FParent;; p = p->FParent) {
    if (!p) {
      FRootRows += Delta;
      return;
    }
    p->FChildRows += Delta;
    if (!p->FExpanded) return;
    p->FVisibleRows += Delta;
  }
}

void TTreeNodes::Recount(TTreeNode* Root) {
  TTreeNode* n = Root ? Root : FLastRoot;
  if (!n) {
    FRootRows = 0;
    return;
  }
  while (n->FLastChild) n = n->FLastChild;
  // Reverse pre-order visits every child before its parent.
  for (;;) {
    int rows = 0;
    for (TTreeNode* c = n->FFirstChild; c; c = c->FNext) rows += c->FVisibleRows;
    n->FChildRows = rows;
    n->FVisibleRows = 1 + (n->FExpanded ? rows : 0);
    if (n == Root) return;
    n = n->GetPrev();
    if (!n) break;
  }
  int rows = 0;
  for (TTreeNode* r = FFirstRoot; r; r = r->FNext) rows += r->FVisibleRows;
  FRootRows = rows;
}

void TTreeNodes::ChangeExpansion(TTreeNode* Node, bool Expand, bool Recurse) {
  std::vector<TTreeNode*> changed;
  auto visit = [&](TTreeNode* n) {
    if (!n->FFirstChild || n->FExpanded == Expand) return;
    if (FOwner && !(Expand ? FOwner->CanExpand(n) : FOwner->CanCollapse(n))) return;
    n->FExpanded = Expand;
    changed.push_back(n);
  };
  if (!Recurse) {
    if (Node) visit(Node);
  } else if (Node) {
    const TTreeNode* end = SubtreeEnd(Node);
    for (TTreeNode* n = Node; n != end; n = n->GetNext()) visit(n);
  } else {
    for (TTreeNode* n = FFirstRoot; n; n = n->GetNext()) visit(n);
  }
  if (changed.empty()) return;

  if (Node) {
    const int before = Node->FVisibleRows;
    if (Recurse) Recount(Node);
    else Node->FVisibleRows = 1 + (Node->FExpanded ? Node->FChildRows : 0);
    PropagateRows(Node, Node->FVisibleRows - before);
  } else {
    Recount(nullptr);
  }

  if (Expand) {
    if (Node && Node->FExpanded) Changed(TVMC_EXPANDED, Node);
    else Changed(TVMC_RESET, nullptr);
  } else {
    // The control moves a hidden selection up to the collapsed node that hides it.
    for (TTreeNode* n : changed)
      if (n->IsVisible()) Changed(TVMC_EXPANDED, n);
  }
  if (FOwner)
    for (TTreeNode* n : changed) {
      if (Expand) FOwner->Expand(n);
      else FOwner->Collapse(n);
    }
}

void TTreeNodes::SetExpanded(HTREEITEM item, bool expanded) {
  TTreeNode* node = ToNode(item);
  if (!node || node->FExpanded == expanded) return;
  node->FExpanded = expanded;
  const int before = node->FVisibleRows;
  node->FVisibleRows = 1 + (expanded ? node->FChildRows : 0);
  PropagateRows(node, node->FVisibleRows - before);
}

void TTreeNodes::Delete(TTreeNode* Node) {
  if (!Node) return;
  if (Node->FOwner != this) throw EInvalidOperation("Cannot delete a tree node of another tree");
  DeleteSubtree(Node, true);
}

void TTreeNodes::DeleteSubtree(TTreeNode* Node, bool RaiseEvents) {
  Changed(TVMC_DELETING, Node);
  const TTreeNode* end = SubtreeEnd(Node);
  std::vector<TTreeNode*> doomed;
  for (TTreeNode* n = Node; n != end; n = n->GetNext()) doomed.push_back(n);
  if (FOwner) {
    FOwner->NodeDeleting(Node);
    if (RaiseEvents)
      for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) FOwner->Delete(*it);
  }
  Unlink(Node);
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) Release(*it);
}

void TTreeNodes::Clear() {
  if (FNodes.empty()) return;
  BeginUpdate();
  try {
    while (FLastRoot) DeleteSubtree(FLastRoot, true);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TTreeNodes::Changed(UINT Change, TTreeNode* Node) const {
  if (FUpdateCount > 0 && Change != TVMC_DELETING) return;
  HWND wnd = FOwner ? FOwner->NodesWindow() : nullptr;
  if (wnd) SendMessageW(wnd, TVM_MODELCHANGED, Change, reinterpret_cast<LPARAM>(ToItem(Node)));
}

void TTreeNodes::BeginUpdate() {
  if (FUpdateCount++ == 0) {
    if (HWND wnd = FOwner ? FOwner->NodesWindow() : nullptr) SendMessageW(wnd, WM_SETREDRAW, FALSE, 0);
  }
}

void TTreeNodes::EndUpdate() {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount > 0) return;
  if (HWND wnd = FOwner ? FOwner->NodesWindow() : nullptr) {
    SendMessageW(wnd, WM_SETREDRAW, TRUE, 0);
    SendMessageW(wnd, TVM_MODELCHANGED, TVMC_RESET, 0);
    InvalidateRect(wnd, nullptr, TRUE);
  }
}

void TTreeNodes::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TTreeNodes*>(Source);
  if (!source) {
    TPersistent::Assign(Source);
    return;
  }
  if (source == this) return;
  TMemoryStream stream;
  source->WriteData(&stream);
  stream.SetPosition(0);
  ReadData(&stream);
}

void TTreeNodes::DefineProperties(TFiler* Filer) {
  TPersistent::DefineProperties(Filer);
  Filer->DefineBinaryProperty(
      "NodeData", [this](TStream* Stream) { ReadData(Stream); }, [this](TStream* Stream) { WriteData(Stream); },
      Count() > 0);
}

void TTreeNodes::WriteData(TStream* Stream) const {
  TNodeDataWriter out(Stream);
  out.U8(kNodeDataVersion);
  std::uint32_t roots = 0;
  for (TTreeNode* r = FFirstRoot; r; r = r->FNext) ++roots;
  out.U32(roots);
  for (TTreeNode* n = FFirstRoot; n; n = n->GetNext()) {
    out.Text(n->FText);
    out.I32(n->FImageIndex);
    out.I32(n->FSelectedIndex);
    out.I32(n->FStateIndex);
    out.I32(n->FOverlayIndex);
    out.I64(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(n->FData)));
    out.U8(static_cast<std::uint8_t>((n->FExpanded ? kFlagExpanded : 0) | (n->FEnabled ? kFlagEnabled : 0)));
    out.U32(static_cast<std::uint32_t>(n->FChildCount));
    out.RecordDone();
  }
  out.Flush();
}

void TTreeNodes::ReadData(TStream* Stream) {
  TNodeDataReader in(Stream);
  const std::uint8_t version = in.U8();
  if (version != kNodeDataVersion) in.Fail(Format("unknown version %d", {static_cast<int>(version)}));
  BeginUpdate();
  struct TLevel {
    TTreeNode* Parent;
    std::uint32_t Left;
  };
  try {
    Clear();
    std::vector<TLevel> levels{{nullptr, in.Count("the count of top-level nodes")}};
    while (!levels.empty()) {
      if (levels.back().Left == 0) {
        levels.pop_back();
        continue;
      }
      --levels.back().Left;
      TTreeNode* node = NewNode(in.Text(), nullptr);
      node->FImageIndex = in.I32("an image index");
      node->FSelectedIndex = in.I32("a selected index");
      node->FStateIndex = in.I32("a state index");
      node->FOverlayIndex = in.I32("an overlay index");
      node->FData = reinterpret_cast<void*>(static_cast<std::intptr_t>(in.I64("a node's data")));
      const std::uint8_t flags = in.U8();
      node->FExpanded = (flags & kFlagExpanded) != 0;
      node->FEnabled = (flags & kFlagEnabled) != 0;
      Link(node, levels.back().Parent, nullptr);
      const std::uint32_t children = in.Count("a node's count of children");
      if (children) levels.push_back({node, children});
    }
    Recount(nullptr);
  } catch (...) {
    Recount(nullptr);
    EndUpdate();
    throw;
  }
  EndUpdate();
}

HTREEITEM TTreeNodes::GetFirstChild(HTREEITEM parent) const {
  return ToItem(parent ? ToNode(parent)->FFirstChild : FFirstRoot);
}

HTREEITEM TTreeNodes::GetLastChild(HTREEITEM parent) const {
  return ToItem(parent ? ToNode(parent)->FLastChild : FLastRoot);
}

HTREEITEM TTreeNodes::GetNextSibling(HTREEITEM item) const { return item ? ToItem(ToNode(item)->FNext) : nullptr; }

HTREEITEM TTreeNodes::GetPrevSibling(HTREEITEM item) const { return item ? ToItem(ToNode(item)->FPrev) : nullptr; }

HTREEITEM TTreeNodes::GetParent(HTREEITEM item) const { return item ? ToItem(ToNode(item)->FParent) : nullptr; }

int TTreeNodes::GetVisibleRowCount(HTREEITEM item) const {
  return item ? ToNode(item)->FVisibleRows : FRootRows;
}

std::string_view TTreeNodes::GetText(HTREEITEM item) const {
  return item ? std::string_view(ToNode(item)->FText) : std::string_view();
}

bool TTreeNodes::IsExpanded(HTREEITEM item) const { return item && ToNode(item)->FExpanded; }

bool TTreeNodes::IsEnabled(HTREEITEM item) const { return !item || ToNode(item)->FEnabled; }
