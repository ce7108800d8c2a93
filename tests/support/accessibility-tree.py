#!/usr/bin/python3
# What a screen reader sees of the applications on the accessibility bus of the environment
# (AT_SPI_BUS_ADDRESS, or the session bus's org.a11y.Bus), through Debian's pyatspi:
#
#   accessibility-tree.py dump
#       prints the desktop as JSON: every application and its tree, each node with its name,
#       role, states, actions, text (for nodes that carry text and have no name), a button's box
#       in its window, and children
#   accessibility-tree.py act ROLE NAME ACTION
#       runs the action named ACTION (e.g. "click") of the first node, in any application, whose
#       role matches the regular expression ROLE in full, whose name is NAME and that has that
#       action; prints {"done": true} or {"done": false, "why": ...}
#   accessibility-tree.py focused
#       prints the node that has the keyboard focus ({"name", "role", "states", "actions"}), or
#       null when none has
#
# The exit status is 0 when the bus answered, whatever was found.
import json
import re
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
import pyatspi  # noqa: E402

# A tree deeper or larger than this is cut short, and said so in the node where it was cut.
MAX_DEPTH = 60
MAX_NODES = 20000
TEXT_CHARS = 200


def states_of(node):
    return sorted(pyatspi.stateToString(s) for s in node.getState().getStates())


def actions_of(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, min(text.characterCount, TEXT_CHARS))


# A button's place in its window, [x, y, width, height] in the window's own pixels; None where
# the toolkit gives none.
def box_of(node):
    try:
        extents = node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    except (NotImplementedError, Exception):
        return None
    return [extents.x, extents.y, extents.width, extents.height]


def describe(node, depth, budget):
    budget[0] -= 1
    entry = {
        "name": node.name or "",
        "role": node.getRoleName(),
        "states": states_of(node),
        "actions": actions_of(node),
    }
    if not entry["name"]:
        text = text_of(node)
        if text:
            entry["text"] = text
    if entry["role"].endswith("button"):
        box = box_of(node)
        if box:
            entry["box"] = box
    children = []
    if depth >= MAX_DEPTH or budget[0] <= 0:
        entry["cut"] = True
    else:
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                children.append(describe(child, depth + 1, budget))
    entry["children"] = children
    return entry


def applications():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None:
            yield app


def dump():
    budget = [MAX_NODES]
    apps = []
    for app in applications():
        entry = describe(app, 0, budget)
        entry["pid"] = app.get_process_id()
        apps.append(entry)
    return {"applications": apps}


def find(node, role, name, action_name, depth=0):
    if re.fullmatch(role, node.getRoleName()) and (node.name or "") == name and action_name in actions_of(node):
        return node
    if depth >= MAX_DEPTH:
        return None
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        found = child is not None and find(child, role, name, action_name, depth + 1)
        if found:
            return found
    return None


def focused_in(node, depth=0):
    if node.getState().contains(pyatspi.STATE_FOCUSED):
        return node
    if depth >= MAX_DEPTH:
        return None
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        found = child is not None and focused_in(child, depth + 1)
        if found:
            return found
    return None


def focused():
    for app in applications():
        node = focused_in(app)
        if node:
            return {
                "name": node.name or "",
                "role": node.getRoleName(),
                "states": states_of(node),
                "actions": actions_of(node),
            }
    return None


def act(role, name, action_name):
    for app in applications():
        node = find(app, role, name, action_name)
        if node is not None:
            actions = actions_of(node)
            return {"done": bool(node.queryAction().doAction(actions.index(action_name)))}
    return {"done": False, "why": f"no {role} named {name!r} with the action {action_name!r}"}


def main(argv):
    # Calls into an application that hangs give up after a few seconds rather than 25.
    Atspi.set_timeout(3000, 10000)
    if argv[1:2] == ["dump"]:
        result = dump()
    elif argv[1:2] == ["focused"]:
        result = focused()
    elif len(argv) == 5 and argv[1] == "act":
        result = act(argv[2], argv[3], argv[4])
    else:
        sys.stderr.write("usage: accessibility-tree.py dump | focused | act ROLE NAME ACTION\n")
        return 2
    json.dump(result, sys.stdout)
    sys.stdout.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
