/*
 * Turns window system events into ATK signals. OnWinEvent only records: it queues events in
 * pending_ and marks windows whose children changed in dirty_. When the message loop is idle,
 * AtIdle runs the deferred work or calls Flush, which brings the tree of accessible objects up to
 * date and then hands each queued event to Deliver. Focus and activation go on to MoveFocus and
 * Activation, which compare with focused_ and active_window_ to tell the old holder before the new
 * one. Nothing is flushed before Activate, or while the bus has yet to answer.
 */
#include "a11y/AccessibilityBridge.h"

#include <glib-object.h>

#include <algorithm>
#include <utility>

#include "platform/CommCtrl.h"
#include "platform/WinUser.h"
#include "a11y/ApplicationAccessible.h"
#include "a11y/AtSpiBridge.h"
#include "a11y/AtkBinding.h"
#include "a11y/GlibWaits.h"
#include "a11y/KeyListeners.h"
#include "a11y/TreeAccessible.h"
#include "a11y/TreeItemAccessible.h"
#include "a11y/WindowAccessible.h"
#include "wm/WindowManager.h"

namespace platform::a11y {

namespace {

// Null for a top-level window, and for a handle that is no longer a window. As a key in dirty_
// null means the application, whose children the top-level windows are.
HWND AccessibleParent(HWND hwnd) {
  if (!IsWindow(hwnd)) return nullptr;
  return (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr;
}

}  // namespace

AccessibilityBridge& AccessibilityBridge::Instance() {
  static AccessibilityBridge* bridge = new AccessibilityBridge();  // outlives every window
  return *bridge;
}

AccessibilityBridge::AccessibilityBridge() = default;
AccessibilityBridge::~AccessibilityBridge() = default;

void AccessibilityBridge::Start() { Instance().Activate(true); }

// The two halves are independent: a call with false and a later one with true builds the objects
// once and then starts the bus.
void AccessibilityBridge::Activate(bool serveBus) {
  if (!active_) {
    application_ = std::make_unique<ApplicationAccessible>(*this);
    InstallAtkRoot(application_->Atk());
    active_window_ = GetActiveWindow();
    active_ = true;
    Wm().SetAccessibility(this);
  }
  if (serveBus && !served_) {
    // Neither waits_ nor served_ is reset by Deactivate, so the bus is started at most once, even
    // if that start fails. After a failure heard_ stays true and events are still flushed.
    if (!waits_) waits_ = std::make_unique<GlibWaits>();
    served_ = true;
    // Until the bridge knows what the listeners want it drops every event.  What happened
    // until then is history nobody heard (a selection made before the window showed, told
    // late, would take a screen reader's focus away from the window's own activation);
    // what shows then (the window, the focus) is told as if it came now.
    if (AtSpiBridge::Start()) {
      // Holds back Flush, so pending_ grows until the answer comes. Only pending_ is cleared then;
      // dirty_ is kept, and the first flush still reconciles the children that changed meanwhile.
      heard_ = false;
      AtSpiBridge::WhenReady([this] {
        heard_ = true;
        pending_.clear();
        AnnouncePresent();
      });
    }
  }
}

void AccessibilityBridge::AnnouncePresent() {
  if (const HWND active = GetActiveWindow()) {
    // Activation ignores a window equal to active_window_; with null here the window already
    // active is told again, and no old window is deactivated.
    active_window_ = nullptr;
    pending_.push_back(Pending{EVENT_SYSTEM_FOREGROUND, active, OBJID_WINDOW, nullptr});
  }
  if (const HWND focus = GetFocus()) {
    retellFocus_ = true;
    pending_.push_back(Pending{EVENT_OBJECT_FOCUS, focus, OBJID_CLIENT, nullptr});
  }
}

// The reference in focused_ is given up before the nodes go. Their destructors then announce their
// objects defunct.
void AccessibilityBridge::Deactivate() {
  pending_.clear();
  dirty_.clear();
  deferred_.clear();
  if (focused_) g_object_unref(focused_);
  focused_ = nullptr;
  windows_.clear();
  parked_.clear();
  InstallAtkRoot(nullptr);
  application_.reset();
  active_ = false;
  active_window_ = nullptr;
  // Once the bus has been started the hook stays, because the message loop gets the bus's waits
  // through Waits(). With active_ false, OnWinEvent and OnKey do nothing.
  if (!waits_) Wm().SetAccessibility(nullptr);
}

ApplicationAccessible& AccessibilityBridge::Application() { return *application_; }

WindowAccessible* AccessibilityBridge::ForWindow(HWND hwnd) {
  // Checked before windows_[hwnd], which would otherwise leave an empty slot for a window that
  // does not exist.
  if (!active_ || !hwnd || !Wm().FindLive(hwnd)) return nullptr;
  auto& slot = windows_[hwnd];
  if (!slot) {
    const WindowAccessible::Kind kind = WindowAccessible::KindOf(hwnd);
    if (kind == WindowAccessible::Kind::Tree) slot = std::make_unique<TreeAccessible>(*this, hwnd);
    else slot = std::make_unique<WindowAccessible>(*this, hwnd, kind);
  }
  return slot.get();
}

TreeAccessible* AccessibilityBridge::TreeOf(HWND hwnd) { return dynamic_cast<TreeAccessible*>(ForWindow(hwnd)); }

AccessibleNode* AccessibilityBridge::Focused() const { return focused_ ? NodeOf(focused_) : nullptr; }

void AccessibilityBridge::Defer(std::function<void()> work) { deferred_.push_back(std::move(work)); }

void AccessibilityBridge::MarkDirty(HWND parent) { dirty_.insert(parent); }

void AccessibilityBridge::OnWinEvent(DWORD event, HWND hwnd, LONG idObject, LONG_PTR idChild) {
  if (!active_) return;
  // The index is from 0: child 1 becomes menuItem 0, which leaves -1 free to mean no menu item.
  if (idObject == OBJID_CLIENT && idChild != CHILDID_SELF &&
      WindowAccessible::KindOf(hwnd) == WindowAccessible::Kind::Menu) {
    // A menu's items are its children 1..n, as a list's are.
    pending_.push_back(Pending{event, hwnd, idObject, nullptr, static_cast<int>(idChild) - 1});
    return;
  }
  if (idObject == OBJID_CLIENT && idChild != CHILDID_SELF) {
    TreeItemEvent(event, hwnd, reinterpret_cast<HTREEITEM>(idChild));
    return;
  }
  // A scroll bar belongs to the window that shows it, so showing one changes that window's own
  // children, not its parent's.
  const bool bar = idObject == OBJID_VSCROLL || idObject == OBJID_HSCROLL;
  switch (event) {
    case EVENT_OBJECT_CREATE: MarkDirty(AccessibleParent(hwnd)); return;
    case EVENT_OBJECT_DESTROY:
      MarkDirty(AccessibleParent(hwnd));
      WindowGone(hwnd);
      return;
    case EVENT_OBJECT_SHOW:
    case EVENT_OBJECT_HIDE: MarkDirty(bar ? hwnd : AccessibleParent(hwnd)); break;
    case EVENT_OBJECT_REORDER:
      if (hwnd && WindowAccessible::KindOf(hwnd) == WindowAccessible::Kind::Tree) ModelChanged(hwnd);
      MarkDirty(hwnd);
      return;
    case EVENT_OBJECT_LOCATIONCHANGE:
      if (idObject != OBJID_CARET) return;
      break;
    default: break;
  }
  pending_.push_back(Pending{event, hwnd, idObject, nullptr});
}

// The node leaves windows_ first but lives to the end of this function, unless it is a tree that
// is parked. Its destructor then marks the object defunct.
void AccessibilityBridge::WindowGone(HWND hwnd) {
  auto it = windows_.find(hwnd);
  if (it == windows_.end()) return;
  std::unique_ptr<WindowAccessible> gone = std::move(it->second);
  windows_.erase(it);
  // Its parent tells of its removal while it still speaks for the window; after it, a
  // client would find a defunct object in the signal.
  if (auto parent = windows_.find(AccessibleParent(hwnd)); gone->HasAtk() && parent != windows_.end())
    parent->second->ChildGone(gone->Atk());
  auto* tree = dynamic_cast<TreeAccessible*>(gone.get());
  // A detached tree that still has its model may get a new window. It is parked until the next
  // Flush, and ModelChanged can claim it before then.
  if (tree && tree->Model() && tree->Detached()) {
    parked_.emplace_back(static_cast<TreeAccessible*>(gone.release()));
    return;
  }
  if (focused_ && NodeOf(focused_) == gone.get()) {
    g_object_unref(focused_);
    focused_ = nullptr;
  }
}

// A window without a node takes over the parked tree with the same model, so clients keep the
// objects they hold when a tree's window is made anew.
void AccessibilityBridge::ModelChanged(HWND hwnd) {
  const auto* model = reinterpret_cast<const void*>(SendMessageW(hwnd, TVM_GETMODEL, 0, 0));
  auto it = windows_.find(hwnd);
  if (it == windows_.end() && model) {
    for (auto p = parked_.begin(); p != parked_.end(); ++p) {
      if ((*p)->Model() != model) continue;
      (*p)->Rebind(hwnd);
      windows_[hwnd] = std::move(*p);
      parked_.erase(p);
      it = windows_.find(hwnd);
      break;
    }
  }
  if (it == windows_.end()) return;
  auto* tree = dynamic_cast<TreeAccessible*>(it->second.get());
  if (!tree) return;
  // Read before ModelAttached, to compare with the new model. Queued events that name items are
  // dropped when the model changes, as their handles came from the old one; events of the window
  // itself stay.
  const void* before = tree->Model();
  tree->ModelAttached(model);
  if (model && model != before) {
    std::erase_if(pending_, [hwnd](const Pending& p) { return p.hwnd == hwnd && p.item; });
  }
  tree->ItemsReset();
}

void AccessibilityBridge::TreeItemEvent(DWORD event, HWND hwnd, HTREEITEM item) {
  TreeAccessible* tree = TreeOf(hwnd);
  if (!tree) return;
  switch (event) {
    case EVENT_OBJECT_DESTROY:
      // Events queued for the item or anything below it must not reach Deliver, which would look
      // up a dead handle. If A holds B, deleting A also drops a focus event waiting for B. This
      // comes before ItemDeleting, while the tree can still be asked about ancestors.
      std::erase_if(pending_, [&](const Pending& p) {
        return p.hwnd == hwnd && p.item && (p.item == item || tree->IsAncestor(item, p.item));
      });
      tree->ItemDeleting(item);
      return;
    case EVENT_OBJECT_CREATE: tree->ItemInserted(item); return;
    case EVENT_OBJECT_STATECHANGE: tree->ItemExpandedChanged(item); break;
    default: break;
  }
  pending_.push_back(Pending{event, hwnd, OBJID_CLIENT, item});
}

bool AccessibilityBridge::OnKey(const KeyEvent& event) { return active_ && KeyListeners::Snoop(event); }

bool AccessibilityBridge::AtIdle() {
  // A handler called during a flush may get back to the message loop; the flush must not start
  // again inside itself.
  if (flushing_) return false;
  if (!deferred_.empty()) {
    std::vector<std::function<void()>> work;
    // Work that defers more work adds to the emptied member, not to the list being walked, and
    // runs at a later idle call. The flush also waits for a call that finds nothing deferred.
    work.swap(deferred_);
    for (auto& w : work) w();
    return true;
  }
  if (active_ && heard_) Flush();
  return false;
}

ExtraWait* AccessibilityBridge::Waits(int& timeoutMs) { return waits_ ? waits_->Prepare(timeoutMs) : nullptr; }

// The order matters: children and rows are reconciled before events are delivered, so that an
// event finds its object in place. Trees still parked by now were not claimed and are destroyed.
void AccessibilityBridge::Flush() {
  flushing_ = true;
  parked_.clear();
  std::set<HWND> dirty;
  dirty.swap(dirty_);
  for (HWND hwnd : dirty) {
    if (!hwnd) {
      application_->ReconcileChildren();
    } else if (auto it = windows_.find(hwnd); it != windows_.end()) {
      it->second->ReconcileChildren();
    }
  }
  for (auto& [hwnd, window] : windows_) {
    if (auto* tree = dynamic_cast<TreeAccessible*>(window.get())) {
      tree->ReconcileRows();
      tree->Trim();
    }
  }
  // Events raised during delivery go to the emptied queue and wait for the next flush. A queue of
  // focus, foreground, name change is delivered as foreground, focus, name change.
  std::vector<Pending> pending;
  pending.swap(pending_);
  // A window's activation restores its focus before it is told active; a screen reader
  // hears of the window first, then of the focus in it.
  std::stable_partition(pending.begin(), pending.end(),
                        [](const Pending& p) { return p.event == EVENT_SYSTEM_FOREGROUND; });
  for (const Pending& p : pending) Deliver(p);
  flushing_ = false;
}

void AccessibilityBridge::Deliver(const Pending& p) {
  // A foreground event passes even for a null or dead window, since the old window must still be
  // told that it is no longer active.
  if (!Wm().FindLive(p.hwnd) && p.event != EVENT_SYSTEM_FOREGROUND) return;
  TreeAccessible* tree = p.item ? TreeOf(p.hwnd) : nullptr;
  AccessibleNode* item = tree ? tree->CachedItem(p.item) : nullptr;
  if (tree && !item) item = tree->ItemFor(p.item);
  // From here on item is set exactly when the event names one, so a case that has checked tree may
  // use item unchecked.
  if (p.item && !item) return;
  if (p.menuItem >= 0) {
    // The hot item of a menu: the focus is the menu's while it is up, the keyboard's
    // focus staying in the window that opened it.
    WindowAccessible* menu = ForWindow(p.hwnd);
    if (AccessibleNode* hot = menu ? menu->MenuItem(p.menuItem) : nullptr; hot && p.event == EVENT_OBJECT_FOCUS) {
      MoveFocus(hot);
    }
    return;
  }
  switch (p.event) {
    case EVENT_OBJECT_FOCUS: {
      // The focus may have moved since the event was queued. If it went from A to B before the
      // loop was idle, only B's event counts.
      if (GetFocus() != p.hwnd) return;
      AccessibleNode* target = item;
      if (!target) {
        WindowAccessible* window = ForWindow(p.hwnd);
        auto* focusedTree = dynamic_cast<TreeAccessible*>(window);
        // In a tree the focus is on the caret item; the tree itself is the target only when it has
        // no caret.
        const HTREEITEM caret = focusedTree ? focusedTree->Caret() : nullptr;
        target = caret ? static_cast<AccessibleNode*>(focusedTree->ItemFor(caret)) : window;
        if (focusedTree) focusedTree->AnnounceStates();
      }
      MoveFocus(target);
      return;
    }
    case EVENT_OBJECT_SELECTION:
      if (!tree) return;
      if (tree->HasAtk() && tree->SelectionMoved()) g_signal_emit_by_name(tree->Atk(), "selection-changed");
      item->Atk();
      tree->AnnounceItemStates();
      return;
    case EVENT_OBJECT_NAMECHANGE:
      if (item) {
        item->AnnounceName();
      } else if (WindowAccessible* w = ForWindow(p.hwnd)) {
        w->AnnounceName();
      }
      return;
    case EVENT_OBJECT_VALUECHANGE:
      if (WindowAccessible* w = ForWindow(p.hwnd)) {
        if (p.idObject == OBJID_CLIENT) w->AnnounceCaret();
        else w->AnnounceValue(p.idObject);
      }
      return;
    case EVENT_OBJECT_LOCATIONCHANGE:
      if (WindowAccessible* w = ForWindow(p.hwnd)) w->AnnounceCaret();
      return;
    case EVENT_SYSTEM_FOREGROUND: Activation(p.hwnd); return;
    default:
      if (item) {
        // AnnounceStates emits nothing without an ATK object, so the item gets one first. A window
        // that nobody has asked for is left without.
        item->Atk();
        item->AnnounceStates();
      } else if (WindowAccessible* w = ForWindow(p.hwnd)) {
        if (w->HasAtk()) w->AnnounceStates();
      }
      return;
  }
}

// The old node is told first, then the new one. The new object is referenced before the old
// reference is dropped.
void AccessibilityBridge::MoveFocus(AccessibleNode* node) {
  if (!node) return;
  AtkObject* object = node->Atk();
  AccessibleNode* old = Focused();
  if (focused_ != object) {
    g_object_ref(object);
    if (focused_) g_object_unref(focused_);
    focused_ = object;
  }
  if (old && old != node) {
    old->AnnounceStates();
    // A tree loses the focus with its item, then and not at its next event.
    if (auto* tree = dynamic_cast<TreeAccessible*>(old->Parent()); tree && tree != node) tree->AnnounceStates();
  }
  const StateBits told = node->AnnounceStates();
  // A client that read the states of the new focus before (the label edit box as it
  // came, anything before the bridge could tell) saw it focused, but never heard it
  // become so: the focus event is what a screen reader follows.
  const bool retell = std::exchange(retellFocus_, false) || old != node;
  // If a client has already read the node as focused, AnnounceStates sees no change and leaves
  // FOCUSED out of what it told, so the event is sent here. If it did tell FOCUSED, it is not sent
  // twice.
  if (retell && !(told & Bit(ATK_STATE_FOCUSED)) && (node->AnnouncedStates() & Bit(ATK_STATE_FOCUSED)))
    atk_object_notify_state_change(object, ATK_STATE_FOCUSED, TRUE);
}

// The old window is told before the new one, and only if it has an ATK object; the new one gets an
// object if it has none.
void AccessibilityBridge::Activation(HWND active) {
  if (active == active_window_) return;
  const HWND old = active_window_;
  active_window_ = active;
  if (auto it = windows_.find(old); old && it != windows_.end() && it->second->HasAtk()) {
    AtkObject* object = it->second->Atk();
    if (ATK_IS_WINDOW(object)) g_signal_emit_by_name(object, "deactivate");
    it->second->AnnounceStates();
  }
  // The focus goes with the window, without an event of its own.
  if (AccessibleNode* focus = Focused(); focus && !GetFocus()) {
    focus->AnnounceStates();
    if (auto* tree = dynamic_cast<TreeAccessible*>(focus->Parent())) tree->AnnounceStates();
  }
  if (WindowAccessible* w = active ? ForWindow(active) : nullptr) {
    AtkObject* object = w->Atk();
    // The signal belongs to AtkWindow, so an object of another type gets only its state changes.
    if (ATK_IS_WINDOW(object)) g_signal_emit_by_name(object, "activate");
    w->AnnounceStates();
  }
}

}  // namespace platform::a11y

// The module's entry, looked up by name by the loader (BridgeLoader.cpp).
extern "C" __attribute__((visibility("default"))) void sx_a11y_start() { platform::a11y::AccessibilityBridge::Start(); }
