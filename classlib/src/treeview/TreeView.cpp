/*
 * Describes TTreeView to the class library by tying property and event names to member functions
 * or fields, and registers the class during static initialisation. It holds no behaviour of its
 * own: what a property does is decided by the members named here.
 */
#include "classlib/treeview/TreeView.h"

#include "classlib/rtl/ClassBuilder.h"

SX_IMPLEMENT_CLASS(TTreeView) {
  using T = TTreeView;
  c.Property("BorderStyle", &T::BorderStyle, &T::SetBorderStyle).Default(bsSingle);
  c.Property("Ctl3D", &T::Ctl3D, &T::SetCtl3D).Default(true);
  c.Property("HideSelection", &T::HideSelection, &T::SetHideSelection).Default(true);
  // Indent is listed without a Default, as are Items and TabOrder; the other properties above the
  // events each state one.
  c.Property("Indent", &T::Indent, &T::SetIndent);
  c.Property("Items", &T::Items, &T::SetItems);
  c.Property("ParentColor", &T::ParentColor, &T::SetParentColor).Default(false);
  c.Property("ReadOnly", &T::ReadOnly, &T::SetReadOnly).Default(false);
  c.Property("RowSelect", &T::RowSelect, &T::SetRowSelect).Default(false);
  c.Property("ShowButtons", &T::ShowButtons, &T::SetShowButtons).Default(true);
  c.Property("ShowLines", &T::ShowLines, &T::SetShowLines).Default(true);
  c.Property("ShowRoot", &T::ShowRoot, &T::SetShowRoot).Default(true);
  c.Property("TabOrder", &T::TabOrder, &T::SetTabOrder);
  c.Property("TabStop", &T::TabStop, &T::SetTabStop).Default(true);
  c.Property("ToolTips", &T::ToolTips, &T::SetToolTips).Default(true);
  // Events name the same member for reading and for writing, and state no default.
  c.Property("OnAddition", &T::OnAddition, &T::OnAddition);
  c.Property("OnChange", &T::OnChange, &T::OnChange);
  c.Property("OnChanging", &T::OnChanging, &T::OnChanging);
  c.Property("OnCollapsed", &T::OnCollapsed, &T::OnCollapsed);
  c.Property("OnCollapsing", &T::OnCollapsing, &T::OnCollapsing);
  c.Property("OnDblClick", &T::OnDblClick, &T::OnDblClick);
  c.Property("OnDeletion", &T::OnDeletion, &T::OnDeletion);
  c.Property("OnEdited", &T::OnEdited, &T::OnEdited);
  c.Property("OnEditing", &T::OnEditing, &T::OnEditing);
  c.Property("OnEnter", &T::OnEnter, &T::OnEnter);
  c.Property("OnExit", &T::OnExit, &T::OnExit);
  c.Property("OnExpanded", &T::OnExpanded, &T::OnExpanded);
  c.Property("OnExpanding", &T::OnExpanding, &T::OnExpanding);
  c.Property("OnGetInfoTip", &T::OnGetInfoTip, &T::OnGetInfoTip);
  c.Property("OnKeyDown", &T::OnKeyDown, &T::OnKeyDown);
  c.Property("OnKeyPress", &T::OnKeyPress, &T::OnKeyPress);
  c.Property("OnKeyUp", &T::OnKeyUp, &T::OnKeyUp);
}

namespace {
// The variable exists for the side effect of its initialiser: the comma operator runs
// RegisterClass and then yields true. This happens before main() in the usual case, in no fixed
// order relative to globals of other source files.
const bool kRegistered = (RegisterClass(ClassOf<TTreeView>()), true);
}  // namespace
