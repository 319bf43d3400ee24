/*
 * Stores a node's text in place when it is short and in a malloc block when it is long. FTag is
 * the length of in-place text or kOnHeap; in the latter case FBytes holds the block's pointer, and
 * the block starts with a 32-bit length followed by the text without a closing null.
 */
#include "classlib/treeview/NodeText.h"

#include <cstdlib>
#include <cstring>
#include <new>

char* TNodeText::HeapBlock() const {
  char* block = nullptr;
  std::memcpy(&block, FBytes, sizeof block);
  return block;
}

std::string_view TNodeText::View() const {
  if (FTag != kOnHeap) return std::string_view(FBytes, FTag);
  const char* block = HeapBlock();
  std::uint32_t length = 0;
  std::memcpy(&length, block, sizeof length);
  return std::string_view(block + sizeof length, length);
}

void TNodeText::Assign(std::string_view Value) {
  if (Value.size() <= kInline) {
    Release();
    if (!Value.empty()) std::memmove(FBytes, Value.data(), Value.size());
    FTag = static_cast<unsigned char>(Value.size());
    return;
  }
  if (Value.size() > UINT32_MAX) throw std::bad_alloc();
  auto* block = static_cast<char*>(std::malloc(sizeof(std::uint32_t) + Value.size()));
  if (!block) throw std::bad_alloc();
  const auto length = static_cast<std::uint32_t>(Value.size());
  std::memcpy(block, &length, sizeof length);
  std::memcpy(block + sizeof length, Value.data(), Value.size());
  // The old text goes only after the new block is filled, so a failed allocation leaves it
  // unchanged.
  Release();
  std::memcpy(FBytes, &block, sizeof block);
  FTag = kOnHeap;
}

void TNodeText::Release() {
  if (FTag == kOnHeap) std::free(HeapBlock());
  FTag = 0;
}
