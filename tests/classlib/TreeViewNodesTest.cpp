// The node list of a tree view without a window: structure, order, row counts,
// events and streaming.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "classlib/classes/Classes.h"
#include "classlib/classes/ObjectText.h"
#include "classlib/treeview/TreeView.h"
#include "tests/classlib/TreeViewTestSupport.h"

namespace {

// Records the view's node events as "Event:Text".
class TNodeEventLog : public TObject {
 public:
  std::vector<std::string> Log;
  std::string Refuse;  // OnExpanding / OnCollapsing refuse this node's text

  // Logs before it refuses, so a refused node still appears as asked. Allow is touched only for a
  // refusal and otherwise keeps the value the view passed in.
  void Expanding(TObject*, TTreeNode* Node, bool& Allow) {
    Log.push_back("Expanding:" + Node->Text());
    if (Node->Text() == Refuse) Allow = false;
  }
  void Expanded(TObject*, TTreeNode* Node) { Log.push_back("Expanded:" + Node->Text()); }
  void Collapsing(TObject*, TTreeNode* Node, bool& Allow) {
    Log.push_back("Collapsing:" + Node->Text());
    if (Node->Text() == Refuse) Allow = false;
  }
  void Collapsed(TObject*, TTreeNode* Node) { Log.push_back("Collapsed:" + Node->Text()); }
  void Addition(TObject*, TTreeNode* Node) { Log.push_back("Addition:" + Node->Text()); }
  void Deletion(TObject*, TTreeNode* Node) { Log.push_back("Deletion:" + Node->Text()); }

  // The events point to this log, so it must outlive the view's last event. The fixture keeps to
  // that: TearDown frees the view, and the Events member is destroyed later.
  void Attach(TTreeView* View) {
    View->OnExpanding = MakeEvent<&TNodeEventLog::Expanding>(this);
    View->OnExpanded = MakeEvent<&TNodeEventLog::Expanded>(this);
    View->OnCollapsing = MakeEvent<&TNodeEventLog::Collapsing>(this);
    View->OnCollapsed = MakeEvent<&TNodeEventLog::Collapsed>(this);
    View->OnAddition = MakeEvent<&TNodeEventLog::Addition>(this);
    View->OnDeletion = MakeEvent<&TNodeEventLog::Deletion>(this);
  }
};

// The texts in pre-order, each prefixed by one '.' per level.
std::string Outline(TTreeNodes* Items) {
  // A root A with the children A1 and A2, where A1 has a child X, followed by a root B, gives "A
  // .A1 ..X .A2 B".
  std::string out;
  for (TTreeNode* n = Items->GetFirstNode(); n; n = n->GetNext()) {
    if (!out.empty()) out += ' ';
    out += std::string(static_cast<std::size_t>(n->Level()), '.') + n->Text();
  }
  return out;
}

std::string ToText(TMemoryStream& Binary) {
  // A stream that was just written stands at its end, so the conversion would find nothing without
  // going back to the start.
  Binary.SetPosition(0);
  TMemoryStream text;
  ObjectBinaryToText(&Binary, &text);
  return std::string(reinterpret_cast<const char*>(text.Memory()), static_cast<std::size_t>(text.Size()));
}

// Makes two form texts comparable whatever the order of their properties. Indentation, trailing
// blanks, carriage returns and empty lines are dropped, while repeated lines stay, so a property
// written twice still shows as a difference.
std::vector<std::string> SortedLines(const std::string& Text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < Text.size()) {
    std::size_t end = Text.find('\n', start);
    // The last line may lack a newline; it then runs to the end of the text, and the step to end +
    // 1 finishes the loop.
    if (end == std::string::npos) end = Text.size();
    std::string line = Text.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    const std::size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos) lines.push_back(line.substr(first));
    start = end + 1;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Rows a subtree shows, counted the slow way.
int CountRows(const TTreeNode* Node) {
  // The node's own row counts even if an ancestor is collapsed: the result is what the subtree
  // would show if the node itself were visible. A collapsed node gives 1, however much lies below
  // it.
  int rows = 1;
  if (Node->Expanded())
    for (TTreeNode* c = Node->GetFirstChild(); c; c = c->GetNextSibling()) rows += CountRows(c);
  return rows;
}

// Holds a view that never gets a window, so the node list has to answer everything by itself.
// Other is for tests that read into a second view; TearDown frees it too, also when a failed
// assertion leaves the test early.
class TreeViewNodesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeAndNil(View);
    FreeAndNil(Other);
  }
  TTreeNodes* Items() { return View->Items(); }
  const ITreeViewModel& Model() { return *View->Items(); }
  // Compares the list's row counts with the slow recursive count, for each node and for the whole
  // tree. A failed ASSERT returns only from this helper, so a caller that must stop there has to
  // wrap the call in ASSERT_NO_FATAL_FAILURE.
  void ExpectRowCountsRight() {
    int top = 0;
    for (TTreeNode* n = Items()->GetFirstNode(); n; n = n->GetNext()) {
      ASSERT_EQ(Model().GetVisibleRowCount(TTreeNodes::ToItem(n)), CountRows(n)) << n->Text();
      // Only roots add to the total, as their counts already include the rows of their
      // descendants.
      if (!n->Parent()) top += CountRows(n);
    }
    ASSERT_EQ(Model().GetVisibleRowCount(nullptr), top);
  }

  TTreeView* View = new TTreeView(nullptr);
  TTreeView* Other = nullptr;
  TNodeEventLog Events;
};

TEST_F(TreeViewNodesTest, SampleIsInInsertionOrder) {
  tvtest::AddSample(View);
  // 3 roots, 3 children under each, and 3 more under each child of 00003: 3 + 9 + 9 = 21. It is an
  // ASSERT because the loop below asks for all 21 positions.
  ASSERT_EQ(Items()->Count(), 21);
  const char* expected[] = {"00001",
                            "00001-00001",
                            "00001-00002",
                            "00001-00003",
                            "00002",
                            "00002-00001",
                            "00002-00002",
                            "00002-00003",
                            "00003",
                            "00003-00001",
                            "00003-00001-0000000001",
                            "00003-00001-0000000002",
                            "00003-00001-0000000003",
                            "00003-00002",
                            "00003-00002-0000000001",
                            "00003-00002-0000000002",
                            "00003-00002-0000000003",
                            "00003-00003",
                            "00003-00003-0000000001",
                            "00003-00003-0000000002",
                            "00003-00003-0000000003"};
  for (int i = 0; i < 21; ++i) {
    TTreeNode* n = Items()->Item(i);
    EXPECT_EQ(n->Text(), expected[i]);
    EXPECT_EQ(n->AbsoluteIndex(), i);
  }
  EXPECT_EQ(Items()->GetFirstNode()->Text(), "00001");
  // Position 8, because the first two roots take up four positions each, with their three
  // children.
  TTreeNode* root3 = Items()->Item(8);
  EXPECT_EQ(root3->Level(), 0);
  EXPECT_EQ(root3->Index(), 2);
  EXPECT_EQ(root3->Count(), 3);
  EXPECT_TRUE(root3->HasChildren());
  TTreeNode* grandchild = Items()->Item(16);
  EXPECT_EQ(grandchild->Level(), 2);
  EXPECT_EQ(grandchild->Parent()->Text(), "00003-00002");
  EXPECT_EQ(grandchild->Parent()->Parent(), root3);
  EXPECT_EQ(grandchild->Index(), 2);
  EXPECT_FALSE(Items()->Item(1)->HasChildren());
  EXPECT_EQ(root3->Item(1)->Text(), "00003-00002");
  // The children have the indexes 0 to 2, so 3 is the first one out of range; the list's own
  // limits are tried next, just past the end and just before the start.
  EXPECT_THROW(root3->Item(3), EListError);
  EXPECT_THROW(Items()->Item(21), EListError);
  EXPECT_THROW(Items()->Item(-1), EListError);
  // Random access after sequential access, both directions.
  EXPECT_EQ(Items()->Item(3)->Text(), "00001-00003");
  EXPECT_EQ(Items()->Item(20)->Text(), "00003-00003-0000000003");
  EXPECT_EQ(Items()->Item(19)->Text(), "00003-00003-0000000002");
  EXPECT_EQ(Items()->Item(0)->Text(), "00001");
}

TEST_F(TreeViewNodesTest, NewNodesGoWhereTheOperationSays) {
  struct Case {
    const char* name;
    // Add uses its node only to choose the list and appends at that list's end: Add(A1) gives A1
    // A2 X, not A1 X A2. Insert is the operation that places the new node directly before the
    // given one.
    std::function<void(TTreeNodes*, TTreeNode* A, TTreeNode* A1)> op;
    const char* outline;
  };
  // Start: A (A1 A2), B.
  const Case cases[] = {
      {"Add without sibling", [](TTreeNodes* n, TTreeNode*, TTreeNode*) { n->Add(nullptr, "X"); }, "A .A1 .A2 B X"},
      {"Add with a child as sibling", [](TTreeNodes* n, TTreeNode*, TTreeNode* a1) { n->Add(a1, "X"); },
       "A .A1 .A2 .X B"},
      {"Add with a root as sibling", [](TTreeNodes* n, TTreeNode* a, TTreeNode*) { n->Add(a, "X"); }, "A .A1 .A2 B X"},
      {"AddFirst", [](TTreeNodes* n, TTreeNode*, TTreeNode* a1) { n->AddFirst(a1, "X"); }, "A .X .A1 .A2 B"},
      {"AddFirst at top", [](TTreeNodes* n, TTreeNode*, TTreeNode*) { n->AddFirst(nullptr, "X"); }, "X A .A1 .A2 B"},
      {"AddChild", [](TTreeNodes* n, TTreeNode* a, TTreeNode*) { n->AddChild(a, "X"); }, "A .A1 .A2 .X B"},
      {"AddChild to a leaf", [](TTreeNodes* n, TTreeNode*, TTreeNode* a1) { n->AddChild(a1, "X"); }, "A .A1 ..X .A2 B"},
      {"AddChild without parent", [](TTreeNodes* n, TTreeNode*, TTreeNode*) { n->AddChild(nullptr, "X"); },
       "A .A1 .A2 B X"},
      {"AddChildFirst", [](TTreeNodes* n, TTreeNode* a, TTreeNode*) { n->AddChildFirst(a, "X"); }, "A .X .A1 .A2 B"},
      {"Insert before a child", [](TTreeNodes* n, TTreeNode* a, TTreeNode*) { n->Insert(a->GetLastChild(), "X"); },
       "A .A1 .X .A2 B"},
      {"Insert before a root", [](TTreeNodes* n, TTreeNode* a, TTreeNode*) { n->Insert(a, "X"); }, "X A .A1 .A2 B"},
      {"Delete a subtree", [](TTreeNodes* n, TTreeNode* a, TTreeNode*) { n->Delete(a); }, "B"},
      {"Delete a middle child", [](TTreeNodes*, TTreeNode*, TTreeNode* a1) { a1->Delete(); }, "A .A2 B"},
      {"DeleteChildren", [](TTreeNodes*, TTreeNode* a, TTreeNode*) { a->DeleteChildren(); }, "A B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds its tree anew, because the operation before may have deleted A or A1.
    Items()->Clear();
    TTreeNode* a = Items()->Add(nullptr, "A");
    TTreeNode* a1 = Items()->AddChild(a, "A1");
    Items()->AddChild(a, "A2");
    Items()->Add(nullptr, "B");
    Items()->Item(3);  // fills the position cache
    c.op(Items(), a, a1);
    EXPECT_EQ(Outline(Items()), c.outline);
    int count = 0;
    for (TTreeNode* n = Items()->GetFirstNode(); n; n = n->GetNext()) {
      // The position cache was filled before the edit, so asking for every position again would
      // reveal an entry the operation failed to drop.
      EXPECT_EQ(Items()->Item(count), n);
      ++count;
    }
    EXPECT_EQ(Items()->Count(), count);
  }
}

TEST_F(TreeViewNodesTest, RowCountsFollowEveryChange) {
  // The seed is fixed, so a failure comes back at the same step when the test is run again.
  std::mt19937 random(7);
  std::vector<TTreeNode*> nodes;
  auto pick = [&]() -> TTreeNode* {
    if (nodes.empty()) return nullptr;
    return nodes[std::uniform_int_distribution<std::size_t>(0, nodes.size() - 1)(random)];
  };
  // Collects the pointers afresh after each step. Deleting a node takes its whole subtree along,
  // and a pointer kept from before could then refer to a node that is gone.
  auto refresh = [&] {
    nodes.clear();
    for (TTreeNode* n = Items()->GetFirstNode(); n; n = n->GetNext()) nodes.push_back(n);
  };
  for (int step = 0; step < 600; ++step) {
    const int op = std::uniform_int_distribution<int>(0, 9)(random);
    // Null while the tree is empty. The adding operations take that as the top level; the others
    // check for it first.
    TTreeNode* n = pick();
    switch (op) {
      case 0:
      case 1:
      case 2: Items()->AddChild(n, "c"); break;
      case 3: Items()->Add(n, "s"); break;
      case 4: Items()->AddChildFirst(n, "f"); break;
      case 5:
        if (n) n->Expand(false);
        break;
      case 6:
        if (n) n->Collapse(false);
        break;
      case 7:
        // Deletes only on every third step: half of the operations add one node, while a delete
        // may remove a large subtree, and the tree has to grow for the counts to be put to the
        // test.
        if (n && step % 3 == 0) n->Delete();
        break;
      case 8:
        if (n) n->Expand(true);
        break;
      case 9:
        // The full expansion runs only on steps divisible by 50. On other steps the operation
        // collapses one subtree completely, so that collapsed parts keep occurring.
        if (step % 50 == 0) View->FullExpand();
        else if (n) n->Collapse(true);
        break;
    }
    refresh();
    ASSERT_EQ(Items()->Count(), static_cast<int>(nodes.size()));
    ASSERT_NO_FATAL_FAILURE(ExpectRowCountsRight()) << "after step " << step;
  }
}

TEST_F(TreeViewNodesTest, FullExpandVisitsRootsInOrderEachSubtreeInPreOrder) {
  tvtest::AddSample(View);
  Events.Attach(View);
  Events.Refuse = "00003-00002";
  View->FullExpand();
  // All roots are asked before anything below them, and only the 6 nodes that have children are
  // asked at all. 00003-00002 is asked too, although the handler will refuse it.
  const std::vector<std::string> asked = {"Expanding:00001",       "Expanding:00002",       "Expanding:00003",
                                          "Expanding:00003-00001", "Expanding:00003-00002", "Expanding:00003-00003"};
  std::vector<std::string> expanding, expanded;
  // Whatever is not an Expanding entry goes into the second list, so an unexpected event of
  // another kind would make that comparison fail.
  for (const std::string& e : Events.Log) (e.rfind("Expanding:", 0) == 0 ? expanding : expanded).push_back(e);
  EXPECT_EQ(expanding, asked);
  EXPECT_EQ(expanded, (std::vector<std::string>{"Expanded:00001", "Expanded:00002", "Expanded:00003",
                                                "Expanded:00003-00001", "Expanded:00003-00003"}));
  EXPECT_FALSE(Items()->Item(13)->Expanded());
  EXPECT_TRUE(Items()->Item(17)->Expanded());
  EXPECT_FALSE(Items()->Item(1)->Expanded()) << "a node without children stays as it was";
  // All 21 nodes except the three below 00003-00002, which stayed collapsed.
  EXPECT_EQ(Model().GetVisibleRowCount(nullptr), 18);

  Events.Log.clear();
  Events.Refuse = "00003";
  View->FullCollapse();
  EXPECT_FALSE(Items()->Item(0)->Expanded());
  EXPECT_TRUE(Items()->Item(8)->Expanded());
  // The refusal covers 00003 alone: its child 00003-00001 is collapsed all the same, while 00003
  // itself stays open.
  EXPECT_FALSE(Items()->Item(9)->Expanded());
  ExpectRowCountsRight();
}

TEST_F(TreeViewNodesTest, DeletionRaisesOnDeletionChildrenFirstAndAdditionOnAdd) {
  tvtest::AddSample(View);
  Events.Attach(View);
  // This is 00003-00001, which has three children; the one added next makes four.
  TTreeNode* child = Items()->Item(9);
  Items()->AddChild(child, "new");
  EXPECT_EQ(Events.Log, std::vector<std::string>{"Addition:new"});
  Events.Log.clear();
  child->Delete();
  // Children go from last to first and the node itself comes last, so at the time of each event
  // the node's parent has not been reported as deleted yet.
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"Deletion:new", "Deletion:00003-00001-0000000003",
                                                  "Deletion:00003-00001-0000000002", "Deletion:00003-00001-0000000001",
                                                  "Deletion:00003-00001"}));
  // 21 nodes and the added one, less the deleted node and its four children, leaves 17. The next
  // sibling moves up to position 9.
  EXPECT_EQ(Items()->Count(), 17);
  EXPECT_EQ(Items()->Item(9)->Text(), "00003-00002");
  Events.Log.clear();
  Items()->Clear();
  // One Deletion for each of the 17 nodes left: clearing the list reports them just as deleting
  // them singly does.
  EXPECT_EQ(Events.Log.size(), 17u);
  EXPECT_EQ(Items()->Count(), 0);
  EXPECT_EQ(Items()->GetFirstNode(), nullptr);
  EXPECT_EQ(Model().GetVisibleRowCount(nullptr), 0);
}

TEST_F(TreeViewNodesTest, SelectionAndTopItemWithoutWindowAreRecorded) {
  tvtest::AddSample(View);
  TTreeNode* n = Items()->Item(5);
  EXPECT_EQ(View->Selected(), nullptr);
  n->SetSelected(true);
  EXPECT_EQ(View->Selected(), n);
  EXPECT_TRUE(n->Selected());
  // Deletes the parent, 00002, rather than the selected node, so the selection must also be
  // dropped when its node goes as part of a subtree.
  Items()->Item(4)->Delete();
  EXPECT_EQ(View->Selected(), nullptr) << "a deleted node is no longer selected";
  EXPECT_FALSE(View->HandleAllocated()) << "the nodes never create the window";
}

TEST_F(TreeViewNodesTest, MakeVisibleWithoutWindowExpandsTheAncestors) {
  tvtest::AddSample(View);
  TTreeNode* deep = Items()->Item(20);
  deep->MakeVisible();
  EXPECT_TRUE(deep->IsVisible());
  EXPECT_TRUE(Items()->Item(8)->Expanded());
  EXPECT_TRUE(Items()->Item(17)->Expanded());
  // Only the chain above the node is opened; the other roots keep their state.
  EXPECT_FALSE(Items()->Item(0)->Expanded());
  ExpectRowCountsRight();
}

TEST_F(TreeViewNodesTest, StreamRoundTripCarriesTheNodes) {
  tvtest::AddSample(View);
  View->SetName("TreeView1");
  const String longText(300, 'x');
  TTreeNode* n = Items()->Item(10);
  // 300 bytes and the euro sign's three in UTF-8 make 303, too long for a length kept in a single
  // byte and not plain ASCII.
  n->SetText(longText + "\xE2\x82\xAC");
  n->SetImageIndex(3);
  n->SetSelectedIndex(4);
  n->SetStateIndex(5);
  n->SetOverlayIndex(1);
  n->SetEnabled(false);
  // Just a recognisable number in the shape of a pointer. It is compared after reading and never
  // followed.
  n->SetData(reinterpret_cast<void*>(std::intptr_t{0x12345678}));
  Items()->Item(9)->Expand(false);
  Items()->Item(8)->Expand(false);
  // Covers an empty text. The node goes in at position 4, as the last child of the first root, and
  // moves n from 10 to 11, which is why n's position is asked for again at the end.
  Items()->AddChild(Items()->Item(0), "");

  TMemoryStream stream;
  stream.WriteComponent(View);
  Other = new TTreeView(nullptr);
  // Reading must replace this node and not add to it; the count of 22 below is the 21 sample nodes
  // and the empty one.
  Other->Items()->Add(nullptr, "to be replaced");
  stream.SetPosition(0);
  stream.ReadComponent(Other);

  EXPECT_EQ(Other->Name(), "TreeView1");
  EXPECT_EQ(Outline(Other->Items()), Outline(Items()));
  ASSERT_EQ(Other->Items()->Count(), 22);
  for (int i = 0; i < 22; ++i) {
    TTreeNode* a = Items()->Item(i);
    TTreeNode* b = Other->Items()->Item(i);
    SCOPED_TRACE(a->Text());
    EXPECT_EQ(b->Text(), a->Text());
    EXPECT_EQ(b->Expanded(), a->Expanded());
    EXPECT_EQ(b->Enabled(), a->Enabled());
    EXPECT_EQ(b->Data(), a->Data());
    EXPECT_EQ(b->ImageIndex(), a->ImageIndex());
    EXPECT_EQ(b->SelectedIndex(), a->SelectedIndex());
    EXPECT_EQ(b->StateIndex(), a->StateIndex());
    EXPECT_EQ(b->OverlayIndex(), a->OverlayIndex());
    EXPECT_EQ(b->Owner(), Other->Items());
  }
  // The length is checked by itself as well, so the long text cannot pass by being cut short in
  // both views.
  EXPECT_EQ(Other->Items()->Item(n->AbsoluteIndex())->Text().size(), 303u);
  EXPECT_EQ(Model().GetVisibleRowCount(nullptr), Other->Items()->GetVisibleRowCount(nullptr));
}

TEST_F(TreeViewNodesTest, FormResourceSettingsReadAndWriteBackUnchanged) {
  const std::string text =
      "object TreeView1: TTreeView\n"
      "  Left = 0\n  Top = 32\n  Width = 203\n  Height = 227\n  Align = alClient\n"
      "  Font.Charset = ANSI_CHARSET\n  Font.Color = clWindowText\n  Font.Height = -13\n"
      "  Font.Name = 'Arial'\n  Font.Style = []\n  Indent = 19\n  ParentFont = False\n  TabOrder = 1\n"
      "end\n";
  TMemoryStream source;
  source.WriteBuffer(text.data(), static_cast<Int64>(text.size()));
  source.SetPosition(0);
  TMemoryStream binary;
  ObjectTextToBinary(&source, &binary);
  binary.SetPosition(0);
  binary.ReadComponent(View);
  EXPECT_EQ(View->Name(), "TreeView1");
  EXPECT_EQ(View->Indent(), 19);
  EXPECT_EQ(View->Font()->Name(), "Arial");
  EXPECT_EQ(View->Font()->Height(), -13);
  EXPECT_FALSE(View->ParentFont());
  EXPECT_EQ(View->Align(), alClient);
  // From here on the values checked do not appear in the text, so they must be the view's defaults
  // and reading must leave them alone.
  EXPECT_TRUE(View->TabStop());
  EXPECT_EQ(View->Color(), clWindow);
  EXPECT_FALSE(View->ParentColor());

  TMemoryStream written;
  written.WriteComponent(View);
  // Comparing all lines catches both directions: a setting that got lost and a default that was
  // written although it need not be.
  EXPECT_EQ(SortedLines(ToText(written)), SortedLines(text)) << "only the settings that differ from the defaults";
}

TEST_F(TreeViewNodesTest, NoNodesNoNodeData) {
  View->SetName("Empty");
  TMemoryStream stream;
  stream.WriteComponent(View);
  const std::string bytes(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
  // Property names stand in the binary stream as plain characters, so a search through the bytes
  // shows whether the property was written.
  EXPECT_EQ(bytes.find("NodeData"), std::string::npos);
  Items()->Add(nullptr, "a");
  TMemoryStream again;
  again.WriteComponent(View);
  const std::string more(reinterpret_cast<const char*>(again.Memory()), static_cast<std::size_t>(again.Size()));
  // The counterpart proves that the search above can find the name once there is a node to write.
  EXPECT_NE(more.find("Items.NodeData"), std::string::npos);
}

// Node data as the first version wrote it (fixed-size numbers) still reads.
TEST_F(TreeViewNodesTest, NodeDataOfTheFirstVersionReads) {
  // The data opens with the version number, here 1.
  std::vector<unsigned char> bytes{1};
  const auto u32 = [&](std::uint32_t v) {
    // Lowest byte first: 5 becomes 05 00 00 00, and an index of -1 becomes four bytes of FF.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  // Appends one node record: text length, text, four indexes, two further numbers left at zero,
  // the flags and the number of children. The children's records follow directly after their
  // parent's, which is how the reader knows where they belong.
  const auto node = [&](const std::string& text, int image, std::uint8_t flags, std::uint32_t children) {
    u32(static_cast<std::uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    for (const int index : {image, -1, -1, -1}) u32(static_cast<std::uint32_t>(index));
    u32(0), u32(0);
    bytes.push_back(flags);
    u32(children);
  };
  // The number of roots, not of nodes: abc announces one child, so d goes below it and e becomes
  // the second root.
  u32(2);
  node("abc", 5, 0x03, 1);
  node("d", -1, 0x00, 0);
  node("e", -1, 0x02, 0);
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
  stream.SetPosition(0);
  Items()->ReadData(&stream);
  EXPECT_EQ(stream.Position(), stream.Size());
  ASSERT_EQ(Items()->Count(), 3);
  TTreeNode* abc = Items()->GetFirstNode();
  EXPECT_EQ(abc->Text(), "abc");
  EXPECT_EQ(abc->ImageIndex(), 5);
  EXPECT_TRUE(abc->Expanded());
  EXPECT_EQ(abc->GetFirstChild()->Text(), "d");
  EXPECT_FALSE(abc->GetFirstChild()->Enabled());
  EXPECT_EQ(abc->GetNextSibling()->Text(), "e");
  // Reading must also set up the row counts: abc is read as expanded, so d has a row of its own
  // between the two roots.
  EXPECT_EQ(Items()->GetVisibleRowCount(nullptr), 3);
}

TEST_F(TreeViewNodesTest, DamagedNodeDataIsRefusedWithAReason) {
  tvtest::AddSample(View);
  TMemoryStream good;
  // Sound data to start from; each case damages its own copy, so the damage does not add up.
  Items()->WriteData(&good);
  struct Case {
    const char* name;
    std::function<void(std::vector<unsigned char>&)> damage;
  };
  const Case cases[] = {
      {"cut short", [](std::vector<unsigned char>& b) { b.resize(b.size() / 2); }},
      {"unknown version", [](std::vector<unsigned char>& b) { b[0] = 9; }},
      // Version 2: the count of roots at byte 1, the first text's length after it.
      {"huge root count", [](std::vector<unsigned char>& b) { b[1] = b[2] = 0xFF, b[3] = 0x7F; }},
      {"huge text length", [](std::vector<unsigned char>& b) { b[2] = 0xFF, b[3] = 0x7F; }},
      {"number without end", [](std::vector<unsigned char>& b) { std::fill(b.begin() + 1, b.begin() + 12, 0xFF); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> bytes(good.Memory(), good.Memory() + good.Size());
    c.damage(bytes);
    TMemoryStream bad;
    bad.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    bad.SetPosition(0);
    // A new view for each case, so nodes left by a read that broke off cannot affect the next one.
    Other = new TTreeView(nullptr);
    try {
      Other->Items()->ReadData(&bad);
      // Reached only when ReadData accepts the damaged bytes. An exception of another type is not
      // caught here and fails the test as well.
      ADD_FAILURE() << "no exception";
    } catch (const EReadError& e) {
      // The message has to say that the node data is at fault; a general read error would not tell
      // the user which part of the form is damaged.
      EXPECT_NE(std::string(e.Message()).find("node data"), std::string::npos) << e.Message();
    }
    FreeAndNil(Other);
  }
}

}  // namespace
