#pragma once
// TSiblingIndex: the visible rows of one parent's children, so that the row of a child
// and the child at a row take O(log children) instead of a walk over the siblings.  The
// children are grouped by position in blocks of kBlock; the index keeps each block's
// first child and a Fenwick tree of the blocks' row counts.  Within a block a look-up
// walks at most kBlock - 1 siblings.  TTreeNodes keeps it up to date: appending a child
// and changing a child's rows cost O(log children); anything else marks the parent for a
// rebuild at the next look-up.

#include <cstdint>
#include <vector>

class TTreeNode;
class TNodeArena;

class TSiblingIndex {
 public:
  static constexpr std::uint32_t kBlock = 16;

  // Renumbers the children from First on (their positions) and counts their rows.
  void Build(const TNodeArena& Arena, const TTreeNode* First);
  // Child, its position set, was appended after the last child.
  void Append(const TTreeNode* Child);
  // The last child, at Position, went; its rows had already been taken off.
  void RemoveLast(std::uint32_t Position);
  void Add(std::uint32_t Position, int Delta);
  long long Total() const { return FTotal; }

  // Rows of the siblings before Child.
  int RowsBefore(const TNodeArena& Arena, const TTreeNode* Child) const;
  // The child whose subtree holds Row (counted over the children's rows); Row becomes
  // the row within that subtree.  Null when Row lies past the last child.
  const TTreeNode* Find(const TNodeArena& Arena, int& Row) const;

 private:
  long long Prefix(std::size_t Blocks) const;  // rows of the first Blocks blocks
  void PushBlock(std::uint32_t First, int Rows);

  std::vector<std::uint32_t> FFirst;  // per block, its first child's number
  std::vector<int> FTree;             // Fenwick tree over the blocks' rows
  long long FTotal = 0;
};
