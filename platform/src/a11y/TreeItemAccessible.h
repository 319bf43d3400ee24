#pragma once
// One item of a tree control: label, level, expandable/expanded, selected and focused
// states, on screen or not, and an action that expands or collapses it as a click on its
// button does.

#include "platform/CommCtrl.h"
#include "platform/TreeModel.h"
#include "a11y/AccessibleNode.h"

namespace platform::a11y {

class TreeAccessible;

class TreeItemAccessible final : public AccessibleNode {
 public:
  TreeItemAccessible(TreeAccessible& tree, HTREEITEM item) : tree_(tree), item_(item) {}

  HTREEITEM Item() const { return item_; }
  int Level() const;
  // Makes the item the tree's selection, from the message loop once it is idle.
  bool Select();

  unsigned Interfaces() const override { return kComponent | kAction | kTableCell; }
  AtkRole Role() const override { return ATK_ROLE_TREE_ITEM; }
  std::string Name() const override;
  AccessibleNode* Parent() override;
  int IndexInParent() override;
  StateBits States() override;
  std::vector<std::pair<std::string, std::string>> Attributes() override;
  void AddRelations(AtkRelationSet* set) override;
  std::optional<RECT> ScreenExtents() override;
  bool GrabFocus() override;
  int ActionCount() override;
  const char* ActionName(int index) override;
  bool DoAction(int index) override;
  AccessibleNode* CellTable() override;

 private:
  HWND Tree() const;
  TVITEMW Get(UINT mask) const;

  TreeAccessible& tree_;
  HTREEITEM item_;
};

}  // namespace platform::a11y
