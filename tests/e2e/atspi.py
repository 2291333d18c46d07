#!/usr/bin/python3
"""Reads the program's controls over AT-SPI, as a screen reader does.

atspi.py dump            one line per accessible object of the program, tab-separated:
                         role, name, description, value, minimum, maximum, actions,
                         the names of the objects that label it
atspi.py act NAME ACTION runs the action of the first object named NAME
atspi.py opens TITLE SECONDS COMMAND...
                         runs COMMAND while listening for windows of the program being
                         activated, and prints the role of the first one titled TITLE
                         (status 1 when none comes within SECONDS)
"""
import subprocess
import sys

import pyatspi
from gi.repository import GLib


def program():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "pQZ":
            return app
    return None


def objects(node):
    yield node
    for child in node:
        if child is not None:
            yield from objects(child)


def number(value):
    return str(int(value)) if float(value).is_integer() else str(value)


def describe(node):
    value = minimum = maximum = ""
    try:
        v = node.queryValue()
        value, minimum, maximum = (number(v.currentValue), number(v.minimumValue),
                                   number(v.maximumValue))
    except NotImplementedError:
        pass
    actions = ""
    try:
        a = node.queryAction()
        actions = ",".join(a.getName(i) for i in range(a.nActions))
    except NotImplementedError:
        pass
    labels = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            labels += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return "\t".join([node.getRoleName(), node.name, node.description, value, minimum,
                      maximum, actions, ",".join(labels)])


def main():
    app = program()
    if app is None:
        print("the program is not on the accessibility bus", file=sys.stderr)
        return 1
    if sys.argv[1] == "dump":
        for node in objects(app):
            print(describe(node))
        return 0
    if sys.argv[1] == "act":
        name, action = sys.argv[2], sys.argv[3]
        for node in objects(app):
            if node.name == name:
                a = node.queryAction()
                for i in range(a.nActions):
                    if a.getName(i) == action:
                        return 0 if a.doAction(i) else 1
        print(f"no action {action} of {name}", file=sys.stderr)
        return 1
    if sys.argv[1] == "opens":
        return opens(sys.argv[2], float(sys.argv[3]), sys.argv[4:])
    return 2


def opens(title, seconds, command):
    """What a screen reader hears of a window that opens: its activation and its role."""
    roles = []

    def activated(event):
        source = event.source
        if source is not None and source.name == title and not roles:
            roles.append(source.getRoleName())
            pyatspi.Registry.stop()

    def run_command():
        subprocess.run(command, check=True, timeout=seconds)
        return False

    def give_up():
        pyatspi.Registry.stop()
        return False

    pyatspi.Registry.registerEventListener(activated, "window:activate")
    # The listener is registered with the program before the command opens the window.
    GLib.timeout_add(200, run_command)
    GLib.timeout_add(int(seconds * 1000), give_up)
    pyatspi.Registry.start()
    if not roles:
        print(f"no window titled {title} was activated", file=sys.stderr)
        return 1
    print(roles[0])
    return 0


if __name__ == "__main__":
    sys.exit(main())
