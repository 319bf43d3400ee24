// The node store under random edits: links, positions, row counts and the row index
// checked against a slow walk after every step; labels of every length; the side data;
// slots reused without carrying anything over; and a deep chain streamed both ways.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "classlib/classes/MemoryStream.h"
#include "classlib/treeview/TreeView.h"

namespace {

// Counts the node itself as one row and goes down only where a node is expanded, so a collapsed
// node gives 1 however many nodes lie beneath it. It recurses once per expanded level, so call
// depth grows with the tree.
int SlowRows(const TTreeNode* Node) {
  int rows = 1;
  if (Node->Expanded())
    for (TTreeNode* c = Node->GetFirstChild(); c; c = c->GetNextSibling()) rows += SlowRows(c);
  return rows;
}

// Every visible node in row order, and every node's links against its neighbours'.
std::vector<TTreeNode*> CheckAndListRows(TTreeNodes* Items) {
  std::vector<TTreeNode*> rows;
  int count = 0;
  for (TTreeNode* n = Items->GetFirstNode(); n; n = n->GetNext()) {
    ++count;
    if (n->IsVisible()) rows.push_back(n);
    int index = 0;
    TTreeNode* prev = nullptr;
    // The loop leaves two results for the checks after it: prev ends as the last child, or null
    // for a leaf, and index ends as the number of children.
    for (TTreeNode* c = n->GetFirstChild(); c; c = c->GetNextSibling(), ++index) {
      EXPECT_EQ(c->Parent(), n);
      EXPECT_EQ(c->GetPrevSibling(), prev);
      EXPECT_EQ(c->Index(), index);
      prev = c;
    }
    EXPECT_EQ(n->GetLastChild(), prev);
    EXPECT_EQ(n->Count(), index);
    // A node's count covers its own subtree and ignores collapsed ancestors, so a hidden node
    // still has a count of at least 1.
    EXPECT_EQ(Items->GetVisibleRowCount(TTreeNodes::ToItem(n)), SlowRows(n)) << n->Text();
  }
  EXPECT_EQ(count, Items->Count());
  // Null asks for the whole tree, where just the nodes with IsVisible count.
  EXPECT_EQ(Items->GetVisibleRowCount(nullptr), static_cast<int>(rows.size()));
  return rows;
}

void ExpectIndexMatchesRows(TTreeNodes* Items) {
  const std::vector<TTreeNode*> rows = CheckAndListRows(Items);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Both directions are compared, node to row and row to node. A failed ASSERT leaves this
    // helper but not the calling test, which has to look at HasFatalFailure itself.
    ASSERT_EQ(Items->GetVisibleRow(TTreeNodes::ToItem(rows[r])), static_cast<int>(r)) << rows[r]->Text();
    ASSERT_EQ(Items->GetItemAtRow(static_cast<int>(r)), TTreeNodes::ToItem(rows[r])) << r;
  }
  // Rows run from 0 to size - 1, so the first row past the end and -1 both have to give null.
  EXPECT_EQ(Items->GetItemAtRow(static_cast<int>(rows.size())), nullptr);
  EXPECT_EQ(Items->GetItemAtRow(-1), nullptr);
  for (TTreeNode* n = Items->GetFirstNode(); n; n = n->GetNext()) {
    // A node hidden by a collapsed ancestor has no row, which the index reports as -1.
    if (!n->IsVisible()) {
      ASSERT_EQ(Items->GetVisibleRow(TTreeNodes::ToItem(n)), -1) << n->Text();
    }
  }
}

class TreeRowIndexTest : public ::testing::Test {
 protected:
  void TearDown() override { FreeAndNil(View); }
  TTreeNodes* Items() { return View->Items(); }

  TTreeView* View = new TTreeView(nullptr);
};

// Long sibling lists (past the size that gets an index) edited at the front, the middle
// and the end, expanded and collapsed at every level, with the slow walk as the judge.
TEST_F(TreeRowIndexTest, RandomEditsKeepRowsAndIndexRight) {
  std::mt19937 random(14);
  std::vector<TTreeNode*> nodes;
  auto pick = [&]() -> TTreeNode* { return nodes.empty() ? nullptr : nodes[random() % nodes.size()]; };
  auto forget = [&](TTreeNode* gone) {
    std::erase_if(nodes, [&](TTreeNode* n) { return n == gone || n->HasAsParent(gone); });
  };
  for (int step = 0; step < 3000; ++step) {
    const unsigned op = random() % 100;
    TTreeNode* n = pick();
    const String text = "n" + std::to_string(step);
    if (op < 35 || !n) {
      nodes.push_back(Items()->AddChild(random() % 4 == 0 ? nullptr : n, text));
    } else if (op < 45) {
      nodes.push_back(Items()->AddChildFirst(n, text));
    } else if (op < 55) {
      nodes.push_back(Items()->Insert(n, text));
    } else if (op < 60) {
      nodes.push_back(Items()->Add(n, text));
    } else if (op < 70) {
      forget(n);
      n->Delete();
    } else if (op < 85) {
      n->SetExpanded(!n->Expanded());
    } else if (op < 88) {
      n->Expand(true);
    } else if (op < 90) {
      n->Collapse(true);
    } else if (op < 91) {
      View->FullExpand();
    } else if (op < 92) {
      View->FullCollapse();
    } else {
      // Only looks: the index is rebuilt lazily and must stay right for later edits.
      Items()->GetVisibleRow(TTreeNodes::ToItem(n));
    }
    if (step % 100 == 99) {
      SCOPED_TRACE("step " + std::to_string(step));
      ExpectIndexMatchesRows(Items());
      if (HasFatalFailure()) return;
    }
  }
  View->FullExpand();
  ExpectIndexMatchesRows(Items());
}

TEST_F(TreeRowIndexTest, WideListAppendedWhileExpandedIsIndexedAsItGrows) {
  TTreeNode* root = Items()->Add(nullptr, "root");
  root->Expand(false);
  for (int i = 0; i < 1000; ++i) Items()->AddChild(root, "c" + std::to_string(i));
  ExpectIndexMatchesRows(Items());
  // Deleting from the end leaves c0 to c499. The next line takes c0, so 499 children remain and
  // c499 is still the last.
  for (int i = 0; i < 500; ++i) root->GetLastChild()->Delete();
  root->GetFirstChild()->Delete();
  ExpectIndexMatchesRows(Items());
  EXPECT_EQ(root->Count(), 499);
  EXPECT_EQ(root->GetLastChild()->Text(), "c499");
}

// Whole-tree expansion recounts only what changed: lists with an index whose children's
// rows stayed keep it, those whose rows changed are rebuilt, at every level and after the
// nodes were cleared and filled again into the same memory.
TEST_F(TreeRowIndexTest, ExpandingAndCollapsingEverythingKeepsEveryLevelsIndexRight) {
  const auto fill = [&] {
    Items()->BeginUpdate();
    for (int r = 0; r < 70; ++r) {
      TTreeNode* root = Items()->Add(nullptr, "r" + std::to_string(r));
      for (int c = 0; c < (r % 3 == 0 ? 100 : 5); ++c) {
        TTreeNode* child = Items()->AddChild(root, "c" + std::to_string(c));
        if (r == 3 && c % 10 == 0)
          for (int g = 0; g < 80; ++g) Items()->AddChild(child, "g" + std::to_string(g));
      }
    }
    Items()->EndUpdate();
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fill();
    ExpectIndexMatchesRows(Items());
    View->FullExpand();
    ExpectIndexMatchesRows(Items());
    Items()->Item(3)->Collapse(true);
    ExpectIndexMatchesRows(Items());
    Items()->GetFirstNode()->GetNextSibling()->GetNextSibling()->GetNextSibling()->Expand(true);
    ExpectIndexMatchesRows(Items());
    View->FullCollapse();
    ExpectIndexMatchesRows(Items());
    View->FullExpand();
    ExpectIndexMatchesRows(Items());
    if (HasFatalFailure()) return;
    Items()->Clear();
    EXPECT_EQ(Items()->Count(), 0);
    EXPECT_EQ(Items()->GetVisibleRowCount(nullptr), 0);
  }
}

// Node data read over nodes whose lists had indexes (the top level's stays while it is
// emptied): the lists read anew are counted and indexed anew, also where no row changed.
TEST_F(TreeRowIndexTest, NodeDataReadOverIndexedListsIndexesThemAnew) {
  auto* source = new TTreeView(nullptr);
  for (int r = 0; r < 90; ++r) {
    TTreeNode* root = source->Items()->Add(nullptr, "s" + std::to_string(r));
    for (int c = 0; c < (r % 2 ? 70 : 3); ++c) source->Items()->AddChild(root, "c" + std::to_string(c));
  }
  for (int r = 0; r < 200; ++r) {
    TTreeNode* root = Items()->Add(nullptr, "old" + std::to_string(r));
    for (int c = 0; c < 100; ++c) Items()->AddChild(root, "o" + std::to_string(c));
  }
  View->FullExpand();
  ExpectIndexMatchesRows(Items());
  TMemoryStream stream;
  source->Items()->WriteData(&stream);
  stream.SetPosition(0);
  Items()->ReadData(&stream);
  EXPECT_EQ(Items()->Count(), source->Items()->Count());
  ExpectIndexMatchesRows(Items());
  EXPECT_EQ(Items()->GetVisibleRowCount(nullptr), 90);
  Items()->GetFirstNode()->GetNextSibling()->Expand(false);
  ExpectIndexMatchesRows(Items());
  FreeObject(source);
}

TEST_F(TreeRowIndexTest, LabelsOfEveryLengthAndSideDataSurvive) {
  // The labels have 0, 1, 11, 12 and 300 bytes. The last one holds two characters in five bytes of
  // UTF-8. Later lines use entries 2, 3 and 4 by position.
  const std::string texts[] = {"", "a", "00001-00005", "00001-000056", std::string(300, 'x'), "\xC3\xA4\xE2\x82\xAC"};
  std::vector<TTreeNode*> made;
  int payload = 0;
  for (const std::string& t : texts) {
    // Only the address of payload matters here. It is stored and compared, and nothing reads
    // through it.
    TTreeNode* n = Items()->AddObject(nullptr, t, &payload);
    n->SetImageIndex(static_cast<int>(made.size()));
    made.push_back(n);
  }
  for (std::size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(made[i]->Text(), texts[i]);
    EXPECT_EQ(made[i]->Data(), &payload);
    EXPECT_EQ(made[i]->ImageIndex(), static_cast<int>(i));
    EXPECT_EQ(made[i]->SelectedIndex(), -1);
  }
  // One label shrinks from 300 characters to 9, the other grows from 11 to 40, so the length
  // changes both ways in nodes that already exist.
  made[4]->SetText("short now");
  made[2]->SetText(std::string(40, 'y'));
  EXPECT_EQ(made[4]->Text(), "short now");
  EXPECT_EQ(made[2]->Text(), std::string(40, 'y'));

  // A freed slot is used again; the new node carries nothing of the old one.
  made[3]->Delete();
  TTreeNode* fresh = Items()->Add(nullptr, "fresh");
  // The deleted node had a data pointer and image index 3, so null and -1 show that neither was
  // carried over.
  EXPECT_EQ(fresh->Data(), nullptr);
  EXPECT_EQ(fresh->ImageIndex(), -1);
  EXPECT_EQ(fresh->Text(), "fresh");

  TMemoryStream stream;
  Items()->WriteData(&stream);
  auto* copy = new TTreeView(nullptr);
  // Writing leaves the position at the end, so without this the reader would find no data.
  stream.SetPosition(0);
  copy->Items()->ReadData(&stream);
  EXPECT_EQ(stream.Position(), stream.Size());
  TTreeNode* a = Items()->GetFirstNode();
  // Running while either tree has a node, together with the ASSERT, turns a difference in length
  // into a failure instead of a step through null.
  for (TTreeNode* b = copy->Items()->GetFirstNode(); a || b; a = a->GetNext(), b = b->GetNext()) {
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->Text(), a->Text());
    EXPECT_EQ(b->ImageIndex(), a->ImageIndex());
    // The stream carries the pointer's value, so equality means something only while the object
    // still lives in the same process.
    EXPECT_EQ(b->Data(), a->Data());
  }
  FreeObject(copy);
}

TEST_F(TreeRowIndexTest, NodesOfAnotherTreeOrMadeByHandAreRefused) {
  auto* other = new TTreeView(nullptr);
  TTreeNode* foreign = other->Items()->Add(nullptr, "foreign");
  EXPECT_THROW(Items()->AddChild(foreign, "x"), EInvalidOperation);
  EXPECT_THROW(Items()->Insert(foreign, "x"), EInvalidOperation);
  EXPECT_THROW(Items()->Delete(foreign), EInvalidOperation);
  // A node built directly knows its owner but isn't in the owner's list. It can hold its own
  // settings, yet it is refused as a parent.
  TTreeNode loose(Items());
  EXPECT_EQ(loose.Owner(), Items());
  EXPECT_EQ(loose.Parent(), nullptr);
  EXPECT_EQ(loose.Count(), 0);
  EXPECT_THROW(Items()->AddChild(&loose, "x"), EInvalidOperation);
  loose.SetImageIndex(3);
  EXPECT_EQ(loose.ImageIndex(), 3);
  // Still zero, so the refused calls left no half-made node behind and the hand-made one was not
  // counted.
  EXPECT_EQ(Items()->Count(), 0);
  FreeObject(other);
}

// A chain 100 000 deep, written and read back: every level, in order, nothing recursed.
TEST_F(TreeRowIndexTest, DeepChainStreamsBothWays) {
  constexpr int kDepth = 100'000;
  Items()->BeginUpdate();
  TTreeNode* parent = nullptr;
  // Each new node becomes the parent of the next. The first gets null as its parent and so becomes
  // the root.
  for (int i = 0; i < kDepth; ++i) parent = Items()->AddChild(parent, std::to_string(i));
  View->FullExpand();
  Items()->EndUpdate();
  TMemoryStream stream;
  Items()->WriteData(&stream);
  stream.SetPosition(0);
  auto* copy = new TTreeView(nullptr);
  copy->Items()->ReadData(&stream);
  TTreeNodes* items = copy->Items();
  ASSERT_EQ(items->Count(), kDepth);
  // All 100 000 rows can show only if each node above the last is expanded, so this also checks
  // that the expanded state came through the stream.
  ASSERT_EQ(items->GetVisibleRowCount(nullptr), kDepth);
  // With one node per level, row, level and label number agree: the last row is 99 999, and so is
  // its level.
  const HTREEITEM last = items->GetItemAtRow(kDepth - 1);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(TTreeNodes::ToNode(last)->Text(), std::to_string(kDepth - 1));
  EXPECT_EQ(TTreeNodes::ToNode(last)->Level(), kDepth - 1);
  EXPECT_EQ(items->GetVisibleRow(last), kDepth - 1);
  copy->FullCollapse();
  // With the root collapsed, just its own row is left.
  EXPECT_EQ(items->GetVisibleRowCount(nullptr), 1);
  FreeObject(copy);
}

}  // namespace
