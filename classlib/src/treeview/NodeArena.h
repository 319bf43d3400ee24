#pragma once
// TNodeArena: where a TTreeNodes keeps its nodes.  Nodes sit in 64 KiB chunks aligned to
// their size, so a node finds its chunk (and through it the arena and its own number)
// from its address, and a 32-bit number finds the node.  Freed slots are reused; no node
// ever moves, so node references stay valid until the node is deleted.

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "classlib/treeview/TreeNode.h"

class TNodeArena {
 public:
  using TId = std::uint32_t;
  static constexpr std::size_t kChunkBytes = 64 * 1024;

  TNodeArena();
  ~TNodeArena();  // destroys the nodes still alive
  TNodeArena(const TNodeArena&) = delete;
  TNodeArena& operator=(const TNodeArena&) = delete;

  // A new node, constructed for Owner.  EOutOfResources when the arena is full.
  TTreeNode* New(TTreeNodes* Owner);
  void Delete(TTreeNode* Node);
  std::size_t Live() const { return FLive; }

  TTreeNode* At(TId Id) const {
    const TId slot = Id - 1;
    return Slot(FChunks[slot / kPerChunk], slot % kPerChunk);
  }
  // The arena and number of a node made by New.
  static TNodeArena* ArenaOf(const TTreeNode* Node) { return HeaderOf(Node)->Arena; }
  static TId IdOf(const TTreeNode* Node);
  // Whether Node was made by this arena and is alive; whether a number is a live node.
  bool Holds(const TTreeNode* Node) const;
  bool Alive(TId Id) const { return Id > 0 && Id - 1 < FAlive.size() && FAlive[Id - 1]; }

 private:
  struct TChunkHeader {
    TNodeArena* Arena;
    std::uint32_t Index;
  };
  struct TBlockFree {
    std::size_t Bytes;  // the block's size, which is also its alignment
    void operator()(std::byte* Block) const;
  };
  static constexpr std::size_t kHeaderBytes = 16;
  static constexpr std::size_t kSlabBytes = 2 * 1024 * 1024;
  static constexpr std::size_t kChunksPerSlab = kSlabBytes / kChunkBytes;
  static constexpr TId kPerChunk = static_cast<TId>((kChunkBytes - kHeaderBytes) / sizeof(TTreeNode));

  std::byte* NewChunk();
  static TChunkHeader* HeaderOf(const TTreeNode* Node) {
    return reinterpret_cast<TChunkHeader*>(reinterpret_cast<std::uintptr_t>(Node) & ~(kChunkBytes - 1));
  }
  static TTreeNode* Slot(std::byte* Chunk, TId Index) {
    return reinterpret_cast<TTreeNode*>(Chunk + kHeaderBytes + Index * sizeof(TTreeNode));
  }

  std::vector<std::unique_ptr<std::byte, TBlockFree>> FBlocks;  // chunks, then slabs of chunks
  std::vector<std::byte*> FChunks;
  std::byte* FSlabNext = nullptr;
  std::byte* FSlabEnd = nullptr;
  std::unordered_set<std::uintptr_t> FChunkBases;
  mutable std::uintptr_t FHeldChunk = 0;  // the base Holds found last among them
  std::vector<bool> FAlive;               // per slot
  TId FFree = 0;                          // first free slot's number; each free slot holds the next
  std::size_t FLive = 0;
};
