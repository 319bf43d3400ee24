#pragma once
// TNodeText: a tree node's label in 12 bytes.  Up to 11 bytes sit inside the object (a
// typical label does); a longer text lives on the heap, its length in front of it.

#include <cstdint>
#include <string_view>

class TNodeText {
 public:
  static constexpr std::size_t kInline = 11;

  TNodeText() = default;
  ~TNodeText() { Release(); }
  TNodeText(const TNodeText&) = delete;
  TNodeText& operator=(const TNodeText&) = delete;

  std::string_view View() const;
  void Assign(std::string_view Value);

 private:
  static constexpr unsigned char kOnHeap = 0xFF;
  void Release();
  char* HeapBlock() const;

  char FBytes[kInline] = {};
  unsigned char FTag = 0;  // the inline length, or kOnHeap
};
static_assert(sizeof(TNodeText) == 12);
