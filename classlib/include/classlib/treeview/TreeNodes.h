#pragma once
// TTreeNodes: the nodes of a tree view, owned by the view object (not by its window).
// It is the model the system tree control draws and edits (ITreeViewModel; an
// HTREEITEM is a TTreeNode*).  It keeps each node's count of visible rows up to date in
// O(depth) per change, and for every long list of siblings an index of their rows, so
// that the row of a node and the node at a row cost O(depth x log siblings): a million
// nodes cost nothing per paint or key press.

#include <memory>
#include <unordered_map>

#include "classlib/classes/Persistent.h"
#include "classlib/treeview/TreeNode.h"
#include "platform/TreeModel.h"
#include "platform/WinTypes.h"

class TCustomTreeView;
class TStream;
class TNodeArena;
class TSiblingIndex;

class TTreeNodes : public TPersistent, public ITreeViewModel {
  SX_DECLARE_CLASS(TTreeNodes, TPersistent)
 public:
  explicit TTreeNodes(TCustomTreeView* AOwner);
  ~TTreeNodes() override;

  TCustomTreeView* Owner() const { return FOwner; }
  int Count() const;
  // The Index-th node in pre-order; EListError when out of range.  Walking 0..Count-1
  // is O(1) a step: the last position is kept.
  TTreeNode* Item(int Index) const;
  TTreeNode* GetFirstNode() const;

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
  // ReadData replaces the current nodes, in time linear in their number.
  void WriteData(TStream* Stream) const;
  void ReadData(TStream* Stream);

  static HTREEITEM ToItem(const TTreeNode* Node) { return reinterpret_cast<HTREEITEM>(const_cast<TTreeNode*>(Node)); }
  static TTreeNode* ToNode(HTREEITEM Item) { return reinterpret_cast<TTreeNode*>(Item); }

  // ITreeViewModel.
  HTREEITEM GetFirstChild(HTREEITEM parent) const override;
  HTREEITEM GetLastChild(HTREEITEM parent) const override;
  HTREEITEM GetNextSibling(HTREEITEM item) const override;
  HTREEITEM GetPrevSibling(HTREEITEM item) const override;
  HTREEITEM GetParent(HTREEITEM item) const override;
  int GetVisibleRowCount(HTREEITEM item) const override;
  int GetItemCount() const override { return Count(); }
  int GetVisibleRow(HTREEITEM item) const override;
  HTREEITEM GetItemAtRow(int row) const override;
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
  using TId = std::uint32_t;

  // The registry that a node's 32-bit owner number refers to.
  static TTreeNodes* Registered(std::uint32_t Index);

  TTreeNode* At(TId Id) const;
  // The children's list of Parent (null: the top level): its first child's number, its
  // state, its first and its last child.
  TId& FirstOf(TTreeNode* Parent) { return Parent ? Parent->FFirstChild : FFirstRoot; }
  std::uint32_t& StateOf(const TTreeNode* Parent) const { return Parent ? Parent->FState : FRootState; }
  TTreeNode* FirstChildOf(const TTreeNode* Parent) const { return At(Parent ? Parent->FFirstChild : FFirstRoot); }
  TTreeNode* LastOf(const TTreeNode* Parent) const;

  TTreeNode* InsertNode(TTreeNode* Parent, TTreeNode* Before, const String& S, void* Data);
  TTreeNode* NewNode(std::string_view S, void* Data);
  // Links Node as a child of Parent before Before (null: last).  Bulk: leaves the rows,
  // positions and indexes to a Recount.
  void Link(TTreeNode* Node, TTreeNode* Parent, TTreeNode* Before, bool Bulk = false);
  void Unlink(TTreeNode* Node);
  // Node's rows changed by Delta: its entry in its parent's index and the ancestors that
  // show it follow.
  void PropagateRows(TTreeNode* Node, int Delta);
  void PropagateAbove(TTreeNode* Parent, int Delta);
  // Recounts the rows of Root's subtree (every node when null) bottom-up, renumbering the
  // lists of children that need it and rebuilding their indexes on the way.
  void Recount(TTreeNode* Root);
  // The rows of Parent's children, their positions and index made current.
  int CountedRows(const TTreeNode* Parent) const;
  // Positions (and the index, for a long list) of Parent's children made current, when
  // they are stale; Renumber makes them so in any case, and returns the children's rows.
  void Refresh(const TTreeNode* Parent) const;
  int Renumber(const TTreeNode* Parent) const;
  void RefreshCounted(const TTreeNode* Parent, std::uint32_t Children) const;
  TSiblingIndex* IndexOf(const TTreeNode* Parent) const;
  void DropIndex(const TTreeNode* Parent) const;
  // Rows of Node's earlier siblings; the child of Parent holding Row (made relative).
  int RowsBefore(const TTreeNode* Node) const;
  const TTreeNode* ChildAtRow(const TTreeNode* Parent, int& Row) const;
  int ChildRows(const TTreeNode* Parent) const;
  int ChildCount(const TTreeNode* Parent) const;
  // Expands or collapses Node (or, with Recurse, its subtree; null: every node), asking
  // the view first for each node with children; one recount and one notice at the end.
  void ChangeExpansion(TTreeNode* Node, bool Expand, bool Recurse);
  void DeleteSubtree(TTreeNode* Node, bool RaiseEvents);
  void Changed(UINT Change, TTreeNode* Node) const;
  void InvalidateCache() const { FCacheNode = nullptr; }

  TCustomTreeView* FOwner;
  std::uint32_t FRegistryIndex;
  std::unique_ptr<TNodeArena> FArena;
  mutable std::unordered_map<const TTreeNode*, std::unique_ptr<TSiblingIndex>> FIndexes;  // null key: top level
  mutable const TTreeNode* FCachedIndexParent = nullptr;  // the entry IndexOf found last
  mutable TSiblingIndex* FCachedIndex = nullptr;
  TId FFirstRoot = 0;
  mutable std::uint32_t FRootState = 0;
  int FRootRows = 0;
  int FUpdateCount = 0;
  mutable TTreeNode* FCacheNode = nullptr;
  mutable int FCacheIndex = 0;
};
