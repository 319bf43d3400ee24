#pragma once
// TsxTreeView: a tree view that can take both of its scroll bars away and give them back.

#include "classlib/treeview/TreeView.h"

class TsxTreeView : public TTreeView {
  SX_DECLARE_CLASS(TsxTreeView, TTreeView)
 public:
  using TTreeView::TTreeView;

  // Belongs to the object, not to the window: it survives every re-creation.  Not
  // published, so never streamed.
  bool HideScrollBars() const { return FHideScrollBars; }
  void SetHideScrollBars(bool Value);

 private:
  // Runs ahead of the inherited handling for every WM_NCCALCSIZE, so that the default
  // computation reserves room for the bars exactly as the setting says.
  void WMNCCalcSize(TMessage& Message);

  bool FHideScrollBars = false;
};
