#include "treeview/NodeArena.h"

#include <sys/mman.h>

#include <cstring>
#include <new>

#include "classlib/rtl/Exception.h"

// At 48 bytes, 1365 nodes and the 16-byte header fill a 65536-byte chunk exactly.
static_assert(sizeof(TTreeNode) == 48, "a tree node is meant to fill 48 bytes");

void TNodeArena::TBlockFree::operator()(std::byte* Block) const { ::operator delete (Block, std::align_val_t{Bytes}); }

TNodeArena::TNodeArena() = default;

// Only live slots hold a constructed node; the memory itself goes afterwards with FBlocks.
TNodeArena::~TNodeArena() {
  for (std::size_t slot = 0; slot < FAlive.size(); ++slot)
    if (FAlive[slot]) At(static_cast<TId>(slot + 1))->~TTreeNode();
}

// A small tree takes its chunks one by one; past the first slab's worth a large one takes
// them from slabs whose pages the kernel hands over in one call, which saves the page
// faults of millions of nodes (a slab's worth at most is taken ahead of need).  Huge pages
// would save as many, but only where memory is not fragmented: elsewhere (after another
// program freed a lot, as on any desktop) the kernel compacts memory for each one first,
// and a million nodes took twice as long.
std::byte* TNodeArena::NewChunk() {
  if (FChunks.size() < kChunksPerSlab) {
    std::unique_ptr<std::byte, TBlockFree> chunk(
        static_cast<std::byte*>(::operator new (kChunkBytes, std::align_val_t{kChunkBytes})), TBlockFree{kChunkBytes});
    FBlocks.push_back(std::move(chunk));
    return FBlocks.back().get();
  }
  if (FSlabNext == FSlabEnd) {
    std::unique_ptr<std::byte, TBlockFree> slab(
        static_cast<std::byte*>(::operator new (kSlabBytes, std::align_val_t{kSlabBytes})), TBlockFree{kSlabBytes});
    madvise(slab.get(), kSlabBytes, MADV_POPULATE_WRITE);  // refused before Linux 5.14: faults then
    FSlabNext = slab.get();
    FSlabEnd = FSlabNext + kSlabBytes;
    FBlocks.push_back(std::move(slab));
  }
  std::byte* chunk = FSlabNext;
  FSlabNext += kChunkBytes;
  return chunk;
}

TTreeNode* TNodeArena::New(TTreeNodes* Owner) {
  TId id = FFree;
  void* place = nullptr;
  if (id) {
    place = At(id);
    std::memcpy(&FFree, place, sizeof FFree);
  } else {
    const std::size_t slots = FAlive.size();
    if (slots >= (std::size_t{1} << (32 - TTreeNode::kPositionShift)) - 1)
      throw EOutOfResources("A tree view holds at most 67108862 nodes");
    // An arena emptied keeps its chunks and fills them again from the start.
    if (slots / kPerChunk == FChunks.size()) {
      if (FChunks.size() == FChunks.capacity()) FChunks.reserve(FChunks.size() * 2 + 8);
      std::byte* chunk = NewChunk();
      new (chunk) TChunkHeader{this, static_cast<std::uint32_t>(FChunks.size())};
      FChunkBases.insert(reinterpret_cast<std::uintptr_t>(chunk));
      FChunks.push_back(chunk);
    }
    FAlive.push_back(false);
    id = static_cast<TId>(slots + 1);
    place = At(id);
  }
  TTreeNode* node = nullptr;
  try {
    node = new (place) TTreeNode(Owner);
  } catch (...) {
    std::memcpy(place, &FFree, sizeof FFree);
    FFree = id;
    throw;
  }
  FAlive[id - 1] = true;
  ++FLive;
  return node;
}

void TNodeArena::Delete(TTreeNode* Node) {
  const TId id = IdOf(Node);
  Node->~TTreeNode();
  FAlive[id - 1] = false;
  if (--FLive == 0) {
    // Nothing left: the next nodes take the slots in order again, as in a new arena, so
    // that a tree filled anew lies in memory in the order it is walked.
    FAlive.clear();
    FFree = 0;
    return;
  }
  std::memcpy(static_cast<void*>(Node), &FFree, sizeof FFree);
  FFree = id;
}

TNodeArena::TId TNodeArena::IdOf(const TTreeNode* Node) {
  const TChunkHeader* header = HeaderOf(Node);
  const auto offset = reinterpret_cast<const std::byte*>(Node) - reinterpret_cast<const std::byte*>(header);
  // In chunk 2, offset 160 is slot (160 - 16) / 48 = 3, so the number is 2 * 1365 + 3 + 1 = 2734.
  return header->Index * kPerChunk + static_cast<TId>((offset - kHeaderBytes) / sizeof(TTreeNode)) + 1;
}

bool TNodeArena::Holds(const TTreeNode* Node) const {
  if (!Node) return false;
  const auto address = reinterpret_cast<std::uintptr_t>(Node);
  const auto base = address & ~(kChunkBytes - 1);
  // Nodes are added next to one another: the chunk found last spares the look-up.
  if (base != FHeldChunk) {
    if (!FChunkBases.count(base)) return false;
    FHeldChunk = base;
  }
  const std::uintptr_t offset = address - base;
  if (offset < kHeaderBytes || (offset - kHeaderBytes) % sizeof(TTreeNode) != 0) return false;
  return Alive(IdOf(Node));
}
