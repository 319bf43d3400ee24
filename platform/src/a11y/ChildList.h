#pragma once
// The children of a node as assistive technology was last told them, and the
// children-changed signals that bring it up to date.

#include <atk/atk.h>

#include <vector>

namespace platform::a11y {

class AccessibleNode;

class ChildList {
 public:
  ChildList() = default;
  ~ChildList();
  ChildList(const ChildList&) = delete;
  ChildList& operator=(const ChildList&) = delete;

  // Compares `now` with the list last told and emits on `parent` a remove for each child
  // gone and an add for each child new; `offset` is added to every index.
  void Update(AtkObject* parent, const std::vector<AccessibleNode*>& now, int offset = 0);
  // Emits the remove of `child` if it was told, and forgets it.
  void Remove(AtkObject* parent, AtkObject* child, int offset = 0);
  // Takes `now` as told, without signals.
  void Reset(const std::vector<AccessibleNode*>& now);
  void Clear();

 private:
  std::vector<AtkObject*> told_;  // one reference each
};

}  // namespace platform::a11y
