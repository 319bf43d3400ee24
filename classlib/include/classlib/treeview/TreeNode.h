#pragma once
// TTreeNode: one node of a tree view.  Nodes belong to the view's TTreeNodes, not to its
// window: a node and every reference to it stay valid while the window is re-created,
// until the node is deleted.  TTreeNodes owns the nodes and keeps them in an arena, so a
// node is 48 bytes: its links are 32-bit numbers within the arena, its label sits inside
// it when short, and the image indexes and Data, rarely set, wait in a side table.

#include <cstddef>
#include <cstdint>

#include "classlib/classes/Persistent.h"
#include "classlib/treeview/NodeText.h"

class TCustomTreeView;
class TTreeNodes;
class TNodeArena;
class TSiblingIndex;

class TTreeNode : public TPersistent {
  SX_DECLARE_CLASS(TTreeNode, TPersistent)
 public:
  // Nodes are made by TTreeNodes::Add and its siblings; a node made here is not linked.
  explicit TTreeNode(TTreeNodes* AOwner);
  ~TTreeNode() override;

  TTreeNodes* Owner() const;
  TCustomTreeView* TreeView() const;

  // Structure.
  TTreeNode* Parent() const { return At(FParent); }
  TTreeNode* GetFirstChild() const { return At(FFirstChild); }
  TTreeNode* GetLastChild() const;
  TTreeNode* GetNextSibling() const { return At(FNext); }
  TTreeNode* GetPrevSibling() const;
  TTreeNode* GetNext() const;  // pre-order over the whole tree
  TTreeNode* GetPrev() const;
  // The next / previous node whose ancestors are all expanded.
  TTreeNode* GetNextVisible() const;
  TTreeNode* GetPrevVisible() const;
  bool HasChildren() const { return FFirstChild != 0; }
  int Count() const;                                  // children
  TTreeNode* Item(int Index) const;                   // child; EListError when out of range
  int Index() const;                                  // among the siblings
  int Level() const;                                  // 0 for a top-level node
  int AbsoluteIndex() const;                          // in pre-order over the whole tree
  bool HasAsParent(const TTreeNode* Ancestor) const;  // a proper ancestor
  bool IsVisible() const;                             // every ancestor expanded

  // Data.
  String Text() const { return String(FText.View()); }
  void SetText(const String& Value);
  int ImageIndex() const;
  void SetImageIndex(int Value);
  int SelectedIndex() const;
  void SetSelectedIndex(int Value);
  int StateIndex() const;
  void SetStateIndex(int Value);
  int OverlayIndex() const;
  void SetOverlayIndex(int Value);
  bool Enabled() const { return (FState & kEnabled) != 0; }
  void SetEnabled(bool Value);
  void* Data() const;
  void SetData(void* Value);

  // Expansion, through the view's OnExpanding / OnCollapsing, which may refuse.
  bool Expanded() const { return (FState & kExpanded) != 0; }
  void SetExpanded(bool Value);
  void Expand(bool Recurse);
  void Collapse(bool Recurse);

  // Selection: the view's selected node.
  bool Selected() const;
  void SetSelected(bool Value);
  bool Focused() const { return Selected(); }

  // Expands the collapsed ancestors and has the control scroll the node into view.
  void MakeVisible();
  // Starts editing the label in place (false when the window refused); ends it.
  bool EditText();
  void EndEdit(bool Cancel);

  // Deletes this node with its subtree; the object is gone afterwards.
  void Delete();
  void DeleteChildren();

  void Assign(TPersistent* Source) override;

 protected:
  TPersistent* GetOwner() override;

 private:
  friend class TTreeNodes;
  friend class TNodeArena;
  friend class TSiblingIndex;
  using TId = std::uint32_t;  // a node's number in its owner's arena; 0 for none

  // FState: flags in the low bits, the position among the siblings above them.
  static constexpr std::uint32_t kExpanded = 1u << 0;
  static constexpr std::uint32_t kEnabled = 1u << 1;
  static constexpr std::uint32_t kHasExtra = 1u << 2;          // an entry in the side table
  static constexpr std::uint32_t kChildrenRenumber = 1u << 3;  // the children's positions are stale
  static constexpr std::uint32_t kChildrenIndexed = 1u << 4;   // the children have a row index
  static constexpr std::uint32_t kMark = 1u << 5;              // scratch for bulk operations
  static constexpr int kPositionShift = 6;
  static constexpr std::uint32_t kFlagBits = (1u << kPositionShift) - 1;

  TTreeNode* At(TId Id) const;
  TId Id() const;
  bool Has(std::uint32_t Flag) const { return (FState & Flag) != 0; }
  void Set(std::uint32_t Flag, bool On) const { FState = On ? (FState | Flag) : (FState & ~Flag); }
  std::uint32_t Position() const { return FState >> kPositionShift; }
  void SetPosition(std::uint32_t Value) const { FState = (FState & kFlagBits) | (Value << kPositionShift); }
  bool IsFirstSibling() const;

  std::uint32_t FOwnerIndex;  // in the registry of TTreeNodes objects
  TNodeText FText;
  TId FParent = 0;
  TId FFirstChild = 0;
  TId FNext = 0;
  TId FPrev = 0;  // the first sibling's is the last sibling
  // Rows this subtree shows: 1, plus the children's rows when expanded.
  int FVisibleRows = 1;
  mutable std::uint32_t FState = kEnabled;
};
