#pragma once
// The common controls: window class names, their styles, messages and notifications.

#include "platform/TreeModel.h"
#include "platform/WinTypes.h"

// The control classes register themselves on the first CreateWindowExW or GetClassInfoW
// that names them.

inline LPCWSTR const WC_BUTTONW = L"Button";
inline LPCWSTR const WC_EDITW = L"Edit";
inline LPCWSTR const WC_STATICW = L"Static";
inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;
inline LPCWSTR const WC_TREEVIEWW = L"SysTreeView32";
inline LPCWSTR const TOOLTIPS_CLASSW = L"tooltips_class32";

inline constexpr UINT NM_FIRST = 0;
inline constexpr UINT NM_CLICK = NM_FIRST - 2;
inline constexpr UINT NM_DBLCLK = NM_FIRST - 3;
inline constexpr UINT NM_RETURN = NM_FIRST - 4;
inline constexpr UINT NM_RCLICK = NM_FIRST - 5;
inline constexpr UINT NM_RDBLCLK = NM_FIRST - 6;
inline constexpr UINT NM_SETFOCUS = NM_FIRST - 7;
inline constexpr UINT NM_KILLFOCUS = NM_FIRST - 8;

// ---- Button -------------------------------------------------------------------------
inline constexpr DWORD BS_PUSHBUTTON = 0x00000000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x00000001;
inline constexpr DWORD BS_CHECKBOX = 0x00000002;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x00000003;
inline constexpr LRESULT BST_UNCHECKED = 0x0000;
inline constexpr LRESULT BST_CHECKED = 0x0001;
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_SETSTYLE = 0x00F4;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr LRESULT BST_PUSHED = 0x0004;
inline constexpr LRESULT BST_FOCUS = 0x0008;
inline constexpr LRESULT BST_HOT = 0x0200;
inline constexpr WORD BN_CLICKED = 0;  // WM_COMMAND to the parent: MAKEWPARAM(id, BN_CLICKED), lParam = button

// ---- Edit ---------------------------------------------------------------------------
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_REPLACESEL = 0x00C2;  // wParam: the change can be undone; lParam: the text
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr UINT EM_CANUNDO = 0x00C6;
inline constexpr UINT EM_UNDO = 0x00C7;
inline constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
inline constexpr WORD EN_CHANGE = 0x0300;

// ---- Tooltip ------------------------------------------------------------------------
// A tooltip here is a borderless top-level window that shows its window text.
// TTM_TRACKPOSITION places it (lParam = MAKELPARAM(screen x, screen y)), TTM_TRACKACTIVATE
// shows (wParam TRUE) or hides it; WM_SETTEXT sets the text; the font is WM_SETFONT's.
inline constexpr UINT TTM_ACTIVATE = WM_USER + 1;
inline constexpr UINT TTM_TRACKACTIVATE = WM_USER + 17;
inline constexpr UINT TTM_TRACKPOSITION = WM_USER + 18;
inline constexpr UINT TTM_POP = WM_USER + 28;

// ---- Tree view ----------------------------------------------------------------------
inline constexpr DWORD TVS_HASBUTTONS = 0x0001;
inline constexpr DWORD TVS_HASLINES = 0x0002;
inline constexpr DWORD TVS_LINESATROOT = 0x0004;
inline constexpr DWORD TVS_EDITLABELS = 0x0008;
inline constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
inline constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
inline constexpr DWORD TVS_RTLREADING = 0x0040;
inline constexpr DWORD TVS_NOTOOLTIPS = 0x0080;
inline constexpr DWORD TVS_CHECKBOXES = 0x0100;
inline constexpr DWORD TVS_TRACKSELECT = 0x0200;
inline constexpr DWORD TVS_SINGLEEXPAND = 0x0400;
inline constexpr DWORD TVS_INFOTIP = 0x0800;
inline constexpr DWORD TVS_FULLROWSELECT = 0x1000;
inline constexpr DWORD TVS_NOSCROLL = 0x2000;
inline constexpr DWORD TVS_NONEVENHEIGHT = 0x4000;
inline constexpr DWORD TVS_NOHSCROLL = 0x8000;

inline constexpr UINT TV_FIRST = 0x1100;
inline constexpr UINT TVM_EXPAND = TV_FIRST + 2;       // wParam TVE_*, lParam item; TRUE if changed
inline constexpr UINT TVM_GETITEMRECT = TV_FIRST + 4;  // wParam TRUE: label only; lParam RECT* holding the item in
inline constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;
inline constexpr UINT TVM_GETINDENT = TV_FIRST + 6;
inline constexpr UINT TVM_SETINDENT = TV_FIRST + 7;
inline constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10;  // wParam TVGN_*, lParam item
inline constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;   // wParam TVGN_CARET / TVGN_FIRSTVISIBLE, lParam item
inline constexpr UINT TVM_GETEDITCONTROL = TV_FIRST + 15;
inline constexpr UINT TVM_GETVISIBLECOUNT = TV_FIRST + 16;
inline constexpr UINT TVM_HITTEST = TV_FIRST + 17;  // lParam TVHITTESTINFO*
inline constexpr UINT TVM_ENSUREVISIBLE = TV_FIRST + 20;
inline constexpr UINT TVM_ENDEDITLABELNOW = TV_FIRST + 22;  // wParam TRUE: cancel
inline constexpr UINT TVM_GETTOOLTIPS = TV_FIRST + 25;
inline constexpr UINT TVM_SETITEMHEIGHT = TV_FIRST + 27;
inline constexpr UINT TVM_GETITEMHEIGHT = TV_FIRST + 28;
inline constexpr UINT TVM_EDITLABELW = TV_FIRST + 65;  // lParam item; returns the edit window
// Here the nodes live in the owner's model, not in the control (see TreeModel.h).
inline constexpr UINT TVM_SETMODEL = TV_FIRST + 0x70;      // lParam ITreeViewModel*, or null to detach
inline constexpr UINT TVM_MODELCHANGED = TV_FIRST + 0x71;  // wParam TVMC_*, lParam item
inline constexpr UINT TVM_GETMODEL = TV_FIRST + 0x72;      // the attached ITreeViewModel*, or null
// Rows: the items shown when scrolled through, top to bottom, every ancestor expanded.
inline constexpr UINT TVM_GETROWCOUNT = TV_FIRST + 0x73;
inline constexpr UINT TVM_GETROWITEM = TV_FIRST + 0x74;  // wParam row; the item there, or null
inline constexpr UINT TVM_GETITEMROW = TV_FIRST + 0x75;  // lParam item; its row, or -1
inline constexpr UINT TVM_GETITEMW = TV_FIRST + 62;      // lParam TVITEMW* with hItem and mask set

inline constexpr WPARAM TVE_COLLAPSE = 0x0001;
inline constexpr WPARAM TVE_EXPAND = 0x0002;
inline constexpr WPARAM TVE_TOGGLE = 0x0003;

inline constexpr WPARAM TVGN_ROOT = 0x0000;
inline constexpr WPARAM TVGN_NEXT = 0x0001;
inline constexpr WPARAM TVGN_PREVIOUS = 0x0002;
inline constexpr WPARAM TVGN_PARENT = 0x0003;
inline constexpr WPARAM TVGN_CHILD = 0x0004;
inline constexpr WPARAM TVGN_FIRSTVISIBLE = 0x0005;
inline constexpr WPARAM TVGN_NEXTVISIBLE = 0x0006;
inline constexpr WPARAM TVGN_PREVIOUSVISIBLE = 0x0007;
inline constexpr WPARAM TVGN_DROPHILITE = 0x0008;
inline constexpr WPARAM TVGN_CARET = 0x0009;
inline constexpr WPARAM TVGN_LASTVISIBLE = 0x000A;
// Ours: OR'ed into TVM_SELECTITEM's wParam, selects without TVN_SELCHANGING/TVN_SELCHANGED
// (an owner restoring its selection after re-creating the window).
inline constexpr WPARAM TVSI_NOTIFY_NONE = 0x8000;

inline constexpr UINT TVHT_NOWHERE = 0x0001;
inline constexpr UINT TVHT_ONITEMICON = 0x0002;
inline constexpr UINT TVHT_ONITEMLABEL = 0x0004;
inline constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | 0x0040;
inline constexpr UINT TVHT_ONITEMINDENT = 0x0008;
inline constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
inline constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
inline constexpr UINT TVHT_ABOVE = 0x0100;
inline constexpr UINT TVHT_BELOW = 0x0200;
inline constexpr UINT TVHT_TORIGHT = 0x0400;
inline constexpr UINT TVHT_TOLEFT = 0x0800;

inline constexpr UINT TVIF_TEXT = 0x0001;
inline constexpr UINT TVIF_STATE = 0x0008;
inline constexpr UINT TVIF_HANDLE = 0x0010;
inline constexpr UINT TVIF_CHILDREN = 0x0040;
inline constexpr UINT TVIS_SELECTED = 0x0002;
inline constexpr UINT TVIS_EXPANDED = 0x0020;

// TVM_GETITEMW: TVIF_TEXT copies the label into pszText (cchTextMax characters with the
// terminator), TVIF_STATE gives TVIS_SELECTED and TVIS_EXPANDED, TVIF_CHILDREN 1 when
// the item has children.
struct TVITEMW {
  UINT mask = 0;
  HTREEITEM hItem = nullptr;
  UINT state = 0;
  UINT stateMask = 0;
  LPWSTR pszText = nullptr;
  int cchTextMax = 0;
  int iImage = 0;
  int iSelectedImage = 0;
  int cChildren = 0;
  LPARAM lParam = 0;
};

struct TVHITTESTINFO {
  POINT pt;
  UINT flags = 0;
  HTREEITEM hItem = nullptr;
};

inline constexpr UINT TVN_FIRST = static_cast<UINT>(-400);
inline constexpr UINT TVN_KEYDOWN = TVN_FIRST - 12;
inline constexpr UINT TVN_GETINFOTIPW = TVN_FIRST - 14;
inline constexpr UINT TVN_SELCHANGINGW = TVN_FIRST - 50;
inline constexpr UINT TVN_SELCHANGEDW = TVN_FIRST - 51;
inline constexpr UINT TVN_ITEMEXPANDINGW = TVN_FIRST - 54;
inline constexpr UINT TVN_ITEMEXPANDEDW = TVN_FIRST - 55;
inline constexpr UINT TVN_BEGINLABELEDITW = TVN_FIRST - 59;
inline constexpr UINT TVN_ENDLABELEDITW = TVN_FIRST - 60;

inline constexpr UINT TVC_UNKNOWN = 0x0000;
inline constexpr UINT TVC_BYMOUSE = 0x0001;
inline constexpr UINT TVC_BYKEYBOARD = 0x0002;

// TVN_SELCHANGING (return TRUE to prevent), TVN_SELCHANGED, TVN_ITEMEXPANDING (return TRUE
// to prevent; action TVE_EXPAND or TVE_COLLAPSE), TVN_ITEMEXPANDED.
struct NMTREEVIEWW {
  NMHDR hdr;
  UINT action = 0;
  HTREEITEM itemOld = nullptr;
  HTREEITEM itemNew = nullptr;
  POINT ptDrag;
};

// TVN_BEGINLABELEDIT (return TRUE to refuse), TVN_ENDLABELEDIT (text null when cancelled;
// return TRUE to accept; the owner then changes its model's text itself).
struct NMTVDISPINFOW {
  NMHDR hdr;
  HTREEITEM item = nullptr;
  LPCWSTR text = nullptr;
};

struct NMTVKEYDOWN {
  NMHDR hdr;
  WORD wVKey = 0;
  UINT flags = 0;
};

// TVN_GETINFOTIP: the control fills `text` with the label unless the owner changes it.
struct NMTVGETINFOTIPW {
  NMHDR hdr;
  LPWSTR pszText = nullptr;
  int cchTextMax = 0;
  HTREEITEM hItem = nullptr;
};
