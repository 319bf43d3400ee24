#pragma once
// TTreeView: the tree view as placed on a form, with its published properties and
// events.  Registered for the form reader under its class name.

#include "classlib/treeview/CustomTreeView.h"

class TTreeView : public TCustomTreeView {
  SX_DECLARE_CLASS(TTreeView, TCustomTreeView)
 public:
  explicit TTreeView(TComponent* AOwner) : TCustomTreeView(AOwner) {}
};
