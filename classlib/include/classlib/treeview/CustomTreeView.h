#pragma once
// TCustomTreeView: a tree view over the system control "SysTreeView32".  The nodes live
// in Items (TTreeNodes), which the control reads as its model, so re-creating the window
// keeps every node and every node reference at no cost per node; the window only holds
// the view state, which DestroyWnd saves and CreateWnd restores (selected node, first
// visible item, indent).  Node events are not raised while the window is re-created or
// the view is loaded.
//
// The class handles no WM_NCCALCSIZE: the system control's default computation applies,
// and a descendant's handler reaches it with Inherited(Message).

#include <memory>

#include "classlib/controls/BorderStyle.h"
#include "classlib/treeview/TreeNode.h"
#include "classlib/treeview/TreeNodes.h"
#include "classlib/controls/WinControl.h"

using TTVChangingEvent = TEvent<TObject*, TTreeNode*, bool&>;  // Sender, Node, Allow
using TTVChangedEvent = TEvent<TObject*, TTreeNode*>;
using TTVExpandingEvent = TTVChangingEvent;
using TTVExpandedEvent = TTVChangedEvent;
using TTVCollapsingEvent = TTVChangingEvent;
using TTVEditingEvent = TTVChangingEvent;
using TTVEditedEvent = TEvent<TObject*, TTreeNode*, String&>;   // Sender, Node, S
using TTVInfoTipEvent = TEvent<TObject*, TTreeNode*, String&>;  // Sender, Node, InfoTip

class TCustomTreeView : public TWinControl {
  SX_DECLARE_CLASS(TCustomTreeView, TWinControl)
 public:
  static constexpr int kDefaultIndent = 19;

  explicit TCustomTreeView(TComponent* AOwner);
  ~TCustomTreeView() override;

  TTreeNodes* Items() const { return FTreeNodes.get(); }
  void SetItems(TTreeNodes* Value);  // copies Value's nodes

  // The selected node; without a window, the one the next window selects.
  TTreeNode* Selected() const;
  void SetSelected(TTreeNode* Node);
  // The first node shown at the top (TVGN_FIRSTVISIBLE).
  TTreeNode* TopItem() const;
  void SetTopItem(TTreeNode* Node);
  // Expands (collapses) every node that has children, in one layout pass.
  void FullExpand();
  void FullCollapse();
  TTreeNode* GetNodeAt(int X, int Y);
  bool IsEditing();

  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value);
  int Indent() const { return FIndent; }
  void SetIndent(int Value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool ShowButtons() const { return FShowButtons; }
  void SetShowButtons(bool Value);
  bool ShowLines() const { return FShowLines; }
  void SetShowLines(bool Value);
  bool ShowRoot() const { return FShowRoot; }
  void SetShowRoot(bool Value);
  bool ToolTips() const { return FToolTips; }
  void SetToolTips(bool Value);
  bool RowSelect() const { return FRowSelect; }
  void SetRowSelect(bool Value);

  TTVChangedEvent OnChange;
  TTVChangingEvent OnChanging;
  TTVExpandingEvent OnExpanding;
  TTVExpandedEvent OnExpanded;
  TTVCollapsingEvent OnCollapsing;
  TTVExpandedEvent OnCollapsed;
  TTVEditingEvent OnEditing;
  TTVEditedEvent OnEdited;
  TTVChangedEvent OnAddition;
  TTVChangedEvent OnDeletion;
  TTVInfoTipEvent OnGetInfoTip;
  TNotifyEvent OnDblClick;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;

  virtual bool CanChange(TTreeNode* Node);
  virtual void Change(TTreeNode* Node);
  virtual bool CanExpand(TTreeNode* Node);
  virtual void Expand(TTreeNode* Node);
  virtual bool CanCollapse(TTreeNode* Node);
  virtual void Collapse(TTreeNode* Node);
  virtual bool CanEdit(TTreeNode* Node);
  virtual void Edit(TTreeNode* Node, String& S);
  virtual void Added(TTreeNode* Node);
  virtual void Delete(TTreeNode* Node);
  virtual void DblClick();

  void CNNotify(TMessage& Message);
  // WM_SYSCOLORCHANGE and CM_SYSCOLORCHANGE.
  void WMSysColorChange(TMessage& Message);

 private:
  friend class TTreeNodes;
  friend class TTreeNode;

  // The tree control's notifications, from CNNotify.
  void TVNSelChanging(TMessage& Message);
  void TVNSelChanged(TMessage& Message);
  void TVNItemExpanding(TMessage& Message);
  void TVNItemExpanded(TMessage& Message);
  void TVNBeginLabelEdit(TMessage& Message);
  void TVNEndLabelEdit(TMessage& Message);
  void TVNGetInfoTip(TMessage& Message);

  // The window when there is one; the nodes never create it.
  HWND NodesWindow() const;
  // Node and its subtree are about to go: forget the saved references into it.
  void NodeDeleting(TTreeNode* Node);
  bool NodeEventsAllowed() const;
  void SetStyleBit(DWORD Bit, bool On);
  void AskTopItem(HWND Wnd, TTreeNode* Node);
  DWORD TreeStyle() const;

  std::unique_ptr<TTreeNodes> FTreeNodes;
  TTreeNode* FSavedSelected = nullptr;
  TTreeNode* FSavedTop = nullptr;
  // The first visible item last asked of the window, and the one it showed instead when
  // the last page had to stay full; while it still shows that one, the next window is
  // asked for the wanted item again, so that a re-creation never moves the view.
  TTreeNode* FWantedTop = nullptr;
  TTreeNode* FShownTop = nullptr;
  int FWindowChange = 0;  // inside CreateWnd / DestroyWnd
  TBorderStyle FBorderStyle = bsSingle;
  bool FCtl3D = true;
  int FIndent = kDefaultIndent;
  bool FHideSelection = true;
  bool FReadOnly = false;
  bool FShowButtons = true;
  bool FShowLines = true;
  bool FShowRoot = true;
  bool FToolTips = true;
  bool FRowSelect = false;
};
