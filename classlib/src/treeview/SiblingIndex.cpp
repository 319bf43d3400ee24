/*
 * Keeps running row counts over blocks of siblings, so that rows and children can be found from
 * each other quickly. Build numbers the children and fills the tree, Append, RemoveLast and Add
 * adjust it, and RowsBefore and Find go to a block through the tree, then walk the sibling links
 * inside it.
 */
#include "treeview/SiblingIndex.h"

#include "treeview/NodeArena.h"

void TSiblingIndex::Build(const TNodeArena& Arena, const TTreeNode* First) {
  FFirst.clear();
  FTree.clear();
  FTotal = 0;
  std::uint32_t position = 0;
  int blockRows = 0;
  std::uint32_t blockFirst = 0;
  for (const TTreeNode* c = First; c; c = c->FNext ? Arena.At(c->FNext) : nullptr, ++position) {
    c->SetPosition(position);
    // A new block starts at positions 0, 16, 32 and so on; the block before it is stored at that
    // moment, the last one after the loop.
    if (position % kBlock == 0) {
      if (position > 0) {
        FFirst.push_back(blockFirst);
        FTree.push_back(blockRows);
      }
      blockFirst = TNodeArena::IdOf(c);
      blockRows = 0;
    }
    blockRows += c->FVisibleRows;
    FTotal += c->FVisibleRows;
  }
  if (position > 0) {
    FFirst.push_back(blockFirst);
    FTree.push_back(blockRows);
  }
  // Each entry i (1-based) sums the blocks (i - lowbit(i), i].
  for (std::size_t i = 1; i <= FTree.size(); ++i) {
    // i & (~i + 1) is the lowest set bit. Entry 6 has 2, so its sum goes on to entry 8; one pass
    // in rising order completes the tree.
    const std::size_t parent = i + (i & (~i + 1));
    if (parent <= FTree.size()) FTree[parent - 1] += FTree[i - 1];
  }
}

long long TSiblingIndex::Prefix(std::size_t Blocks) const {
  long long sum = 0;
  // For 6 blocks this adds entry 6 (blocks 5 and 6), then entry 4 (blocks 1 to 4).
  for (std::size_t i = Blocks; i > 0; i -= i & (~i + 1)) sum += FTree[i - 1];
  return sum;
}

void TSiblingIndex::PushBlock(std::uint32_t First, int Rows) {
  const std::size_t i = FTree.size() + 1;
  const std::size_t low = i & (~i + 1);
  FFirst.push_back(First);
  // The new entry also covers earlier blocks: entry 6 takes its own rows plus those of block 5,
  // which is Prefix(5) - Prefix(4).
  FTree.push_back(static_cast<int>(Rows + Prefix(i - 1) - Prefix(i - low)));
}

void TSiblingIndex::Append(const TTreeNode* Child) {
  const std::uint32_t position = Child->Position();
  if (position % kBlock == 0) {
    FTotal += Child->FVisibleRows;
    PushBlock(TNodeArena::IdOf(Child), Child->FVisibleRows);
  } else {
    Add(position, Child->FVisibleRows);
  }
}

void TSiblingIndex::RemoveLast(std::uint32_t Position) {
  // Only a child that opened a block takes an entry with it, and no earlier entry includes that
  // block.
  if (Position % kBlock != 0 || FFirst.empty()) return;
  FFirst.pop_back();
  FTree.pop_back();
}

void TSiblingIndex::Add(std::uint32_t Position, int Delta) {
  FTotal += Delta;
  // Position 40 lies in block 2, so entries 3, 4, 8 and so on change.
  for (std::size_t i = Position / kBlock + 1; i <= FTree.size(); i += i & (~i + 1)) FTree[i - 1] += Delta;
}

int TSiblingIndex::RowsBefore(const TNodeArena& Arena, const TTreeNode* Child) const {
  const std::uint32_t block = Child->Position() / kBlock;
  long long rows = Prefix(block);
  for (const TTreeNode* c = Arena.At(FFirst[block]); c != Child; c = Arena.At(c->FNext)) rows += c->FVisibleRows;
  return static_cast<int>(rows);
}

const TTreeNode* TSiblingIndex::Find(const TNodeArena& Arena, int& Row) const {
  if (Row < 0 || Row >= FTotal) return nullptr;
  // The last block whose preceding blocks hold at most Row rows.
  std::size_t block = 0;
  long long left = Row;
  std::size_t step = 1;
  while (step * 2 <= FTree.size()) step *= 2;
  for (; step > 0; step /= 2) {
    // With block rows 20, 16 and 30 the tree holds 20, 36, 30. For Row 40, step 2 takes 36 and
    // leaves 4; step 1 fails as 30 exceeds 4, so the walk starts in block 2 with 4 rows left.
    if (block + step <= FTree.size() && FTree[block + step - 1] <= left) {
      block += step;
      left -= FTree[block - 1];
    }
  }
  const TTreeNode* c = Arena.At(FFirst[block]);
  while (left >= c->FVisibleRows) {
    left -= c->FVisibleRows;
    c = Arena.At(c->FNext);
  }
  Row = static_cast<int>(left);
  return c;
}
