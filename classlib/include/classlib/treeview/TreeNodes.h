#pragma once
// TTreeNodes: the nodes of a tree view, owned by the view object (not by its window).
// It is the model the system tree control draws and edits (ITreeViewModel; an
// HTREEITEM is a TTreeNode*), and keeps each node's count of visible rows up to date in
// O(depth) per change, so a million nodes cost nothing per paint.

#include <memory>
#include <vector>

#include "classlib/classes/Persistent.h"
#include "classlib/treeview/TreeNode.h"
#include "platform/TreeModel.h"
#include "platform/WinTypes.h"

class TCustomTreeView;
class TStream;

class TTreeNodes : public TPersistent, public ITreeViewModel {
  SX_DECLARE_CLASS(TTreeNodes, TPersistent)
 public:
  explicit TTreeNodes(TCustomTreeView* AOwner);
  ~TTreeNodes() override;

  TCustomTreeView* Owner() const { return FOwner; }
  int Count() const { return static_cast<int>(FNodes.size()); }
  // The Index-th node in pre-order; EListError when out of range.  Walking 0..Count-1
  // is O(1) a step: the last position is kept.
  TTreeNode* Item(int Index) const;
  TTreeNode* GetFirstNode() const { return FFirstRoot; }

  // Sibling null: a new last top-level node.  Otherwise the last child of Sibling's parent.
  TTreeNode* Add(TTreeNode* Sibling, const String& S);
  TTreeNode* AddObject(TTreeNode* Sibling, const String& S, void* Data);
  // The first child of Sibling's parent (top level for null).
  TTreeNode* AddFirst(TTreeNode* Sibling, const String& S);
  // Parent null: top level.
  TTreeNode* AddChild(TTreeNode* Parent, const String& S);
  TTreeNode* AddChildObject(TTreeNode* Parent, const String& S, void* Data);
  TTreeNode* AddChildFirst(TTreeNode* Parent, const String& S);
  // Just before Sibling (null: a new last top-level node).
  TTreeNode* Insert(TTreeNode* Sibling, const String& S);

  // Removes Node with its subtree, raising OnDeletion for each node, children first.
  void Delete(TTreeNode* Node);
  void Clear();

  // Nesting counter.  The outermost BeginUpdate stops the control from redrawing; the
  // matching EndUpdate lets it redraw and repaints it.
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return FUpdateCount > 0; }

  void Assign(TPersistent* Source) override;

  // The nodes as bytes: hierarchy, order, texts, indexes, flags, data and expansion.
  // ReadData replaces the current nodes.
  void WriteData(TStream* Stream) const;
  void ReadData(TStream* Stream);

  static HTREEITEM ToItem(const TTreeNode* Node) {
    return reinterpret_cast<HTREEITEM>(const_cast<TTreeNode*>(Node));
  }
  static TTreeNode* ToNode(HTREEITEM Item) { return reinterpret_cast<TTreeNode*>(Item); }

  // ITreeViewModel.
  HTREEITEM GetFirstChild(HTREEITEM parent) const override;
  HTREEITEM GetLastChild(HTREEITEM parent) const override;
  HTREEITEM GetNextSibling(HTREEITEM item) const override;
  HTREEITEM GetPrevSibling(HTREEITEM item) const override;
  HTREEITEM GetParent(HTREEITEM item) const override;
  int GetVisibleRowCount(HTREEITEM item) const override;
  int GetItemCount() const override { return Count(); }
  std::string_view GetText(HTREEITEM item) const override;
  bool IsExpanded(HTREEITEM item) const override;
  bool IsEnabled(HTREEITEM item) const override;
  void SetExpanded(HTREEITEM item, bool expanded) override;

 protected:
  TPersistent* GetOwner() override;
  void DefineProperties(TFiler* Filer) override;

 private:
  friend class TTreeNode;
  friend class TCustomTreeView;

  TTreeNode* InsertNode(TTreeNode* Parent, TTreeNode* Before, const String& S, void* Data);
  TTreeNode* NewNode(const String& S, void* Data);
  void Link(TTreeNode* Node, TTreeNode* Parent, TTreeNode* Before);
  void Unlink(TTreeNode* Node);
  void Release(TTreeNode* Node);
  // Node's row count changed by Delta: its ancestors that show it follow.
  void PropagateRows(TTreeNode* Node, int Delta);
  // Recounts the rows of Root's subtree (every top-level subtree when null) bottom-up.
  void Recount(TTreeNode* Root);
  // Expands or collapses Node (or, with Recurse, its subtree; null: every node), asking
  // the view first for each node with children; one recount and one notice at the end.
  void ChangeExpansion(TTreeNode* Node, bool Expand, bool Recurse);
  void DeleteSubtree(TTreeNode* Node, bool RaiseEvents);
  void Changed(UINT Change, TTreeNode* Node) const;
  void InvalidateCache() const { FCacheNode = nullptr; }

  TCustomTreeView* FOwner;
  std::vector<std::unique_ptr<TTreeNode>> FNodes;   // owns every node; order is arbitrary
  TTreeNode* FFirstRoot = nullptr;
  TTreeNode* FLastRoot = nullptr;
  int FRootRows = 0;
  int FUpdateCount = 0;
  mutable TTreeNode* FCacheNode = nullptr;
  mutable int FCacheIndex = 0;
};
