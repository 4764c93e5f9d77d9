# SPDX-License-Identifier: MIT
"""Prints what a screen reader finds of a running application through AT-SPI:
one line per accessible object, depth first, as ROLE|NAME|RELATIONS.

    atspi_tree.py APPLICATION_NAME SECONDS

Waits up to SECONDS for the application and for its first window to show.
"""
import sys
import time

import pyatspi


def find_application(name, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.name == name and application.childCount:
                return application
        time.sleep(0.2)
    return None


def relations(accessible):
    described = []
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(relation.getNTargets()):
                described.append("labelled by " + relation.getTarget(i).name)
    return ",".join(described)


def walk(accessible):
    yield accessible
    for child in accessible:
        if child is not None:
            yield from walk(child)


def main():
    name, seconds = sys.argv[1], float(sys.argv[2])
    application = find_application(name, seconds)
    if application is None:
        print(f"no application {name} through AT-SPI", file=sys.stderr)
        return 1
    for accessible in walk(application):
        print(f"{accessible.getRoleName()}|{accessible.name}|{relations(accessible)}")
    return 0


sys.exit(main())
