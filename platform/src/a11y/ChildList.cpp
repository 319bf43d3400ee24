/*
 * Remembers the child objects last announced to ATK and turns differences from the present
 * children into children-changed signals. The list holds a reference on each object, so a child
 * that has left can still be named in its signal. Reset replaces the list silently.
 */
#include "a11y/ChildList.h"

#include <glib-object.h>

#include <algorithm>

#include "a11y/AccessibleNode.h"

namespace platform::a11y {

namespace {

std::vector<AtkObject*> Referenced(const std::vector<AccessibleNode*>& nodes) {
  std::vector<AtkObject*> out;
  out.reserve(nodes.size());
  for (AccessibleNode* node : nodes) out.push_back(static_cast<AtkObject*>(g_object_ref(node->Atk())));
  return out;
}

}  // namespace

ChildList::~ChildList() { Clear(); }

void ChildList::Clear() {
  for (AtkObject* object : told_) g_object_unref(object);
  told_.clear();
}

void ChildList::Reset(const std::vector<AccessibleNode*>& now) {
  // References are taken before the old ones are dropped, so an object in both lists survives.
  std::vector<AtkObject*> fresh = Referenced(now);
  Clear();
  told_ = std::move(fresh);
}

void ChildList::Remove(AtkObject* parent, AtkObject* child, int offset) {
  auto it = std::find(told_.begin(), told_.end(), child);
  if (it == told_.end()) return;
  const auto index = static_cast<int>(it - told_.begin());
  told_.erase(it);
  g_signal_emit_by_name(parent, "children-changed::remove", index + offset, child);
  // Dropped only after the signal, which still passes the child.
  g_object_unref(child);
}

void ChildList::Update(AtkObject* parent, const std::vector<AccessibleNode*>& now, int offset) {
  std::vector<AtkObject*> fresh = Referenced(now);
  if (fresh == told_) {
    for (AtkObject* object : fresh) g_object_unref(object);
    return;
  }
  auto contains = [](const std::vector<AtkObject*>& list, AtkObject* object) {
    return std::find(list.begin(), list.end(), object) != list.end();
  };
  std::vector<AtkObject*> current = told_;
  // Goes backwards so that earlier indices stay valid: from A, B, C to A, it reports C at 2, then
  // B at 1.
  for (int i = static_cast<int>(current.size()) - 1; i >= 0; --i) {
    AtkObject* gone = current[static_cast<std::size_t>(i)];
    if (contains(fresh, gone)) continue;
    current.erase(current.begin() + i);
    g_signal_emit_by_name(parent, "children-changed::remove", i + offset, gone);
  }
  // Goes forwards, so each addition is reported at its index in the new list.
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    if (contains(current, fresh[i])) continue;
    current.insert(current.begin() + static_cast<std::ptrdiff_t>(std::min(i, current.size())), fresh[i]);
    g_signal_emit_by_name(parent, "children-changed::add", static_cast<int>(i) + offset, fresh[i]);
  }
  Clear();
  told_ = std::move(fresh);
}

}  // namespace platform::a11y
