#pragma once
// TTreeNode: one node of a tree view.  Nodes belong to the view's TTreeNodes, not to its
// window: a node and every reference to it stay valid while the window is re-created,
// until the node is deleted.  The links are plain pointers; TTreeNodes owns the nodes.

#include <cstddef>

#include "classlib/classes/Persistent.h"

class TCustomTreeView;
class TTreeNodes;

class TTreeNode : public TPersistent {
  SX_DECLARE_CLASS(TTreeNode, TPersistent)
 public:
  // Nodes are made by TTreeNodes::Add and its siblings; a node made here is not linked.
  explicit TTreeNode(TTreeNodes* AOwner);
  ~TTreeNode() override;

  TTreeNodes* Owner() const { return FOwner; }
  TCustomTreeView* TreeView() const;

  // Structure.
  TTreeNode* Parent() const { return FParent; }
  TTreeNode* GetFirstChild() const { return FFirstChild; }
  TTreeNode* GetLastChild() const { return FLastChild; }
  TTreeNode* GetNextSibling() const { return FNext; }
  TTreeNode* GetPrevSibling() const { return FPrev; }
  TTreeNode* GetNext() const;  // pre-order over the whole tree
  TTreeNode* GetPrev() const;
  // The next / previous node whose ancestors are all expanded.
  TTreeNode* GetNextVisible() const;
  TTreeNode* GetPrevVisible() const;
  bool HasChildren() const { return FFirstChild != nullptr; }
  int Count() const { return FChildCount; }   // children
  TTreeNode* Item(int Index) const;           // child; EListError when out of range
  int Index() const;                          // among the siblings
  int Level() const;                          // 0 for a top-level node
  int AbsoluteIndex() const;                  // in pre-order over the whole tree
  bool HasAsParent(const TTreeNode* Ancestor) const;   // a proper ancestor
  bool IsVisible() const;                     // every ancestor expanded

  // Data.
  const String& Text() const { return FText; }
  void SetText(const String& Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value) { FImageIndex = Value; }
  int SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(int Value) { FSelectedIndex = Value; }
  int StateIndex() const { return FStateIndex; }
  void SetStateIndex(int Value) { FStateIndex = Value; }
  int OverlayIndex() const { return FOverlayIndex; }
  void SetOverlayIndex(int Value) { FOverlayIndex = Value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  void* Data() const { return FData; }
  void SetData(void* Value) { FData = Value; }

  // Expansion, through the view's OnExpanding / OnCollapsing, which may refuse.
  bool Expanded() const { return FExpanded; }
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

  TTreeNodes* FOwner;
  TTreeNode* FParent = nullptr;
  TTreeNode* FFirstChild = nullptr;
  TTreeNode* FLastChild = nullptr;
  TTreeNode* FNext = nullptr;
  TTreeNode* FPrev = nullptr;
  String FText;
  void* FData = nullptr;
  int FImageIndex = -1;
  int FSelectedIndex = -1;
  int FStateIndex = -1;
  int FOverlayIndex = -1;
  int FChildCount = 0;
  // Rows this subtree shows: 1, plus the children's rows when expanded.
  int FVisibleRows = 1;
  int FChildRows = 0;      // the children's rows, counted whether expanded or not
  std::size_t FSlot = 0;   // position in the owner's node store
  bool FExpanded = false;
  bool FEnabled = true;
};
