// Node data beyond the limit for a single string (16 MiB) streams and reads back, from a
// memory stream and from a stream of another kind.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "classlib/classes/Classes.h"
#include "classlib/treeview/TreeView.h"

namespace {

// A plain stream over a copy of some bytes: neither a memory stream nor writable.
class TBytesStream : public TStream {
 public:
  explicit TBytesStream(std::string Bytes) : FBytes(std::move(Bytes)) {}
  Int64 Read(void* Buffer, Int64 Count) override {
    // What is left may be negative, as Seek can set the position past the end; the check below
    // turns that into a read of 0 bytes.
    const Int64 n = std::min<Int64>(Count, static_cast<Int64>(FBytes.size()) - FPosition);
    if (n <= 0) return 0;
    std::memcpy(Buffer, FBytes.data() + FPosition, static_cast<std::size_t>(n));
    FPosition += n;
    return n;
  }
  Int64 Write(const void*, Int64) override { return 0; }
  // Clamps at the start but not at the end. From the end, a negative offset goes back: with 10
  // bytes, -3 gives position 7.
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override {
    const Int64 base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : static_cast<Int64>(FBytes.size());
    FPosition = std::max<Int64>(0, base + Offset);
    return FPosition;
  }

 private:
  std::string FBytes;
  Int64 FPosition = 0;
};

std::unique_ptr<TTreeView, TFreeDeleter> NewView() {
  return std::unique_ptr<TTreeView, TFreeDeleter>(Construct<TTreeView>(nullptr));
}

TEST(TreeViewLargeStreamTest, NodeDataOverSixteenMebibytesReadsBack) {
  auto view = NewView();
  view->SetName("Big");
  // Makes 70 * 1000 = 70,000 nodes. The 69,930 children carry at least 250 bytes of text each,
  // 17,482,500 in all, which is more than 16 MiB (16,777,216).
  constexpr int kRoots = 70;
  constexpr int kChildren = 999;
  for (int r = 0; r < kRoots; ++r) {
    TTreeNode* root = view->Items()->Add(nullptr, "root " + std::to_string(r));
    for (int c = 0; c < kChildren; ++c)
      view->Items()->AddChild(root, std::to_string(r) + "." + std::to_string(c) + std::string(250, 'x'));
  }
  view->Items()->GetFirstNode()->SetExpanded(true);
  TMemoryStream stream;
  stream.WriteComponent(view.get());
  // Without this check a more compact format could drop below the limit and the test would pass
  // without reaching the case it is for.
  ASSERT_GT(stream.Size(), kMaxStreamString);
  const std::string bytes(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));

  struct Case {
    const char* Source;
    std::unique_ptr<TStream, TFreeDeleter> Stream;
  };
  Case cases[] = {{"memory stream", nullptr}, {"other stream", nullptr}};
  auto memory = std::unique_ptr<TMemoryStream, TFreeDeleter>(Construct<TMemoryStream>());
  memory->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
  // Ownership moves to the case, which frees the stream when the array goes out of scope.
  cases[0].Stream.reset(memory.release());
  cases[1].Stream.reset(Construct<TBytesStream>(bytes));
  for (Case& c : cases) {
    SCOPED_TRACE(c.Source);
    auto copy = NewView();
    // Writing left the memory stream at its end, so it has to be rewound before the component is
    // read.
    c.Stream->SetPosition(0);
    c.Stream->ReadComponent(copy.get());
    EXPECT_EQ(copy->Name(), "Big");
    ASSERT_EQ(copy->Items()->Count(), kRoots * (kChildren + 1));
    EXPECT_EQ(c.Stream->Position(), c.Stream->Size()) << "the reader ends after the component";
    // In pre-order the last node is the last child of the last root: child 998 of root 69.
    TTreeNode* last = copy->Items()->Item(copy->Items()->Count() - 1);
    EXPECT_EQ(last->Text(), "69.998" + std::string(250, 'x'));
    EXPECT_EQ(last->Parent()->Text(), "root 69");
    EXPECT_TRUE(copy->Items()->GetFirstNode()->Expanded());
    // Only the first root was expanded before writing, so the state must come back node by node.
    EXPECT_FALSE(last->Parent()->Expanded());
  }
}

}  // namespace
