/*
 * Keeps a tree view's nodes in an arena, linked by number into lists of siblings, and answers the
 * control's questions about rows, relations and state. Each node stores how many rows it and its
 * shown descendants take, so a change travels up through expanded ancestors, and a row is found by
 * descending from the top-level list. Long lists also get an index; a list changed in the middle
 * is marked stale and renumbered when next queried. Single edits notify the control at once, while
 * BeginUpdate and EndUpdate fold many into one reset. Loading links nodes in bulk and must end
 * with a Recount.
 */
#include "classlib/treeview/TreeNodes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "classlib/rtl/ClassBuilder.h"
#include "classlib/treeview/CustomTreeView.h"
#include "classlib/classes/Filer.h"
#include "classlib/rtl/Format.h"
#include "classlib/classes/CustomMemoryStream.h"
#include "classlib/classes/MemoryStream.h"
#include "platform/CommCtrl.h"
#include "platform/WinUser.h"
#include "treeview/NodeArena.h"
#include "treeview/SiblingIndex.h"

namespace {

// Node data: u8 version, the count of top-level nodes, then every node in pre-order.
// Version 2, written: numbers as variable-length integers (7 bits a byte, the low ones
// first; signed ones zigzagged), so that a typical node takes 3 bytes beside its text:
//   text length, UTF-8 text, u8 flags, [image, selected, state and overlay index, data:
//   only with kFlagExtras], count of children (whose records follow).
// Version 1, still read: u32 count of top-level nodes; per node u32 text length, text,
// i32 image, selected, state and overlay index, i64 data, u8 flags, u32 count of children.
constexpr std::uint8_t kNodeDataVersion = 2;
constexpr std::uint8_t kFixedNodeDataVersion = 1;
constexpr std::uint8_t kFlagExpanded = 0x01;
constexpr std::uint8_t kFlagEnabled = 0x02;
constexpr std::uint8_t kFlagExtras = 0x04;
// The least a version 1 node can take, with empty text: 4 + 16 + 8 + 1 + 4 = 33 bytes. Count uses
// it to refuse impossible counts.
constexpr Int64 kMinFixedNodeRecord = 4 + 4 * 4 + 8 + 1 + 4;
// One byte each for a zero text length, the flags and a zero count of children; the extras are
// optional, so they cannot be counted on.
constexpr Int64 kMinNodeRecord = 3;

// Folds the sign into the lowest bit: 0, -1, 1, -2 become 0, 1, 2, 3. Without this, -1 would be 64
// set bits and take ten bytes in Number.
std::uint64_t Zigzag(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v < 0 ? -1 : 0);
}
// The low bit restores the sign: 5 >> 1 is 2, and 2 ^ -1 gives -3.
std::int64_t Unzigzag(std::uint64_t v) { return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1); }

// Collects the records in memory and hands them to the stream in large blocks: a
// million nodes are millions of fields, too many for one stream call each.
class TNodeDataWriter {
 public:
  // The slack past a block lets an ordinary record that crosses the limit finish before RecordDone
  // flushes, without the buffer having to grow.
  explicit TNodeDataWriter(TStream* Stream) : FStream(Stream) { FBuffer.reserve(kBlock + 512); }
  // Does not flush: bytes still buffered are dropped unless the caller has called Flush, which is
  // why WriteData ends with it.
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
  // The high bit of a byte says that more follow. 300 is written as AC 02: its low seven bits are
  // 2C, plus 80 as the mark, and 300 >> 7 leaves 2. Values below 128 take one byte.
  void Number(std::uint64_t v) {
    while (v >= 0x80) {
      FBuffer.push_back(static_cast<unsigned char>(v | 0x80));
      v >>= 7;
    }
    FBuffer.push_back(static_cast<unsigned char>(v));
  }
  // The length counts bytes of UTF-8, not characters, so the reader can skip the text without
  // decoding it.
  void Text(std::string_view v) {
    Number(v.size());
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

// Reads the records straight from the bytes: from a memory stream's own memory, from
// any other stream after taking its rest in one read.  The stream's position follows
// what was read, also when the data turns out damaged.
class TNodeDataReader {
 public:
  explicit TNodeDataReader(TStream* Stream) : FStream(Stream), FStart(Stream->Position()) {
    const Int64 rest = std::max<Int64>(0, Stream->Size() - FStart);
    if (auto* memory = dynamic_cast<TCustomMemoryStream*>(Stream)) {
      // No copy is made here: the reader points into the stream's own memory, which must therefore
      // stay in place for as long as the reader lives.
      FBytes = static_cast<const unsigned char*>(memory->Memory()) + FStart;
    } else {
      FCopy.resize(static_cast<std::size_t>(rest));
      if (rest) Stream->ReadBuffer(FCopy.data(), rest);
      // Taking the rest moved the stream to its end. It goes back to the start, and the destructor
      // then advances it by the bytes really used, so whatever follows the node data can still be
      // read.
      Stream->SetPosition(FStart);
      FBytes = FCopy.data();
    }
    FEnd = static_cast<std::size_t>(rest);
  }
  ~TNodeDataReader() { FStream->SetPosition(FStart + static_cast<Int64>(FAt)); }
  TNodeDataReader(const TNodeDataReader&) = delete;
  TNodeDataReader& operator=(const TNodeDataReader&) = delete;

  std::uint8_t U8() {
    Need(1, "a byte");
    return FBytes[FAt++];
  }
  std::uint32_t U32(const char* What) {
    Need(4, What);
    const unsigned char* b = FBytes + FAt;
    FAt += 4;
    // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 80 or more
    // would be shifted into the sign bit.
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  }
  std::int32_t I32(const char* What) { return static_cast<std::int32_t>(U32(What)); }
  std::int64_t I64(const char* What) {
    // Two statements fix the order, low half first; inside one expression the two calls could run
    // in either order.
    const std::uint64_t lo = U32(What);
    const std::uint64_t hi = U32(What);
    return static_cast<std::int64_t>(lo | (hi << 32));
  }
  std::uint64_t Number(const char* What) {
    std::uint64_t v = 0;
    // Shifts 0, 7, ... 63 make ten rounds, enough for 64 bits at seven bits a byte. A tenth byte
    // that still has its high bit set falls through to Fail.
    for (int shift = 0; shift < 64; shift += 7) {
      Need(1, What);
      const unsigned char b = FBytes[FAt++];
      v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    Fail(Format("%s runs on past ten bytes", {What}));
  }
  std::uint32_t Number32(const char* What) {
    const std::uint64_t v = Number(What);
    if (v > UINT32_MAX) Fail(Format("%s is %u, more than 32 bits hold", {What, v}));
    return static_cast<std::uint32_t>(v);
  }
  std::int32_t Signed32(const char* What) {
    const std::int64_t v = Unzigzag(Number(What));
    if (v < INT32_MIN || v > INT32_MAX) Fail(Format("%s is %d, more than 32 bits hold", {What, v}));
    return static_cast<std::int32_t>(v);
  }
  // The view points into the reader's bytes, so it must be used before the reader goes away.
  std::string_view Text(bool Fixed) {
    const std::uint32_t length = Fixed ? U32("the length of a node's text") : Number32("the length of a node's text");
    Need(length, "a node's text");
    const std::string_view text(reinterpret_cast<const char*>(FBytes + FAt), length);
    FAt += length;
    return text;
  }
  // A count of node records that the rest of the data could hold.
  std::uint32_t Count(const char* What, bool Fixed) {
    const std::uint32_t n = Fixed ? U32(What) : Number32(What);
    // Checked before anything is built from the count: ten version 2 nodes need at least 30 bytes,
    // so a count of 10 with 29 bytes left is refused. The product is taken in 64 bits, where a
    // 32-bit count times 33 cannot overflow.
    if (static_cast<Int64>(n) * (Fixed ? kMinFixedNodeRecord : kMinNodeRecord) > Left())
      Fail(Format("%s says %u, more than the data holds", {What, n}));
    return n;
  }
  Int64 Left() const { return static_cast<Int64>(FEnd - FAt); }
  // Names the stream position at which reading stopped, which is also where the destructor leaves
  // the stream.
  [[noreturn]] void Fail(const String& What) {
    throw EReadError(Format("Tree view node data is damaged at byte %d: %s", {FStart + static_cast<Int64>(FAt), What}));
  }

 private:
  // Runs before FAt moves, so FAt never passes FEnd and Left never turns negative.
  void Need(Int64 Bytes, const char* What) {
    if (Bytes > Left()) Fail(Format("the data ends where %s should be", {What}));
  }

  TStream* FStream;
  Int64 FStart;
  const unsigned char* FBytes = nullptr;
  std::size_t FAt = 0;
  std::size_t FEnd = 0;
  std::vector<unsigned char> FCopy;
};

// The node that follows Node's subtree in pre-order (null at the end of the tree).
const TTreeNode* SubtreeEnd(const TTreeNode* Node) {
  // Climbs until an ancestor has a next sibling. If A holds B, B holds C, and D follows A, then C,
  // B and A all give D.
  for (const TTreeNode* a = Node; a; a = a->Parent())
    if (const TTreeNode* next = a->GetNextSibling()) return next;
  return nullptr;
}

// Lists of siblings at least this long get a row index; one that shrinks below half of
// it loses it again.
constexpr std::uint32_t kIndexMin = 64;

// Slot 0 holds null for good, so that index 0 can stand for no tree. Being a local static, the
// list exists from the first call on, whenever that comes.
std::vector<TTreeNodes*>& Registry() {
  static std::vector<TTreeNodes*> registry{nullptr};
  return registry;
}

// Slots of destroyed trees, taken again by the next constructor, so the registry grows only when
// more trees are alive at once than before.
std::vector<std::uint32_t>& FreeRegistrySlots() {
  static std::vector<std::uint32_t> slots;
  return slots;
}

}  // namespace

SX_IMPLEMENT_CLASS(TTreeNodes) {}

TTreeNodes::TTreeNodes(TCustomTreeView* AOwner) : FOwner(AOwner), FArena(std::make_unique<TNodeArena>()) {
  auto& slots = FreeRegistrySlots();
  if (slots.empty()) {
    FRegistryIndex = static_cast<std::uint32_t>(Registry().size());
    Registry().push_back(this);
  } else {
    FRegistryIndex = slots.back();
    slots.pop_back();
    Registry()[FRegistryIndex] = this;
  }
}

// Frees the nodes without Clear, so the owner gets no Delete calls and the control no notices. The
// registry entry goes last: until the arena is gone, this tree can still be found by its index.
TTreeNodes::~TTreeNodes() {
  FIndexes.clear();
  FCachedIndex = nullptr;
  FArena.reset();
  Registry()[FRegistryIndex] = nullptr;
  FreeRegistrySlots().push_back(FRegistryIndex);
}

TTreeNodes* TTreeNodes::Registered(std::uint32_t Index) { return Index ? Registry()[Index] : nullptr; }

TPersistent* TTreeNodes::GetOwner() { return FOwner; }

int TTreeNodes::Count() const { return static_cast<int>(FArena->Live()); }

TTreeNode* TTreeNodes::At(TId Id) const { return Id ? FArena->At(Id) : nullptr; }

TTreeNode* TTreeNodes::GetFirstNode() const { return At(FFirstRoot); }

// The first sibling's FPrev holds the last one, which makes appending and this look-up free of a
// walk. The last one's FNext is 0, so the ring closes in one direction only.
TTreeNode* TTreeNodes::LastOf(const TTreeNode* Parent) const {
  const TTreeNode* first = FirstChildOf(Parent);
  return first ? At(first->FPrev) : nullptr;
}

// Index counts all nodes in pre-order, shown or not. The walk starts from the cached node or the
// first one: with 90 cached, 60 is reached by 30 steps back, but 40 by 40 steps from the start,
// since going back would take 50.
TTreeNode* TTreeNodes::Item(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError(Format("Tree node index %d out of bounds (the tree has %d nodes)", {Index, Count()}));
  TTreeNode* n = GetFirstNode();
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
  // Remembering the node makes a loop over rising indexes cost one step a call. Link and Unlink
  // drop the cache, as they shift the numbering.
  FCacheNode = n;
  FCacheIndex = Index;
  return n;
}

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const String& S) { return AddObject(Sibling, S, nullptr); }

TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const String& S, void* Data) {
  // The new node goes to the end of Sibling's list, not next to Sibling; a null Sibling means the
  // top level.
  return InsertNode(Sibling ? Sibling->Parent() : nullptr, nullptr, S, Data);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* Sibling, const String& S) {
  TTreeNode* parent = Sibling ? Sibling->Parent() : nullptr;
  // In an empty list FirstChildOf gives null, which InsertNode takes as a plain append.
  return InsertNode(parent, FirstChildOf(parent), S, nullptr);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const String& S) { return AddChildObject(Parent, S, nullptr); }

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const String& S, void* Data) {
  return InsertNode(Parent, nullptr, S, Data);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* Parent, const String& S) {
  return InsertNode(Parent, FirstChildOf(Parent), S, nullptr);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* Sibling, const String& S) {
  return InsertNode(Sibling ? Sibling->Parent() : nullptr, Sibling, S, nullptr);
}

// The way in for every single added node. Both neighbours are checked against the arena before a
// node is made, so a refusal changes nothing. The control hears of the node before the owner does,
// and by then it is fully linked.
TTreeNode* TTreeNodes::InsertNode(TTreeNode* Parent, TTreeNode* Before, const String& S, void* Data) {
  if ((Parent && !FArena->Holds(Parent)) || (Before && !FArena->Holds(Before)))
    throw EInvalidOperation("Cannot add a tree node next to a node of another tree");
  TTreeNode* node = NewNode(S, Data);
  Link(node, Parent, Before);
  Changed(TVMC_INSERTED, node);
  if (FOwner) FOwner->Added(node);
  return node;
}

TTreeNode* TTreeNodes::NewNode(std::string_view S, void* Data) {
  TTreeNode* node = FArena->New(this);
  try {
    node->FText.Assign(S);
    node->SetData(Data);
  } catch (...) {
    // The node is not linked yet, so handing it back to the arena undoes everything.
    FArena->Delete(node);
    throw;
  }
  return node;
}

// Puts Node before Before, or at the end if Before is null; Before must be a child of Parent. With
// Bulk set, rows and index are left alone and the caller owes a Recount.
void TTreeNodes::Link(TTreeNode* Node, TTreeNode* Parent, TTreeNode* Before, bool Bulk) {
  const TId id = Node->Id();
  TId& first = FirstOf(Parent);
  std::uint32_t& state = StateOf(Parent);
  Node->FParent = Parent ? Parent->Id() : 0;
  bool appended = true;
  if (!first) {
    first = id;
    Node->FPrev = id;
    Node->FNext = 0;
    Node->SetPosition(0);
  } else if (!Before) {
    TTreeNode* head = At(first);
    TTreeNode* last = At(head->FPrev);
    last->FNext = id;
    Node->FPrev = head->FPrev;
    Node->FNext = 0;
    head->FPrev = id;
    Node->SetPosition(last->Position() + 1);
  } else {
    appended = false;
    const TId before = Before->Id();
    Node->FNext = before;
    Node->FPrev = Before->FPrev;
    if (first == before) first = id;
    else At(Before->FPrev)->FNext = id;
    Before->FPrev = id;
    // Every later sibling's position is now one too low. Marking the list instead of renumbering
    // it lets a run of insertions share one walk.
    state |= TTreeNode::kChildrenRenumber;
  }
  InvalidateCache();
  if (Bulk) {
    // The list's index, if it has one, no longer holds every child: the Recount rebuilds it.
    state |= TTreeNode::kChildrenRenumber;
    return;
  }
  // A stale list is left as it is, since its next Refresh rebuilds everything. In a current one,
  // the child at position 63 makes 64 and has the index built; later children are appended to it.
  if (appended && !(state & TTreeNode::kChildrenRenumber)) {
    if (TSiblingIndex* index = IndexOf(Parent)) index->Append(Node);
    else if (Node->Position() + 1 >= kIndexMin) RefreshCounted(Parent, Node->Position() + 1);
  }
  // Starts above Node's own list: an index there has already taken Node in, and PropagateRows
  // would add its rows twice.
  PropagateAbove(Parent, Node->FVisibleRows);
}

void TTreeNodes::Unlink(TTreeNode* Node) {
  // Must come first: it needs Node's parent link and position, both still valid here, to find the
  // index entry and the ancestors to correct.
  PropagateRows(Node, -Node->FVisibleRows);
  TTreeNode* parent = Node->Parent();
  TId& first = FirstOf(parent);
  std::uint32_t& state = StateOf(parent);
  const bool wasLast = Node->FNext == 0;
  TTreeNode* head = At(first);
  if (head == Node) {
    if (Node->FNext) {
      // The new head takes over the link to the last sibling. If it is now alone, that link points
      // to itself, as Link sets it for a single node.
      At(Node->FNext)->FPrev = Node->FPrev;
      first = Node->FNext;
      state |= TTreeNode::kChildrenRenumber;
    } else {
      first = 0;
    }
  } else {
    At(Node->FPrev)->FNext = Node->FNext;
    if (Node->FNext) {
      At(Node->FNext)->FPrev = Node->FPrev;
      state |= TTreeNode::kChildrenRenumber;
    } else {
      head->FPrev = Node->FPrev;
    }
  }
  // Only the last child can leave an index without shifting others. Any other removal has marked
  // the list stale, and its index is rebuilt later.
  if (wasLast)
    if (TSiblingIndex* index = IndexOf(parent)) index->RemoveLast(Node->Position());
  Node->FParent = Node->FNext = Node->FPrev = 0;
  InvalidateCache();
}

// Gives null for a stale index as well as for a missing one, so callers cannot use outdated
// positions; those that need current figures call Refresh first.
TSiblingIndex* TTreeNodes::IndexOf(const TTreeNode* Parent) const {
  const std::uint32_t state = StateOf(Parent);
  if (!(state & TTreeNode::kChildrenIndexed) || (state & TTreeNode::kChildrenRenumber)) return nullptr;
  // A fill appends to one parent after another: the last one asked for spares the look-up.
  if (!FCachedIndex || FCachedIndexParent != Parent) {
    // The result of find is used unchecked because kChildrenIndexed is set only once the entry
    // exists. Code that erases an entry must clear the flag or delete the parent node.
    FCachedIndex = FIndexes.find(Parent)->second.get();
    FCachedIndexParent = Parent;
  }
  return FCachedIndex;
}

void TTreeNodes::DropIndex(const TTreeNode* Parent) const {
  FIndexes.erase(Parent);
  // Otherwise the cached pointer would refer to the index just destroyed.
  if (FCachedIndexParent == Parent) FCachedIndex = nullptr;
}

void TTreeNodes::Refresh(const TTreeNode* Parent) const {
  if (StateOf(Parent) & TTreeNode::kChildrenRenumber) Renumber(Parent);
}

// Returns the sum of rows as well, sparing CountedRows a second walk over the same list.
int TTreeNodes::Renumber(const TTreeNode* Parent) const {
  std::uint32_t count = 0;
  int rows = 0;
  for (const TTreeNode* c = FirstChildOf(Parent); c; c = At(c->FNext)) {
    c->SetPosition(count++);
    rows += c->FVisibleRows;
  }
  RefreshCounted(Parent, count);
  return rows;
}

// Expects positions to be current already. The two limits keep a list near 64 from gaining and
// losing its index in turn: one of 40 children keeps an index it has, but gets none if it has
// none.
void TTreeNodes::RefreshCounted(const TTreeNode* Parent, std::uint32_t Children) const {
  std::uint32_t& state = StateOf(Parent);
  state &= ~TTreeNode::kChildrenRenumber;
  const bool indexed = (state & TTreeNode::kChildrenIndexed) != 0;
  if (Children >= kIndexMin || (indexed && Children >= kIndexMin / 2)) {
    auto& index = FIndexes[Parent];
    if (!index) index = std::make_unique<TSiblingIndex>();
    index->Build(*FArena, FirstChildOf(Parent));
    state |= TTreeNode::kChildrenIndexed;
  } else if (indexed) {
    DropIndex(Parent);
    state &= ~TTreeNode::kChildrenIndexed;
  }
}

// The last position plus one is the count, hence the Refresh before it.
int TTreeNodes::ChildCount(const TTreeNode* Parent) const {
  Refresh(Parent);
  const TTreeNode* last = LastOf(Parent);
  return last ? static_cast<int>(last->Position()) + 1 : 0;
}

int TTreeNodes::ChildRows(const TTreeNode* Parent) const {
  Refresh(Parent);
  if (const TSiblingIndex* index = IndexOf(Parent)) return static_cast<int>(index->Total());
  int rows = 0;
  for (const TTreeNode* c = FirstChildOf(Parent); c; c = At(c->FNext)) rows += c->FVisibleRows;
  return rows;
}

int TTreeNodes::RowsBefore(const TTreeNode* Node) const {
  const TTreeNode* parent = Node->Parent();
  Refresh(parent);
  if (const TSiblingIndex* index = IndexOf(parent)) return index->RowsBefore(*FArena, Node);
  int rows = 0;
  for (const TTreeNode* c = FirstChildOf(parent); c && c != Node; c = At(c->FNext)) rows += c->FVisibleRows;
  return rows;
}

// Row is counted from the first row of Parent's children and comes back counted from the first row
// of the child found: 0 means that child itself, more means a row inside its subtree. Null if Row
// lies past the end.
const TTreeNode* TTreeNodes::ChildAtRow(const TTreeNode* Parent, int& Row) const {
  Refresh(Parent);
  if (const TSiblingIndex* index = IndexOf(Parent)) return index->Find(*FArena, Row);
  for (const TTreeNode* c = FirstChildOf(Parent); c; c = At(c->FNext)) {
    if (Row < c->FVisibleRows) return c;
    Row -= c->FVisibleRows;
  }
  return nullptr;
}

// For a node that stays in its list while its rows change by Delta: corrects the list's index,
// then the ancestors.
void TTreeNodes::PropagateRows(TTreeNode* Node, int Delta) {
  if (Delta == 0) return;
  TTreeNode* parent = Node->Parent();
  if (TSiblingIndex* index = IndexOf(parent)) index->Add(Node->Position(), Delta);
  PropagateAbove(parent, Delta);
}

void TTreeNodes::PropagateAbove(TTreeNode* Parent, int Delta) {
  if (Delta == 0) return;
  for (TTreeNode* p = Parent;;) {
    if (!p) {
      FRootRows += Delta;
      return;
    }
    // A collapsed node takes one row whatever lies below it, so nothing further up changes. Its
    // children's rows are summed when it is expanded.
    if (!p->Expanded()) return;
    p->FVisibleRows += Delta;
    TTreeNode* above = p->Parent();
    if (TSiblingIndex* index = IndexOf(above)) index->Add(p->Position(), Delta);
    p = above;
  }
}

// Recomputes the stored rows of Root's subtree, or of the whole tree if Root is null. For a Root,
// the ancestors are left to the caller.
void TTreeNodes::Recount(TTreeNode* Root) {
  // Post-order visits every child before its parent, forward through memory as a fill
  // laid the nodes out.  A list whose positions and index are current gives its rows from
  // the index without a walk over it; a child whose rows change sends its list through
  // Renumber instead.
  const TNodeArena& arena = *FArena;
  TTreeNode* n = Root ? Root : At(FFirstRoot);
  const auto deepestFirst = [&](TTreeNode* from) {
    while (from->FFirstChild) from = arena.At(from->FFirstChild);
    return from;
  };
  if (n) n = deepestFirst(n);
  while (n) {
    int visible = 1;
    if (n->Expanded()) visible += CountedRows(n);
    else Refresh(n);
    if (n == Root) {
      n->FVisibleRows = visible;
      return;
    }
    TTreeNode* parent = n->FParent ? arena.At(n->FParent) : nullptr;
    if (visible != n->FVisibleRows) {
      n->FVisibleRows = visible;
      // The parent's index still holds the old figure, so the list is marked and CountedRows
      // rebuilds it when the walk reaches the parent.
      StateOf(parent) |= TTreeNode::kChildrenRenumber;
    }
    // The parent's turn comes only after its last child, when all their rows are final.
    n = n->FNext ? deepestFirst(arena.At(n->FNext)) : parent;
  }
  FRootRows = CountedRows(nullptr);
}

int TTreeNodes::CountedRows(const TTreeNode* Parent) const {
  const std::uint32_t state = StateOf(Parent);
  if (!(state & (TTreeNode::kChildrenRenumber | TTreeNode::kChildrenIndexed))) {
    // A short list, positions current: only its rows are wanted.
    int rows = 0;
    for (const TTreeNode* c = FirstChildOf(Parent); c; c = c->FNext ? FArena->At(c->FNext) : nullptr)
      rows += c->FVisibleRows;
    return rows;
  }
  if (const TSiblingIndex* index = IndexOf(Parent)) return static_cast<int>(index->Total());
  return Renumber(Parent);
}

// Works in phases: set the flags the owner allows, correct the rows, notify the control, then call
// the owner's Expand or Collapse. The control and the handlers thus see a consistent tree. A null
// Node with Recurse means the whole tree; without Recurse it does nothing.
void TTreeNodes::ChangeExpansion(TTreeNode* Node, bool Expand, bool Recurse) {
  // By number, half the size of pointers: expanding a deep chain changes every node.
  std::vector<TId> changed;
  auto visit = [&](TTreeNode* n, TId id) {
    // Nodes without children, or already in the wanted state, are passed over and raise no events.
    if (!n->FFirstChild || n->Expanded() == Expand) return;
    if (FOwner && !(Expand ? FOwner->CanExpand(n) : FOwner->CanCollapse(n))) return;
    n->Set(TTreeNode::kExpanded, Expand);
    changed.push_back(id);
  };
  // Pre-order by number, through the arena: a walk over every node of a large tree.
  const TNodeArena& arena = *FArena;
  const auto walk = [&](TId from, TId end) {
    for (TId id = from; id != end;) {
      const TTreeNode* n = arena.At(id);
      visit(arena.At(id), id);
      if (n->FFirstChild) {
        id = n->FFirstChild;
        continue;
      }
      while (!n->FNext && n->FParent) n = arena.At(n->FParent);
      // Becomes 0 after the last node of the tree, which matches the end given when no node
      // follows the subtree.
      id = n->FNext;
    }
  };
  if (!Recurse) {
    if (Node) visit(Node, Node->Id());
  } else if (Node) {
    const TTreeNode* end = SubtreeEnd(Node);
    walk(Node->Id(), end ? end->Id() : 0);
  } else {
    walk(FFirstRoot, 0);
  }
  if (changed.empty()) return;

  if (Node) {
    // The old figure is kept because Recount and the short sum both stop at Node; only the
    // difference goes to its list's index and its ancestors.
    const int before = Node->FVisibleRows;
    if (Recurse) Recount(Node);
    else Node->FVisibleRows = 1 + (Node->Expanded() ? ChildRows(Node) : 0);
    PropagateRows(Node, Node->FVisibleRows - before);
  } else {
    Recount(nullptr);
  }

  if (Expand) {
    // One notice for Node covers everything opened below it. If the owner refused Node itself, or
    // the whole tree was meant, the control gets a reset instead.
    if (Node && Node->Expanded()) Changed(TVMC_EXPANDED, Node);
    else Changed(TVMC_RESET, nullptr);
  } else {
    // The control moves a hidden selection up to the collapsed node that hides it: it
    // hears of the collapsed nodes still shown, found in one walk over the rows.
    if (!Node || Node->IsVisible()) {
      for (TId id : changed) At(id)->Set(TTreeNode::kMark, true);
      const TTreeNode* end = Node ? SubtreeEnd(Node) : nullptr;
      for (TTreeNode* n = Node ? Node : GetFirstNode(); n && n != end; n = n->GetNextVisible())
        if (n->Has(TTreeNode::kMark)) Changed(TVMC_EXPANDED, n);
      // The notices may have had nodes deleted.
      for (TId id : changed)
        if (FArena->Alive(id)) At(id)->Set(TTreeNode::kMark, false);
    }
  }
  if (FOwner)
    for (TId id : changed) {
      // A handler may delete nodes that are still waiting here; kept by number, they can be
      // checked before use.
      if (!FArena->Alive(id)) continue;
      if (Expand) FOwner->Expand(At(id));
      else FOwner->Collapse(At(id));
    }
}

// Changes the flag and the rows only: the owner is not asked, and neither events nor notices
// follow, unlike ChangeExpansion.
void TTreeNodes::SetExpanded(HTREEITEM item, bool expanded) {
  TTreeNode* node = ToNode(item);
  if (!node || node->Expanded() == expanded) return;
  node->Set(TTreeNode::kExpanded, expanded);
  const int before = node->FVisibleRows;
  node->FVisibleRows = 1 + (expanded ? ChildRows(node) : 0);
  PropagateRows(node, node->FVisibleRows - before);
}

void TTreeNodes::Delete(TTreeNode* Node) {
  if (!Node) return;
  if (!FArena->Holds(Node)) throw EInvalidOperation("Cannot delete a tree node of another tree");
  DeleteSubtree(Node, true);
}

// The control and the owner hear of the deletion while the subtree is still linked and readable.
// Only Node is unlinked, since the rest goes with it.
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
  // Pre-order backwards frees children before their parents. An index is filed under its parent's
  // address, so it has to go before that node does.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    if ((*it)->Has(TTreeNode::kChildrenIndexed)) DropIndex(*it);
    FArena->Delete(*it);
  }
}

// Deletes from the last top-level node backwards, so each removal is at the end of the list and
// none forces a renumbering.
void TTreeNodes::Clear() {
  if (Count() == 0) return;
  BeginUpdate();
  try {
    while (TTreeNode* last = LastOf(nullptr)) DeleteSubtree(last, true);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TTreeNodes::Changed(UINT Change, TTreeNode* Node) const {
  // Held back during an update, as EndUpdate sends a reset. A deletion cannot wait for that: the
  // node would be gone by then.
  if (FUpdateCount > 0 && Change != TVMC_DELETING) return;
  HWND wnd = FOwner ? FOwner->NodesWindow() : nullptr;
  if (wnd) SendMessageW(wnd, TVM_MODELCHANGED, Change, reinterpret_cast<LPARAM>(ToItem(Node)));
}

// Calls nest, and only the outermost pair reaches the window. Each needs its EndUpdate, also when
// an exception passes, or drawing stays off.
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
  // Reading begins by clearing this tree, so self-assignment has nothing to gain; the nodes simply
  // stay.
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
  // ChildCount also renumbers a stale list, so even this const method may refresh positions and
  // indexes.
  out.Number(static_cast<std::uint32_t>(ChildCount(nullptr)));
  for (TTreeNode* n = GetFirstNode(); n; n = n->GetNext()) {
    out.Text(n->FText.View());
    const bool extras = n->Has(TTreeNode::kHasExtra);
    out.U8(static_cast<std::uint8_t>((n->Expanded() ? kFlagExpanded : 0) | (n->Enabled() ? kFlagEnabled : 0) |
                                     (extras ? kFlagExtras : 0)));
    if (extras) {
      for (const int index : {n->ImageIndex(), n->SelectedIndex(), n->StateIndex(), n->OverlayIndex()})
        out.Number(Zigzag(index));
      // Stores the pointer's value, not what it points to, so it means something only where that
      // address or number still does.
      out.Number(Zigzag(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(n->Data()))));
    }
    out.Number(static_cast<std::uint32_t>(ChildCount(n)));
    out.RecordDone();
  }
  out.Flush();
}

// Replaces all nodes with those in the stream. Damage found after the version byte leaves the
// nodes read so far in place, with their rows counted, and the exception goes on to the caller.
void TTreeNodes::ReadData(TStream* Stream) {
  TNodeDataReader in(Stream);
  // Read before Clear, so an empty stream or an unknown version leaves the present nodes
  // untouched.
  const std::uint8_t version = in.U8();
  if (version != kNodeDataVersion && version != kFixedNodeDataVersion)
    in.Fail(Format("unknown version %d", {static_cast<int>(version)}));
  const bool fixed = version == kFixedNodeDataVersion;
  BeginUpdate();
  struct TLevel {
    TTreeNode* Parent;
    std::uint32_t Left;
  };
  try {
    Clear();
    std::vector<TLevel> levels{{nullptr, in.Count("the count of top-level nodes", fixed)}};
    while (!levels.empty()) {
      if (levels.back().Left == 0) {
        levels.pop_back();
        continue;
      }
      // A level whose last child this is goes now, not after the child's subtree: a
      // chain then keeps one level, not one per node.
      TTreeNode* parent = levels.back().Parent;
      if (--levels.back().Left == 0) levels.pop_back();
      TTreeNode* node = NewNode(in.Text(fixed), nullptr);
      Link(node, parent, nullptr, true);
      std::uint8_t flags = 0;
      if (fixed) {
        node->SetImageIndex(in.I32("an image index"));
        node->SetSelectedIndex(in.I32("a selected index"));
        node->SetStateIndex(in.I32("a state index"));
        node->SetOverlayIndex(in.I32("an overlay index"));
        node->SetData(reinterpret_cast<void*>(static_cast<std::intptr_t>(in.I64("a node's data"))));
        flags = in.U8();
      } else if ((flags = in.U8()) & kFlagExtras) {
        node->SetImageIndex(in.Signed32("an image index"));
        node->SetSelectedIndex(in.Signed32("a selected index"));
        node->SetStateIndex(in.Signed32("a state index"));
        node->SetOverlayIndex(in.Signed32("an overlay index"));
        node->SetData(reinterpret_cast<void*>(static_cast<std::intptr_t>(Unzigzag(in.Number("a node's data")))));
      }
      node->Set(TTreeNode::kExpanded, (flags & kFlagExpanded) != 0);
      node->Set(TTreeNode::kEnabled, (flags & kFlagEnabled) != 0);
      const std::uint32_t children = in.Count("a node's count of children", fixed);
      if (children) levels.push_back({node, children});
    }
    Recount(nullptr);
  } catch (...) {
    // Bulk links left the row counts behind. They must be right before EndUpdate, whose reset lets
    // the control ask for them.
    Recount(nullptr);
    EndUpdate();
    throw;
  }
  EndUpdate();
}

HTREEITEM TTreeNodes::GetFirstChild(HTREEITEM parent) const { return ToItem(FirstChildOf(ToNode(parent))); }

HTREEITEM TTreeNodes::GetLastChild(HTREEITEM parent) const { return ToItem(LastOf(ToNode(parent))); }

HTREEITEM TTreeNodes::GetNextSibling(HTREEITEM item) const {
  return item ? ToItem(ToNode(item)->GetNextSibling()) : nullptr;
}

HTREEITEM TTreeNodes::GetPrevSibling(HTREEITEM item) const {
  return item ? ToItem(ToNode(item)->GetPrevSibling()) : nullptr;
}

HTREEITEM TTreeNodes::GetParent(HTREEITEM item) const { return item ? ToItem(ToNode(item)->Parent()) : nullptr; }

// A null item stands for the whole tree.
int TTreeNodes::GetVisibleRowCount(HTREEITEM item) const { return item ? ToNode(item)->FVisibleRows : FRootRows; }

int TTreeNodes::GetVisibleRow(HTREEITEM item) const {
  const TTreeNode* node = ToNode(item);
  if (!node) return -1;
  // One walk up for both questions: a collapsed ancestor hides the node, and each level
  // adds the rows before it among its siblings and its parent's own row.
  int row = 0;
  for (const TTreeNode* n = node; n;) {
    row += RowsBefore(n);
    n = n->Parent();
    if (!n) break;
    if (!n->Expanded()) return -1;
    ++row;
  }
  return row;
}

// The reverse of GetVisibleRow. If expanded A holds B and C, row 2 falls in A's three rows; less
// A's own row it is 1, B takes that to 0, and C is found.
HTREEITEM TTreeNodes::GetItemAtRow(int row) const {
  if (row < 0 || row >= FRootRows) return nullptr;
  const TTreeNode* parent = nullptr;
  for (;;) {
    const TTreeNode* child = ChildAtRow(parent, row);
    if (!child || row == 0) return ToItem(child);
    --row;
    parent = child;
  }
}

std::string_view TTreeNodes::GetText(HTREEITEM item) const {
  return item ? ToNode(item)->FText.View() : std::string_view();
}

bool TTreeNodes::IsExpanded(HTREEITEM item) const { return item && ToNode(item)->Expanded(); }

// A null item counts as enabled, though IsExpanded says false for it.
bool TTreeNodes::IsEnabled(HTREEITEM item) const { return !item || ToNode(item)->Enabled(); }
