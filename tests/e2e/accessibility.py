"""What a screen reader sees of the program, read through the AT-SPI client library only.

Usage: accessibility.py main WORK   (the program's window)
       accessibility.py raise WORK  (the helper whose button's handler raises)
       accessibility.py huge WORK   (the helper with a huge tree)
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

WORK = sys.argv[2]
EVENTS = []


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def pump():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait(condition, what, timeout=30):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        pump()
        try:
            result = condition()
        except Exception:  # an object may vanish while it is read
            result = None
        if result:
            return result
        time.sleep(0.05)
    fail("timed out waiting for %s (events: %r)" % (what, EVENTS[-12:]))


def on_event(event):
    try:
        name = event.source.name
    except Exception:
        name = None
    EVENTS.append((event.type, name, event.detail1))


def states(obj):
    obj.clear_cache()
    return set(obj.getState().getStates())


def find_frame(app_name, caption):
    def look():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == app_name:
                for w in app:
                    if w is not None and w.name == caption and w.getRole() in (pyatspi.ROLE_FRAME,):
                        return app, w
        return None
    return wait(look, "the frame %r of %s" % (caption, app_name), 60)


def children(obj, role):
    obj.clear_cache()
    return [c for c in obj if c is not None and c.getRole() == role]


def find(obj, role, name=None):
    for c in obj:
        if c is None:
            continue
        if c.getRole() == role and (name is None or c.name == name):
            return c
        if c.getRole() != pyatspi.ROLE_TREE:
            found = find(c, role, name)
            if found is not None:
                return found
    return None


def do(obj, action_name):
    action = obj.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == action_name:
            if not action.doAction(i):
                fail("%s refused %r" % (obj.name, action_name))
            return
    fail("%s has no action %r" % (obj.name, action_name))


def level(item):
    return int(dict(a.split(":", 1) for a in item.getAttributes())["level"])


def shot(path):
    subprocess.run(["import", "-window", "root", path], check=True)


def row_brightness(path, extents):
    x, y, w, h = extents
    crop = "%dx%d+%d+%d" % (w, h, x, y)
    out = subprocess.run(["convert", path, "-crop", crop, "+repage", "-colorspace", "Gray",
                          "-format", "%[fx:mean]", "info:"], check=True, capture_output=True, text=True)
    return float(out.stdout)


def extents(obj):
    e = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


def expected_rows():
    rows = []
    for i in range(1, 4):
        r = "%05d" % i
        rows.append((r, 1))
        for j in range(1, 4):
            c = "%s-%05d" % (r, j)
            rows.append((c, 2))
            if i == 3:
                rows.extend(("%s-%010d" % (c, k), 3) for k in range(1, 4))
    return rows


def main_window():
    app, frame = find_frame("sxdemo", "Form1")
    print("-- found the frame Form1 of the application sxdemo")
    wait(lambda: pyatspi.STATE_ACTIVE in states(frame), "Form1 active")
    tree = find(frame, pyatspi.ROLE_TREE)
    if tree is None:
        fail("no tree under Form1")
    if tree.querySelection() is None:
        fail("the tree has no Selection interface")
    items = children(tree, pyatspi.ROLE_TREE_ITEM)
    got = [(i.name, level(i)) for i in items]
    if got != expected_rows():
        fail("items in display order: %r" % got)
    print("-- 21 items in display order with their levels")
    first = items[0]
    if not {pyatspi.STATE_SELECTED, pyatspi.STATE_FOCUSED} <= states(first):
        fail("00001 is not selected and focused: %r" % states(first))
    if pyatspi.STATE_FOCUSED not in states(tree):
        fail("the tree is not focused")
    print("-- 00001 selected, the tree focused")

    # Button1, through its action: the scroll bars leave, then come back; the items stay.
    button = find(frame, pyatspi.ROLE_PUSH_BUTTON, "Button1")
    if button is None:
        fail("no push button Button1")
    bars = len(children(tree, pyatspi.ROLE_SCROLL_BAR))
    if bars == 0:
        fail("no scroll bars at start")
    for bar in children(tree, pyatspi.ROLE_SCROLL_BAR):
        value = bar.queryValue()
        if not value.minimumValue <= value.currentValue <= value.maximumValue:
            fail("scroll bar value out of its range")
    paths = [i.path for i in items]
    do(button, "click")
    wait(lambda: not children(tree, pyatspi.ROLE_SCROLL_BAR), "the scroll bars to leave")
    if [i.path for i in children(tree, pyatspi.ROLE_TREE_ITEM)] != paths:
        fail("the items changed when the scroll bars went")
    do(button, "click")
    wait(lambda: len(children(tree, pyatspi.ROLE_SCROLL_BAR)) == bars, "the scroll bars to come back")
    if [i.path for i in children(tree, pyatspi.ROLE_TREE_ITEM)] != paths:
        fail("the items changed when the scroll bars came back")
    if find(frame, pyatspi.ROLE_TREE).path != tree.path:
        fail("the tree became another object")
    print("-- Button1's action hides and shows the scroll bars; the tree and its items stay the same objects")

    # 00003 collapses and expands through its action.
    third = [i for i in items if i.name == "00003"][0]
    del EVENTS[:]
    do(third, "expand or collapse")
    wait(lambda: pyatspi.STATE_COLLAPSED in states(third) and pyatspi.STATE_EXPANDED not in states(third),
         "00003 collapsed")
    wait(lambda: len(children(tree, pyatspi.ROLE_TREE_ITEM)) == 9, "the 12 rows under 00003 to go")
    wait(lambda: ("object:state-changed:expanded", "00003", 0) in EVENTS, "the collapse event")
    wait(lambda: any(e[0] == "object:children-changed:remove" for e in EVENTS), "children-changed:remove")
    del EVENTS[:]
    do(third, "expand or collapse")
    wait(lambda: pyatspi.STATE_EXPANDED in states(third), "00003 expanded")
    wait(lambda: len(children(tree, pyatspi.ROLE_TREE_ITEM)) == 21, "the 12 rows under 00003 back")
    wait(lambda: ("object:state-changed:expanded", "00003", 1) in EVENTS, "the expand event")
    wait(lambda: any(e[0] == "object:children-changed:add" for e in EVENTS), "children-changed:add")
    print("-- 00003 collapsed and expanded through its action, with its states and events")

    # 00002-00001 selected through the Selection interface, on screen and in the states.
    items = children(tree, pyatspi.ROLE_TREE_ITEM)
    target = [i for i in items if i.name == "00002-00001"][0]
    index = items.index(target)
    shot(WORK + "/before-select.png")
    before = (row_brightness(WORK + "/before-select.png", extents(items[0])),
              row_brightness(WORK + "/before-select.png", extents(target)))
    del EVENTS[:]
    if not tree.querySelection().selectChild(index):
        fail("selectChild refused")
    wait(lambda: pyatspi.STATE_SELECTED in states(target), "00002-00001 selected")
    if pyatspi.STATE_SELECTED in states(items[0]):
        fail("00001 still selected")
    if not tree.querySelection().isChildSelected(index) or tree.querySelection().nSelectedChildren != 1:
        fail("the tree's selection does not show 00002-00001")
    wait(lambda: any(e[0] == "object:selection-changed" for e in EVENTS), "selection-changed")
    wait(lambda: ("object:state-changed:selected", "00002-00001", 1) in EVENTS, "the selected event")

    def moved():
        shot(WORK + "/after-select.png")
        after = (row_brightness(WORK + "/after-select.png", extents(items[0])),
                 row_brightness(WORK + "/after-select.png", extents(target)))
        return after[0] > before[0] + 0.02 and after[1] < before[1] - 0.02
    wait(moved, "the selection highlight to move on screen")
    print("-- 00002-00001 selected through the Selection interface: on screen and in the states")


def raising_handler():
    app, frame = find_frame("sxe2e_raise", "Raise")
    button = find(frame, pyatspi.ROLE_PUSH_BUTTON, "Fail")
    if button is None:
        fail("no push button Fail")
    do(button, "click")

    def alert():
        for w in app:
            if w is not None and w.getRole() == pyatspi.ROLE_ALERT:
                return w
        return None
    box = wait(alert, "the alert")
    labels = [c for c in box if c.getRole() == pyatspi.ROLE_LABEL]
    if not labels or labels[0].name != "The handler failed.":
        fail("alert text: %r" % [l.name for l in labels])
    if box.name != "sxe2e_raise":
        fail("alert caption: %r" % box.name)
    ok = find(box, pyatspi.ROLE_PUSH_BUTTON, "OK")
    if ok is None:
        fail("the alert has no OK button")
    wait(lambda: pyatspi.STATE_FOCUSED in states(ok), "OK focused")
    print("-- the alert reads %r with an OK button" % labels[0].name)
    do(ok, "click")
    wait(lambda: alert() is None, "the alert to close")
    wait(lambda: pyatspi.STATE_ACTIVE in states(frame), "the frame active again")
    print("-- OK through its action closes the alert; the program goes on")


def huge_tree():
    """A collection query of the showing objects over a tree of many thousand rows
    answers the rows on screen, and a second one the same."""
    app, frame = find_frame("sxe2e_huge_tree", "Huge tree")
    tree = wait(lambda: find(frame, pyatspi.ROLE_TREE), "the tree")
    if pyatspi.STATE_MANAGES_DESCENDANTS not in states(tree):
        fail("the huge tree does not manage its descendants")
    rows = tree.queryTable().nRows
    row = rows // 2 + 7  # a child of the block's root
    far = tree.queryTable().getAccessibleAt(row, 0)
    if far is None or far.name != "%05d-%05d" % (row // 1000 + 1, row % 1000):
        fail("row %d through the table: %r" % (row, far and far.name))
    answers = []
    for _ in range(2):
        collection = app.queryCollection()
        rule = collection.createMatchRule(pyatspi.StateSet(pyatspi.STATE_SHOWING).raw(), collection.MATCH_ALL,
                                          "", collection.MATCH_NONE, "", collection.MATCH_NONE, "",
                                          collection.MATCH_NONE, False)
        found = collection.getMatches(rule, collection.SORT_ORDER_CANONICAL, 0, True)
        answers.append([(o.getRole(), o.name) for o in found])
    items = [name for role, name in answers[0] if role == pyatspi.ROLE_TREE_ITEM]
    if answers[1] != answers[0]:
        fail("the second query answered otherwise: %r then %r" % (answers[0], answers[1]))
    if not 5 < len(items) < 40 or items[:2] != ["00001", "00001-00001"]:
        fail("showing items: %d of %d rows, %r" % (len(items), rows, items[:4]))
    if far.name in items:
        fail("a row far below the screen matched as showing")
    print("-- a collection query of the showing objects of %d rows answers %d items, twice" % (rows, len(items)))


pyatspi.Registry.registerEventListener(on_event, "object:state-changed", "object:children-changed",
                                       "object:selection-changed")
{"main": main_window, "raise": raising_handler, "huge": huge_tree}[sys.argv[1]]()
