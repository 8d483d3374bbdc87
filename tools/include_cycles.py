#!/usr/bin/env python3
"""List the circles of the include graph and fail on any that is not already known.

Usage (from the repository root, or with the tree's root as argument):

    tools/include_cycles.py [SOURCE_DIR] [--known FILE] [--all]

A unit is a header with its source of the same name in the same folder (PdfDoc.h with
PdfDoc.cpp); a source or header alone is a unit too.  An edge runs from a unit to every
unit its files name in `#include "..."`, resolved first beside the including file and
then by file name anywhere in the tree; system headers and generated files (ui_*.h)
are not project files and are left out.

Two kinds of circle are reported:
  * inside a room (a top-level folder), between its own units, written
        app/assessment_visit -> app/assessment_window -> app/assessment_visit
  * between rooms, where a room includes another, written
        app -> register -> app
The document and its page canvas (pdf/PdfDoc and pdf/PdfCanvas) may include each
other; that circle alone is allowed.

Circles already known are listed in tools/include_cycles.known, one a line as printed
here, so whoever removes one deletes its line.  The exit status is 1 when a circle not
in that list is found, and the list's stale lines are named so it can be kept short.
"""

import argparse
import os
import re
import sys
from collections import defaultdict

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
# Folders holding no code of the program's own: build trees and the version control.
SKIPPED_DIRS = {".git", "packaging", "scripts"}
ALLOWED_CIRCLES = {frozenset({"pdf/PdfDoc", "pdf/PdfCanvas"})}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def project_files(root):
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        if rel == ".":
            # Top-level build trees are whatever cmake was pointed at; they hold a CMakeCache.txt.
            dirs[:] = [d for d in dirs if d not in SKIPPED_DIRS and not d.startswith(".")
                       and not os.path.exists(os.path.join(root, d, "CMakeCache.txt"))]
        for name in files:
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.normpath(os.path.join(rel, name)).replace(os.sep, "/")


def unit_of(path):
    return os.path.splitext(path)[0]


def room_of(unit):
    return unit.split("/", 1)[0] if "/" in unit else "."


def include_graph(root):
    files = sorted(project_files(root))
    by_name = defaultdict(list)
    for path in files:
        by_name[os.path.basename(path)].append(path)
    known = set(files)
    edges = defaultdict(set)
    for path in files:
        unit = unit_of(path)
        edges[unit]  # every unit is a node, even one that includes nothing
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for name in INCLUDE.findall(text):
            beside = os.path.normpath(os.path.join(os.path.dirname(path), name)).replace(os.sep, "/")
            if beside in known:
                target = beside
            else:
                candidates = [c for c in by_name.get(os.path.basename(name), [])
                              if c.endswith(name)]
                if not candidates:
                    continue
                # A name found in several rooms: the one in the includer's room first.
                same_room = [c for c in candidates if room_of(c) == room_of(path)]
                target = (same_room or candidates)[0]
            if unit_of(target) != unit:
                edges[unit].add(unit_of(target))
    return edges


def elementary_circles(edges):
    """Every simple circle once, rotated to start at its smallest node (Johnson's idea,
    kept plain: the graphs here have a few hundred nodes)."""
    nodes = sorted(edges)
    order = {n: i for i, n in enumerate(nodes)}
    circles = []
    for start in nodes:
        # Only circles whose smallest node is `start`, so each is found once.
        allowed = lambda n: order[n] >= order[start]
        # Nodes that can reach `start` within the allowed set: others can never close a circle.
        back = defaultdict(set)
        for a, targets in edges.items():
            for b in targets:
                back[b].add(a)
        reach = {start}
        todo = [start]
        while todo:
            n = todo.pop()
            for p in back[n]:
                if p not in reach and allowed(p):
                    reach.add(p)
                    todo.append(p)
        path = [start]
        on_path = {start}
        stack = [iter(sorted(edges[start]))]
        while stack:
            nxt = next(stack[-1], None)
            if nxt is None:
                stack.pop()
                on_path.discard(path.pop())
                continue
            if nxt == start:
                circles.append(list(path))
            elif nxt in reach and nxt not in on_path:
                path.append(nxt)
                on_path.add(nxt)
                stack.append(iter(sorted(edges[nxt])))
    return circles


def circles_of(edges):
    found = []
    rooms = sorted({room_of(u) for u in edges})
    for room in rooms:
        inside = {u: {t for t in ts if room_of(t) == room}
                  for u, ts in edges.items() if room_of(u) == room}
        for circle in elementary_circles(inside):
            if frozenset(circle) in ALLOWED_CIRCLES:
                continue
            found.append(circle)
    between = defaultdict(set)
    for u, ts in edges.items():
        for t in ts:
            if room_of(u) != room_of(t):
                between[room_of(u)].add(room_of(t))
    for room in rooms:
        between[room]
    found.extend(elementary_circles(between))
    return [" -> ".join(c + [c[0]]) for c in found]


def read_known(path):
    if not os.path.exists(path):
        return set()
    with open(path, encoding="utf-8") as f:
        return {line.strip() for line in f if line.strip() and not line.startswith("#")}


def main():
    parser = argparse.ArgumentParser(description="Circles of the include graph.")
    parser.add_argument("root", nargs="?", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--known", help="the list of known circles (default tools/include_cycles.known)")
    parser.add_argument("--all", action="store_true", help="print every circle, known ones too")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    known_path = args.known or os.path.join(root, "tools", "include_cycles.known")

    circles = sorted(circles_of(include_graph(root)))
    known = read_known(known_path)
    new = [c for c in circles if c not in known]
    stale = sorted(known - set(circles))

    if args.all:
        for c in circles:
            print(c)
    for c in new:
        print(f"new circle: {c}")
    for c in stale:
        print(f"gone, remove its line from {os.path.relpath(known_path, root)}: {c}")
    print(f"{len(circles)} circles, {len(circles) - len(new)} of them known, {len(new)} new")
    return 1 if new else 0


if __name__ == "__main__":
    sys.exit(main())
