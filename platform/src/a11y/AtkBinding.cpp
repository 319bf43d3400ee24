/*
 * Answers ATK's calls by forwarding them to an AccessibleNode, through GObject types built at run
 * time from a mask of interfaces. NewAtkObject finds or registers the type, creates the object and
 * ties it to its node; ATK then reaches the node through the functions that the Init functions put
 * into the class and interface tables. DetachAtkObject clears the node pointer, after which an
 * object still held by others gives empty or failing answers. Rectangles and points pass between
 * the window system's logical coordinates and device pixels on the way.
 */
#include "a11y/AtkBinding.h"

#include <glib-object.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "a11y/AccessibleNode.h"
#include "a11y/KeyListeners.h"
#include "base/RectMath.h"
#include "gdi/DeviceScale.h"
#include "wm/WindowManager.h"

namespace platform::a11y {

namespace {

// The instance GObject allocates. It starts zero-filled, so until NewAtkObject sets the node, the
// callbacks see a null node and take the same path as after a detach.
struct SxAccessible {
  // Must stay first: GObject and ATK treat a pointer to the instance as a pointer to its parent
  // type.
  AtkObject parent;
  // Not owned, and null once DetachAtkObject has run, so each callback tests it before use.
  AccessibleNode* node;
  char* name;  // what get_name last gave out, kept until the next call
  char* description;
};

struct SxAccessibleClass {
  AtkObjectClass parent;
};

// AtkObject's class, to which Finalize chains. It is set once, in BaseClassInit.
gpointer baseParentClass = nullptr;
// Borrowed: InstallAtkRoot takes no reference, so the object must live as long as ATK may ask for
// the root.
AtkObject* atkRoot = nullptr;

// Works for AtkText*, AtkValue* and the other interface pointers too, since in GObject these are
// the address of the instance itself.
SxAccessible* Self(gpointer object) { return reinterpret_cast<SxAccessible*>(object); }
AccessibleNode* Node(gpointer object) { return Self(object)->node; }
// For the ATK calls whose caller receives a reference and must drop it; a null node gives a null
// object.
AtkObject* RefOf(AccessibleNode* node) {
  if (!node) return nullptr;
  AtkObject* object = node->Atk();
  g_object_ref(object);
  return object;
}

// ATK does not free the strings it gets from get_name and get_description, so the object owns the
// copy. The pointer handed out before becomes invalid here.
const char* Keep(char*& slot, const std::string& text) {
  g_free(slot);
  slot = g_strdup(text.c_str());
  return slot;
}

// ---- AtkObject

void Finalize(GObject* object) {
  g_free(Self(object)->name);
  g_free(Self(object)->description);
  G_OBJECT_CLASS(baseParentClass)->finalize(object);
}

const gchar* GetName(AtkObject* object) {
  AccessibleNode* node = Node(object);
  return Keep(Self(object)->name, node ? node->Name() : std::string());
}

const gchar* GetDescription(AtkObject* object) {
  AccessibleNode* node = Node(object);
  return Keep(Self(object)->description, node ? node->Description() : std::string());
}

// Returns a borrowed pointer, as ATK expects of get_parent; RefChild, in contrast, hands out a new
// reference.
AtkObject* GetParent(AtkObject* object) {
  AccessibleNode* node = Node(object);
  AccessibleNode* parent = node ? node->Parent() : nullptr;
  return parent ? parent->Atk() : nullptr;
}

gint GetNChildren(AtkObject* object) {
  AccessibleNode* node = Node(object);
  return node ? node->ChildCount() : 0;
}

// A negative index is refused here, while one past the end is left to ChildAt.
AtkObject* RefChild(AtkObject* object, gint index) {
  AccessibleNode* node = Node(object);
  return node && index >= 0 ? RefOf(node->ChildAt(index)) : nullptr;
}

gint GetIndexInParent(AtkObject* object) {
  AccessibleNode* node = Node(object);
  return node ? node->IndexInParent() : -1;
}

// The caller owns the set. An object without a node reports only DEFUNCT, which tells assistive
// technology to let go of it.
AtkStateSet* RefStateSet(AtkObject* object) {
  AtkStateSet* set = atk_state_set_new();
  AccessibleNode* node = Node(object);
  if (!node) {
    atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
    return set;
  }
  const StateBits bits = node->States();
  // The node gets the very bits that go into the set, so that what it is told and what the caller
  // receives cannot differ.
  node->Told(bits);
  // Bit s stands for the AtkStateType of value s: bit 3 set adds the state numbered 3. The 1 is a
  // StateBits so that the shift is done in that type and not in int.
  for (int s = 0; s < kStateCount; ++s)
    if (bits & (StateBits{1} << s)) atk_state_set_add_state(set, static_cast<AtkStateType>(s));
  return set;
}

AtkRole GetRole(AtkObject* object) {
  AccessibleNode* node = Node(object);
  return node ? node->Role() : ATK_ROLE_INVALID;
}

// The list, its entries and both strings pass to the caller, hence the GLib allocations. A null
// list is GLib's empty list, so no node and no attributes look alike.
AtkAttributeSet* GetAttributes(AtkObject* object) {
  AccessibleNode* node = Node(object);
  if (!node) return nullptr;
  AtkAttributeSet* set = nullptr;
  for (const auto& [key, value] : node->Attributes()) {
    auto* attribute = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    attribute->name = g_strdup(key.c_str());
    attribute->value = g_strdup(value.c_str());
    set = g_slist_append(set, attribute);
  }
  return set;
}

AtkRelationSet* RefRelationSet(AtkObject* object) {
  AtkRelationSet* set = atk_relation_set_new();
  if (AccessibleNode* node = Node(object)) node->AddRelations(set);
  return set;
}

// Runs for the base type only; the types made by TypeFor inherit the filled table. Were it run for
// them as well, baseParentClass would become SxAccessible's own class and Finalize would call
// itself without end.
void BaseClassInit(gpointer klass, gpointer) {
  baseParentClass = g_type_class_peek_parent(klass);
  G_OBJECT_CLASS(klass)->finalize = Finalize;
  auto* atk = ATK_OBJECT_CLASS(klass);
  atk->get_name = GetName;
  atk->get_description = GetDescription;
  atk->get_parent = GetParent;
  atk->get_n_children = GetNChildren;
  atk->ref_child = RefChild;
  atk->get_index_in_parent = GetIndexInParent;
  atk->ref_state_set = RefStateSet;
  atk->get_role = GetRole;
  atk->get_attributes = GetAttributes;
  atk->ref_relation_set = RefRelationSet;
}

// ---- AtkComponent

// Assistive technology names places on the real screen, in device pixels; the window
// system's screen coordinates are logical.  The top-level window a rectangle lies on
// decides where it shows.
HWND TopLevelOf(const RECT& screen) {
  // The centre decides, so a rectangle that straddles two windows belongs to the one under its
  // middle. The first visible match in the order of TopLevels wins; null means that none lies
  // there.
  const POINT centre{(screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2};
  for (HWND top : Wm().TopLevels())
    if (Wm().IsVisible(top) && Contains(Wm().ScreenRect(top), centre)) return top;
  return nullptr;
}

RECT ToDevice(const RECT& screen) { return Wm().Display().ToDeviceScreen(TopLevelOf(screen), screen); }

// The way back from ToDevice. The rectangle `near` picks the window, and the point is scaled as a
// distance from that window's surface corner, not from the screen's. With a surface at logical 100
// shown at device 300 and a scale that halves, device 340 gives 100 + 20 = 120.
POINT ToLogical(POINT device, const RECT& near) {
  const HWND top = TopLevelOf(near);
  const RECT surface = top ? Wm().SurfaceScreenRect(top) : RECT{};
  const RECT origin = Wm().Display().ToDeviceScreen(top, RECT{surface.left, surface.top, surface.left, surface.top});
  const DeviceScale scale(Wm().Display().Scale());
  return {surface.left + scale.ToLogical(device.x - origin.left), surface.top + scale.ToLogical(device.y - origin.top)};
}

// Gives the node's rectangle in device pixels, relative to the screen, the parent or the window as
// `type` asks; nothing when the node has no extents. Both rectangles are converted before they are
// subtracted, so the difference is in device pixels too.
std::optional<RECT> ExtentsIn(AccessibleNode* node, AtkCoordType type) {
  std::optional<RECT> r = node ? node->ScreenExtents() : std::nullopt;
  if (r) *r = ToDevice(*r);
  if (!r || type == ATK_XY_SCREEN) return r;
  AccessibleNode* frame = nullptr;
  if (type == ATK_XY_PARENT) {
    frame = node->Parent();
  } else {
    // Climbs to the last node that still has a parent, the one just below the root. For such a
    // node itself the frame is the node, and its rectangle is moved to 0,0 below.
    for (AccessibleNode* n = node; n && n->Parent(); n = n->Parent()) frame = n;
  }
  std::optional<RECT> base = frame && frame != node ? frame->ScreenExtents() : std::nullopt;
  if (base) *base = ToDevice(*base);
  // With the node at 110 to 150 and the frame's left edge at 100, the result runs from 10 to 50.
  // Without a frame, or with one that has no extents, the rectangle stays in screen coordinates.
  if (base) {
    r->left -= base->left;
    r->right -= base->left;
    r->top -= base->top;
    r->bottom -= base->top;
  } else if (frame == node) {
    *r = RECT{0, 0, r->right - r->left, r->bottom - r->top};
  }
  return r;
}

void GetExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType type) {
  const std::optional<RECT> r = ExtentsIn(Node(component), type);
  // Without extents each output is -1. Width and height need their own test below, because -1
  // minus -1 would give 0.
  const RECT e = r ? *r : RECT{-1, -1, -1, -1};
  if (x) *x = e.left;
  if (y) *y = e.top;
  if (width) *width = r ? e.right - e.left : -1;
  if (height) *height = r ? e.bottom - e.top : -1;
}

gboolean GrabFocus(AtkComponent* component) {
  AccessibleNode* node = Node(component);
  return node && node->GrabFocus();
}

AtkLayer GetLayer(AtkComponent* component) {
  AccessibleNode* node = Node(component);
  return node ? node->Layer() : ATK_LAYER_INVALID;
}

AtkObject* RefAccessibleAtPoint(AtkComponent* component, gint x, gint y, AtkCoordType type) {
  AccessibleNode* node = Node(component);
  if (!node) return nullptr;
  const std::optional<RECT> own = node->ScreenExtents();
  POINT device{x, y};
  // Moves a relative point to the screen by adding the frame's origin, found as the node's screen
  // position less its relative one: 110 on the screen and 10 in the frame put the origin at 100,
  // so x = 15 becomes 115.
  if (type != ATK_XY_SCREEN) {
    const std::optional<RECT> rel = ExtentsIn(node, type);
    if (!own || !rel) return nullptr;
    const RECT ownDevice = ToDevice(*own);
    device.x += ownDevice.left - rel->left;
    device.y += ownDevice.top - rel->top;
  }
  const DeviceScale scale(Wm().Display().Scale());
  // Used only when the node has no extents of its own: the point scaled as a whole then makes a
  // rectangle of one pixel, from which ToLogical looks for the window.
  const POINT guess = scale.ToLogical(device);
  return RefOf(node->ChildAtPoint(ToLogical(device, own ? *own : RECT{guess.x, guess.y, guess.x + 1, guess.y + 1})));
}

void ComponentInit(gpointer iface, gpointer) {
  auto* c = static_cast<AtkComponentIface*>(iface);
  c->get_extents = GetExtents;
  c->grab_focus = GrabFocus;
  c->get_layer = GetLayer;
  c->ref_accessible_at_point = RefAccessibleAtPoint;
}

// ---- AtkAction

gboolean DoAction(AtkAction* action, gint i) {
  AccessibleNode* node = Node(action);
  return node && node->DoAction(i);
}
gint GetNActions(AtkAction* action) {
  AccessibleNode* node = Node(action);
  return node ? node->ActionCount() : 0;
}
const gchar* GetActionName(AtkAction* action, gint i) {
  AccessibleNode* node = Node(action);
  return node ? node->ActionName(i) : nullptr;
}
// A null answer means that there is no description; the same holds for the key binding below.
const gchar* GetActionDescription(AtkAction*, gint) { return nullptr; }
const gchar* GetKeybinding(AtkAction*, gint) { return nullptr; }

void ActionInit(gpointer iface, gpointer) {
  auto* a = static_cast<AtkActionIface*>(iface);
  a->do_action = DoAction;
  a->get_n_actions = GetNActions;
  a->get_name = GetActionName;
  a->get_localized_name = GetActionName;
  a->get_description = GetActionDescription;
  a->get_keybinding = GetKeybinding;
}

// ---- AtkSelection

gboolean AddSelection(AtkSelection* selection, gint i) {
  AccessibleNode* node = Node(selection);
  return node && node->SelectChild(i);
}
// Stands for both clearing and selecting all: FALSE tells the caller that the selection was not
// changed.
gboolean NoSelectionChange(AtkSelection*) { return FALSE; }
gboolean RemoveSelection(AtkSelection*, gint) { return FALSE; }
AtkObject* RefSelection(AtkSelection* selection, gint i) {
  AccessibleNode* node = Node(selection);
  return node ? RefOf(node->SelectedChild(i)) : nullptr;
}
gint GetSelectionCount(AtkSelection* selection) {
  AccessibleNode* node = Node(selection);
  return node ? node->SelectionCount() : 0;
}
gboolean IsChildSelected(AtkSelection* selection, gint i) {
  AccessibleNode* node = Node(selection);
  return node && node->IsChildSelected(i);
}

void SelectionInit(gpointer iface, gpointer) {
  auto* s = static_cast<AtkSelectionIface*>(iface);
  s->add_selection = AddSelection;
  s->clear_selection = NoSelectionChange;
  s->ref_selection = RefSelection;
  s->get_selection_count = GetSelectionCount;
  s->is_child_selected = IsChildSelected;
  s->remove_selection = RemoveSelection;
  s->select_all_selection = NoSelectionChange;
}

// ---- AtkText and AtkEditableText

std::string TextOf(gpointer object) {
  AccessibleNode* node = Node(object);
  return node ? node->Text() : std::string();
}

// Offsets count characters, not bytes. A negative end means the end of the text, and out-of-range
// offsets are pulled in: for "abc", 5 to -1 becomes 3 to 3 and yields an empty string. The caller
// frees the result.
gchar* Substring(const std::string& text, gint start, gint end) {
  const glong length = g_utf8_strlen(text.c_str(), -1);
  if (end < 0 || end > length) end = static_cast<gint>(length);
  if (start < 0) start = 0;
  if (start > end) start = end;
  return g_utf8_substring(text.c_str(), start, end);
}

gchar* GetText(AtkText* text, gint start, gint end) { return Substring(TextOf(text), start, end); }
gint GetCharacterCount(AtkText* text) { return static_cast<gint>(g_utf8_strlen(TextOf(text).c_str(), -1)); }
gint GetCaretOffset(AtkText* text) {
  AccessibleNode* node = Node(text);
  return node ? node->CaretOffset() : 0;
}
gboolean SetCaretOffset(AtkText* text, gint offset) {
  AccessibleNode* node = Node(text);
  return node && node->SetCaretOffset(offset);
}
gunichar GetCharacterAtOffset(AtkText* text, gint offset) {
  const std::string s = TextOf(text);
  // An offset equal to the length is refused as well, since no character stands there; 0 is the
  // answer for none.
  if (offset < 0 || offset >= g_utf8_strlen(s.c_str(), -1)) return 0;
  return g_utf8_get_char(g_utf8_offset_to_pointer(s.c_str(), offset));
}
gint GetNSelections(AtkText* text) {
  AccessibleNode* node = Node(text);
  return node && node->TextSelection() ? 1 : 0;
}
// There is at most one selection, number 0. For another number, or with nothing selected, both
// offsets are set to 0 and the result is null.
gchar* GetSelection(AtkText* text, gint n, gint* start, gint* end) {
  AccessibleNode* node = Node(text);
  const auto sel = node && n == 0 ? node->TextSelection() : std::nullopt;
  *start = sel ? sel->first : 0;
  *end = sel ? sel->second : 0;
  return sel ? Substring(node->Text(), sel->first, sel->second) : nullptr;
}
// One line of text: a character is a character, every larger unit is the whole text.
gchar* GetStringAtOffset(AtkText* text, gint offset, AtkTextGranularity granularity, gint* start, gint* end) {
  const std::string s = TextOf(text);
  const auto length = static_cast<gint>(g_utf8_strlen(s.c_str(), -1));
  // In "abc", offset 1 gives 1 to 2, "b"; offset 5 is clamped to 3 and gives 3 to 3, an empty
  // string.
  if (granularity == ATK_TEXT_GRANULARITY_CHAR) {
    *start = std::clamp(offset, 0, length);
    *end = std::min(*start + 1, length);
  } else {
    *start = 0;
    *end = length;
  }
  return Substring(s, *start, *end);
}
// The older ATK call, answered by the newer one: a character boundary stays a character, and the
// others become a line, which here is the whole text.
gchar* GetTextAtOffset(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
  return GetStringAtOffset(text, offset,
                           boundary == ATK_TEXT_BOUNDARY_CHAR ? ATK_TEXT_GRANULARITY_CHAR : ATK_TEXT_GRANULARITY_LINE,
                           start, end);
}

void TextInit(gpointer iface, gpointer) {
  auto* t = static_cast<AtkTextIface*>(iface);
  t->get_text = GetText;
  t->get_character_count = GetCharacterCount;
  t->get_caret_offset = GetCaretOffset;
  t->set_caret_offset = SetCaretOffset;
  t->get_character_at_offset = GetCharacterAtOffset;
  t->get_n_selections = GetNSelections;
  t->get_selection = GetSelection;
  t->get_string_at_offset = GetStringAtOffset;
  t->get_text_at_offset = GetTextAtOffset;
}

// Rebuilds the whole text around the replaced range and hands it to the node, whose answer it
// returns. Equal offsets insert, and an empty `insert` deletes; a negative end reaches to the end
// of the text.
bool Replace(gpointer object, gint start, gint end, const char* insert) {
  AccessibleNode* node = Node(object);
  if (!node) return false;
  const std::string s = node->Text();
  const auto length = static_cast<gint>(g_utf8_strlen(s.c_str(), -1));
  start = std::clamp(start, 0, length);
  // The lower bound is the clamped start, so a reversed range becomes an empty one at start and
  // removes nothing.
  end = std::clamp(end < 0 ? length : end, start, length);
  const char* begin = s.c_str();
  // std::string cuts by bytes, so the character offsets are converted first. In "héllo", 2 to 3
  // becomes bytes 3 to 4, because é takes two; replacing it with "X" gives "héXlo".
  const auto from = static_cast<std::size_t>(g_utf8_offset_to_pointer(begin, start) - begin);
  const auto to = static_cast<std::size_t>(g_utf8_offset_to_pointer(begin, end) - begin);
  return node->SetTextContents(s.substr(0, from) + (insert ? insert : "") + s.substr(to));
}

void SetTextContents(AtkEditableText* text, const gchar* contents) {
  if (AccessibleNode* node = Node(text)) node->SetTextContents(contents ? contents : "");
}
// The length counts bytes, and a negative one means up to the terminating null. The position moves
// on by the characters inserted, and only if the node accepted the new text.
void InsertText(AtkEditableText* text, const gchar* string, gint length, gint* position) {
  if (!string || !position) return;
  const std::string inserted = length < 0 ? std::string(string) : std::string(string, static_cast<std::size_t>(length));
  // The offset arithmetic relies on valid UTF-8, so a length that cuts a character in half leaves
  // the text as it was.
  if (!g_utf8_validate(inserted.c_str(), static_cast<gssize>(inserted.size()), nullptr)) return;
  if (Replace(text, *position, *position, inserted.c_str()))
    *position += static_cast<gint>(g_utf8_strlen(inserted.c_str(), -1));
}
void DeleteText(AtkEditableText* text, gint start, gint end) { Replace(text, start, end, ""); }

void EditableTextInit(gpointer iface, gpointer) {
  auto* e = static_cast<AtkEditableTextIface*>(iface);
  e->set_text_contents = SetTextContents;
  e->insert_text = InsertText;
  e->delete_text = DeleteText;
}

// ---- AtkValue

void GetValueAndText(AtkValue* value, gdouble* current, gchar** text) {
  AccessibleNode* node = Node(value);
  if (current) *current = node ? node->Value() : 0;
  if (text) *text = nullptr;
}
// The caller owns the new range and frees it; the null argument means that the range has no
// description.
AtkRange* GetRange(AtkValue* value) {
  AccessibleNode* node = Node(value);
  return node ? atk_range_new(node->Minimum(), node->Maximum(), nullptr) : nullptr;
}
gdouble GetIncrement(AtkValue* value) {
  AccessibleNode* node = Node(value);
  return node ? node->Increment() : 0;
}
void SetValue(AtkValue* value, gdouble to) {
  if (AccessibleNode* node = Node(value)) node->SetValue(to);
}
// Initialises the GValue as well as filling it, so `out` must arrive without a type: g_value_init
// refuses one that is already in use.
void PutDouble(GValue* out, double v) {
  g_value_init(out, G_TYPE_DOUBLE);
  g_value_set_double(out, v);
}
void GetCurrentValue(AtkValue* value, GValue* out) {
  AccessibleNode* node = Node(value);
  PutDouble(out, node ? node->Value() : 0);
}
void GetMaximumValue(AtkValue* value, GValue* out) {
  AccessibleNode* node = Node(value);
  PutDouble(out, node ? node->Maximum() : 0);
}
void GetMinimumValue(AtkValue* value, GValue* out) {
  AccessibleNode* node = Node(value);
  PutDouble(out, node ? node->Minimum() : 0);
}
void GetMinimumIncrement(AtkValue* value, GValue* out) { PutDouble(out, GetIncrement(value)); }
// Takes doubles only; a GValue of another type is refused without reaching the node.
gboolean SetCurrentValue(AtkValue* value, const GValue* to) {
  AccessibleNode* node = Node(value);
  return node && G_VALUE_HOLDS_DOUBLE(to) && node->SetValue(g_value_get_double(to));
}

// Fills both of ATK's sets of value calls, the newer ones with gdouble and the older ones with
// GValue, from the same node, so that a client sees the same numbers through either.
void ValueInit(gpointer iface, gpointer) {
  auto* v = static_cast<AtkValueIface*>(iface);
  v->get_value_and_text = GetValueAndText;
  v->get_range = GetRange;
  v->get_increment = GetIncrement;
  v->set_value = SetValue;
  v->get_current_value = GetCurrentValue;
  v->get_maximum_value = GetMaximumValue;
  v->get_minimum_value = GetMinimumValue;
  v->get_minimum_increment = GetMinimumIncrement;
  v->set_current_value = SetCurrentValue;
}

// ---- AtkTable: one column; a cell's index is its row.

AtkObject* TableRefAt(AtkTable* table, gint row, gint column) {
  AccessibleNode* node = Node(table);
  return node && column == 0 ? RefOf(node->TableCell(row)) : nullptr;
}
// With one column, index and row are the same number; this and the two lookups below only check
// that it lies within the table, and give -1 otherwise.
gint TableIndexAt(AtkTable* table, gint row, gint column) {
  AccessibleNode* node = Node(table);
  return node && column == 0 && row >= 0 && row < node->TableRows() ? row : -1;
}
gint TableColumnAtIndex(AtkTable* table, gint index) {
  AccessibleNode* node = Node(table);
  return node && index >= 0 && index < node->TableRows() ? 0 : -1;
}
gint TableRowAtIndex(AtkTable* table, gint index) {
  AccessibleNode* node = Node(table);
  return node && index >= 0 && index < node->TableRows() ? index : -1;
}
// A table without rows reports no column either, which agrees with the lookups finding no cell in
// it.
gint TableColumns(AtkTable* table) {
  AccessibleNode* node = Node(table);
  return node && node->TableRows() > 0 ? 1 : 0;
}
gint TableRows(AtkTable* table) {
  AccessibleNode* node = Node(table);
  return node ? node->TableRows() : 0;
}
gint TableOneExtent(AtkTable*, gint, gint) { return 1; }
// Reports at most one row, that of the first selected child. The array is the caller's to free
// with g_free; it is null when the count is 0.
gint TableSelectedRows(AtkTable* table, gint** selected) {
  AccessibleNode* node = Node(table);
  AccessibleNode* child = node && node->SelectionCount() ? node->SelectedChild(0) : nullptr;
  const int row = child ? node->TableRowOf(child) : -1;
  if (selected) *selected = nullptr;
  if (row < 0) return 0;
  if (selected) {
    *selected = g_new(gint, 1);
    **selected = row;
  }
  return 1;
}
gboolean TableIsRowSelected(AtkTable* table, gint row) {
  AccessibleNode* node = Node(table);
  return node && node->IsChildSelected(row);
}
gboolean TableIsSelected(AtkTable* table, gint row, gint column) {
  return column == 0 && TableIsRowSelected(table, row);
}

void TableInit(gpointer iface, gpointer) {
  auto* t = static_cast<AtkTableIface*>(iface);
  t->ref_at = TableRefAt;
  t->get_index_at = TableIndexAt;
  t->get_column_at_index = TableColumnAtIndex;
  t->get_row_at_index = TableRowAtIndex;
  t->get_n_columns = TableColumns;
  t->get_n_rows = TableRows;
  t->get_column_extent_at = TableOneExtent;
  t->get_row_extent_at = TableOneExtent;
  t->get_selected_rows = TableSelectedRows;
  t->is_row_selected = TableIsRowSelected;
  t->is_selected = TableIsSelected;
}

// ---- AtkTableCell: a cell of one row and one column.

gint CellOneSpan(AtkTableCell*) { return 1; }
// An empty array rather than null, owned by the caller; the free function would release the cells
// if it held some.
GPtrArray* CellNoHeaders(AtkTableCell*) { return g_ptr_array_new_with_free_func(g_object_unref); }
// The cell does not know its row, so its table is asked for it. Outside a table, or when the table
// does not find it, row and column are both -1 and the result is false.
gboolean CellPosition(AtkTableCell* cell, gint* row, gint* column) {
  AccessibleNode* node = Node(cell);
  AccessibleNode* table = node ? node->CellTable() : nullptr;
  const int at = table ? table->TableRowOf(node) : -1;
  if (row) *row = at;
  if (column) *column = at < 0 ? -1 : 0;
  return at >= 0;
}
gboolean CellRowColumnSpan(AtkTableCell* cell, gint* row, gint* column, gint* rowSpan, gint* columnSpan) {
  // The position decides the spans as well: 1 by 1 for a cell that was found, 0 by 0 with position
  // -1 otherwise.
  const gboolean placed = CellPosition(cell, row, column);
  if (rowSpan) *rowSpan = placed ? 1 : 0;
  if (columnSpan) *columnSpan = placed ? 1 : 0;
  return placed;
}
AtkObject* CellTable(AtkTableCell* cell) {
  AccessibleNode* node = Node(cell);
  return node ? RefOf(node->CellTable()) : nullptr;
}

void TableCellInit(gpointer iface, gpointer) {
  auto* c = static_cast<AtkTableCellIface*>(iface);
  c->get_column_span = CellOneSpan;
  c->get_row_span = CellOneSpan;
  c->get_column_header_cells = CellNoHeaders;
  c->get_row_header_cells = CellNoHeaders;
  c->get_position = CellPosition;
  c->get_row_column_span = CellRowColumnSpan;
  c->get_table = CellTable;
}

// AtkWindow consists of signals and has no methods to fill in; the type needs the interface only
// to be recognised as a window.
void WindowInit(gpointer, gpointer) {}

// ---- types

GType BaseType() {
  static const GType type = g_type_register_static_simple(ATK_TYPE_OBJECT, "SxAccessible", sizeof(SxAccessibleClass),
                                                          BaseClassInit, sizeof(SxAccessible), nullptr, GTypeFlags{});
  return type;
}

// GObject ties interfaces to a type and not to an instance, so each mask gets its own subclass,
// registered at first use and kept in the map. The lookup has to come first, because a type name
// can be registered only once: mask 5 becomes "SxAccessible5".
GType TypeFor(unsigned interfaces) {
  static std::map<unsigned, GType> types;
  if (auto it = types.find(interfaces); it != types.end()) return it->second;
  const std::string name = "SxAccessible" + std::to_string(interfaces);
  const GType type = g_type_register_static_simple(BaseType(), name.c_str(), sizeof(SxAccessibleClass), nullptr,
                                                   sizeof(SxAccessible), nullptr, GTypeFlags{});
  struct Entry {
    unsigned bit;
    GType (*iface)();
    GInterfaceInitFunc init;
  };
  static const Entry kEntries[] = {
      {kComponent, atk_component_get_type, ComponentInit},
      {kAction, atk_action_get_type, ActionInit},
      {kSelection, atk_selection_get_type, SelectionInit},
      {kText, atk_text_get_type, TextInit},
      {kEditableText, atk_editable_text_get_type, EditableTextInit},
      {kValue, atk_value_get_type, ValueInit},
      {kWindow, atk_window_get_type, WindowInit},
      {kTable, atk_table_get_type, TableInit},
      {kTableCell, atk_table_cell_get_type, TableCellInit},
  };
  // The interfaces are added before the type is returned, and so before its first instance exists.
  for (const Entry& e : kEntries) {
    if (!(interfaces & e.bit)) continue;
    const GInterfaceInfo info{e.init, nullptr, nullptr};
    g_type_add_interface_static(type, e.iface(), &info);
  }
  types.emplace(interfaces, type);
  return type;
}

AtkObject* GetRoot() { return atkRoot; }
const gchar* ToolkitName() { return "sx"; }
const gchar* ToolkitVersion() { return "1.0"; }

}  // namespace

AtkObject* NewAtkObject(AccessibleNode& node, unsigned interfaces) {
  auto* object = static_cast<AtkObject*>(g_object_new(TypeFor(interfaces), nullptr));
  Self(object)->node = &node;
  return object;
}

// The type check comes before the cast, since a foreign ATK object has no node field to read.
AccessibleNode* NodeOf(AtkObject* object) {
  return object && G_TYPE_CHECK_INSTANCE_TYPE(object, BaseType()) ? Node(object) : nullptr;
}

// To be called before the node dies: others may hold references that keep the object alive longer,
// and its callbacks would then follow a dangling pointer.
void DetachAtkObject(AtkObject* object) {
  if (object && G_TYPE_CHECK_INSTANCE_TYPE(object, BaseType())) Self(object)->node = nullptr;
}

// A later call replaces only the root; the toolkit functions and key listeners are installed the
// first time.
void InstallAtkRoot(AtkObject* root) {
  atkRoot = root;
  static bool installed = false;
  if (installed) return;
  installed = true;
  // The class reference is kept for good, so the functions written into the class stay in place.
  auto* util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
  util->get_root = GetRoot;
  util->get_toolkit_name = ToolkitName;
  util->get_toolkit_version = ToolkitVersion;
  KeyListeners::Install(util);
}

}  // namespace platform::a11y
