#!/usr/bin/python3
"""Reads the program's controls over AT-SPI, as a screen reader does.

atspi.py dump            one line per accessible object of the program, tab-separated:
                         role, name, description, value, minimum, maximum, actions,
                         the names of the objects that label it
atspi.py act NAME ACTION runs the action of the first object named NAME
"""
import sys

import pyatspi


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
    return 2


if __name__ == "__main__":
    sys.exit(main())
