#pragma once
// One object that assistive technology sees.  The node is the window system's side; its
// ATK object (made on first use) is what the AT-SPI bridge serves.  The node owns one
// reference to it; when the node goes, the object stays behind as defunct for whoever
// still holds it.

#include <atk/atk.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/WinTypes.h"

namespace platform::a11y {

// The ATK interfaces a node implements besides AtkObject.
enum AccessibleInterface : unsigned {
  kComponent = 1u << 0,
  kAction = 1u << 1,
  kSelection = 1u << 2,
  kText = 1u << 3,
  kEditableText = 1u << 4,
  kValue = 1u << 5,
  kWindow = 1u << 6,
  kTable = 1u << 7,
  kTableCell = 1u << 8,
};

using StateBits = std::uint64_t;
constexpr StateBits Bit(AtkStateType state) { return StateBits{1} << static_cast<unsigned>(state); }
// The states StateBits can hold: all that this ATK defines, as long as they fit.
constexpr int kStateCount = ATK_STATE_LAST_DEFINED < 64 ? ATK_STATE_LAST_DEFINED : 64;

class AccessibleNode {
 public:
  AccessibleNode() { ++live_; }
  virtual ~AccessibleNode();
  // Nodes alive in the process (benchmarks: what a walk made).
  static long Live() { return live_; }
  AccessibleNode(const AccessibleNode&) = delete;
  AccessibleNode& operator=(const AccessibleNode&) = delete;

  // Made with the interfaces of Interfaces() on first call, which then calls Created().
  AtkObject* Atk();
  bool HasAtk() const { return atk_ != nullptr; }

  virtual unsigned Interfaces() const = 0;
  virtual AtkRole Role() const = 0;
  virtual std::string Name() const { return {}; }
  virtual std::string Description() const { return {}; }
  virtual AccessibleNode* Parent() = 0;
  virtual int ChildCount() { return 0; }
  virtual AccessibleNode* ChildAt(int) { return nullptr; }
  virtual int IndexInParent();
  virtual StateBits States() = 0;
  virtual std::vector<std::pair<std::string, std::string>> Attributes() { return {}; }
  virtual void AddRelations(AtkRelationSet*) {}

  // Component; screen coordinates.
  virtual std::optional<RECT> ScreenExtents() { return std::nullopt; }
  virtual AtkLayer Layer() const { return ATK_LAYER_WIDGET; }
  virtual bool GrabFocus() { return false; }
  virtual AccessibleNode* ChildAtPoint(POINT screen);

  // Action.  Names are static strings.
  virtual int ActionCount() { return 0; }
  virtual const char* ActionName(int) { return nullptr; }
  virtual bool DoAction(int) { return false; }

  // Selection, by child index.
  virtual int SelectionCount() { return 0; }
  virtual AccessibleNode* SelectedChild(int) { return nullptr; }
  virtual bool IsChildSelected(int) { return false; }
  virtual bool SelectChild(int) { return false; }

  // Text, in characters of the UTF-8 text.
  virtual std::string Text() { return {}; }
  virtual int CaretOffset() { return 0; }
  virtual bool SetCaretOffset(int) { return false; }
  virtual std::optional<std::pair<int, int>> TextSelection() { return std::nullopt; }
  virtual bool SetTextContents(const std::string&) { return false; }

  // Table: rows of one column, a cell by row.
  virtual int TableRows() { return 0; }
  virtual AccessibleNode* TableCell(int) { return nullptr; }
  virtual int TableRowOf(AccessibleNode*) { return -1; }
  // Table cell: the table it is in (null for none); its row is TableRowOf there.
  virtual AccessibleNode* CellTable() { return nullptr; }

  // Value.
  virtual double Value() { return 0; }
  virtual double Minimum() { return 0; }
  virtual double Maximum() { return 0; }
  virtual double Increment() { return 1; }
  virtual bool SetValue(double) { return false; }

  // The states last told to assistive technology; Announce... compares against them.
  StateBits AnnouncedStates() const { return announced_; }
  // Assistive technology read the states itself.
  void Told(StateBits bits) {
    announced_ = bits;
    announcedOnce_ = true;
  }
  // Emits state-change for every state that differs from what was last told; the first
  // time, for the states a person is told of when they are set (focused, selected, ...).
  // Gives the states it told of.
  StateBits AnnounceStates();
  void AnnounceName();
  // Marks the object defunct and cuts it loose from the node.
  void Detach();
  // Whether nobody but the node holds its object (or it has none): dropped, it would be
  // missed by no one in the process.
  bool SoleOwner() const;
  // Cuts the object loose without a word, for a node dropped while its item lives: only
  // where SoleOwner(), since a holder would find it defunct unannounced.
  void Forget();

 protected:
  // The ATK object now exists: from here on, what assistive technology may have seen.
  virtual void Created() {}

 private:
  static inline long live_ = 0;
  AtkObject* atk_ = nullptr;
  StateBits announced_ = 0;
  bool announcedOnce_ = false;
};

}  // namespace platform::a11y
