#!/usr/bin/python3
# A screen reader's load on the program, through the accessibility bus as a real one reads it:
# it listens to the events a reader follows (focus, state, children, text, names), asks each
# event's source what it is, and walks the program's whole tree over and over, reading every
# node's name, role, states, text, value, actions, table size and place on screen. After each
# walk it writes how many walks it has done to the count file; it stops when the stop file
# appears or when the program that started it has gone.
#   atspi-reader.py APPLICATION-NAME COUNT-FILE STOP-FILE
import os
import sys
import time

import pyatspi
from gi.repository import GLib

name, count_file, stop_file = sys.argv[1:4]
walks = 0
parent = os.getppid()
MAX_CHILDREN = 300  # a list of 10,000 rows is read in part, as a reader does
MAX_DEPTH = 80


nodes = [0]


def read_node(acc):
    """Reads what a reader reads of a node; true when it is on screen."""
    nodes[0] += 1
    acc.name
    acc.description
    acc.getRoleName()
    showing = acc.getState().contains(pyatspi.STATE_SHOWING)
    for query in (lambda: acc.queryText().getText(0, -1),
                  lambda: acc.queryValue().currentValue,
                  lambda: [acc.queryAction().getName(i) for i in range(acc.queryAction().nActions)],
                  lambda: acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS),
                  lambda: (acc.queryTable().nRows, acc.queryTable().nColumns),
                  lambda: acc.queryTable().getAccessibleAt(0, 0),
                  lambda: acc.getIndexInParent(),
                  lambda: acc.parent,
                  lambda: acc.getRelationSet()):
        try:
            query()
        except Exception:
            pass
    return showing


def walk(acc, depth=0):
    if acc is None or depth > MAX_DEPTH:
        return
    try:
        # What is not on screen (the pages under the current one) is read but not entered, as a
        # reader reads the screen.
        if not read_node(acc) and depth > 1:
            return
        count = acc.childCount
    except Exception:
        return
    for i in range(min(count, MAX_CHILDREN)):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:
            continue
        walk(child, depth + 1)


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        try:
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        except Exception:
            pass
    return None


def on_event(event):
    try:
        read_node(event.source)
    except Exception:
        pass


def tick():
    global walks
    if os.path.exists(stop_file) or os.getppid() != parent:
        pyatspi.Registry.stop()
        return False
    app = find_app()
    if app is None:  # not registered yet, or between two windows
        return True
    started = time.monotonic()
    nodes[0] = 0
    walk(app)
    walks += 1
    if os.environ.get("TARVEL_ATSPI_TIMES"):
        print("walk %d: %d nodes in %.2f s" % (walks, nodes[0], time.monotonic() - started), file=sys.stderr)
    with open(count_file + ".new", "w") as f:
        f.write(str(walks))
    os.replace(count_file + ".new", count_file)
    return True


for kind in ("object:state-changed", "object:children-changed", "object:text-changed",
             "object:property-change", "object:active-descendant-changed", "object:selection-changed",
             "focus:", "window:activate", "window:create"):
    pyatspi.Registry.registerEventListener(on_event, kind)
GLib.timeout_add(20, tick)
pyatspi.Registry.start()
