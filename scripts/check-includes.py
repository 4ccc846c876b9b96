#!/usr/bin/env python3
"""The floors of the add-on and of the emulator, checked from their #include "..." lines.

The add-on (Sources/AddOn):
- Palette/ is the ground floor: it includes no subsystem.
- Transfer/ knows only libcurl, its jobs and the palette's hand-overs, settings and limits.
- No circle of includes: neither between files (a header and its source count as one) nor between
  folders, so that every flow reads from the top (Main.cpp, ScriptBridge.cpp) down.

The emulator (Host/Emulator): every folder stands on one of the floors of EMULATOR_FLOORS and
includes only its own files and those of lower floors: an arrow that runs up or sideways, a circle
of folders, or a folder without a floor (place a new folder before it is used) is a breach.

Usage: check-includes.py addon [DIR]      (default: Sources/AddOn beside this script's folder)
       check-includes.py emulator [DIR]   (default: Host/Emulator)
Prints every breach and exits 1 when there is one.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
GROUND_FLOOR = "Palette"
TRANSFER = "Transfer"
TRANSFER_MAY_INCLUDE = {
    "Palette/PaletteHandOver.hpp",
    "Palette/ProgressHandOver.hpp",
    "Palette/Settings.hpp",
    "Palette/Limits.hpp",
}


def folder_of(path):
    # The files beside Main.cpp are the top floor, named "." here.
    return path.split("/")[0] if "/" in path else "."


def read_edges(root):
    """(including file, included file) pairs of the files under root, paths relative to root."""
    files = []
    for folder, _, names in os.walk(root):
        for name in names:
            if name.endswith((".cpp", ".hpp")):
                files.append(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    edges = []
    for path in sorted(files):
        with open(os.path.join(root, path), encoding="utf-8") as source:
            text = source.read()
        for included in INCLUDE.findall(text):
            # Beside the file first, then from the root, as the compiler looks; anything else is
            # a header of the host interface.
            beside = os.path.normpath(os.path.join(os.path.dirname(path), included)).replace(os.sep, "/")
            if beside in files:
                edges.append((path, beside))
            elif included in files:
                edges.append((path, included))
    return files, edges


def circles(nodes, edges):
    """The strongly connected groups of more than one node (Tarjan)."""
    graph = {node: set() for node in nodes}
    for source, target in edges:
        if source != target:
            graph[source].add(target)
    index, low, stack, on_stack, groups = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for next_node in sorted(graph[node]):
            if next_node not in index:
                visit(next_node)
                low[node] = min(low[node], low[next_node])
            elif next_node in on_stack:
                low[node] = min(low[node], index[next_node])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return groups


# The emulator's floors, lowest first. A file belongs to the longest folder named here that holds
# it; the files beside Emulator.hpp are the folder ".".
EMULATOR_FLOORS = [
    # text helpers, header only, that know no emulator type
    ["Text"],
    # libraries of their own that know no emulator type: drawings, IFC files, loopback servers
    ["Drawing", "Ifc", "Servers"],
    # the model: elements, projects and their files
    ["Project"],
    # the host's state, one part per concern
    ["State"],
    # the running host application: its parts, the call log, the event loop, the thread rule
    ["Application"],
    # on the host: the frameworks (their calls pass its entrance), the browser engines' interface and
    # the in-process page, the resource reader, the module loader
    ["Frameworks", "Browser", "Resources", "Loader"],
    # the dialog framework (its browser item takes an engine), the add-on interface's functions, the
    # Chromium engine
    ["DG", "Api", "Browser/Chromium"],
    # Emulator.hpp: every header that tests and the console use
    ["."],
    # the console program
    ["Console"],
]


def emulator_folder_of(path):
    folders = sorted((f for floor in EMULATOR_FLOORS for f in floor if f != "."), key=len, reverse=True)
    for folder in folders:
        if path.startswith(folder + "/"):
            return folder
    return path.split("/")[0] if "/" in path else "."


def addon_breaches(files, edges):
    breaches = []
    for source, target in edges:
        source_folder, target_folder = folder_of(source), folder_of(target)
        if source_folder == GROUND_FLOOR and target_folder != GROUND_FLOOR:
            breaches.append(f"{source} includes {target}: Palette/ includes no subsystem")
        if source_folder == TRANSFER and target_folder != TRANSFER and target not in TRANSFER_MAY_INCLUDE:
            breaches.append(f"{source} includes {target}: Transfer/ includes only the palette's hand-overs, settings and limits")
        if target_folder == ".":
            breaches.append(f"{source} includes {target}: the top floor is included by nothing")

    # A header and its source are one unit: Foo.hpp and Foo.cpp.
    unit = lambda path: os.path.splitext(path)[0]
    for group in circles({unit(f) for f in files}, [(unit(s), unit(t)) for s, t in edges]):
        breaches.append("circle of includes between files: " + " <-> ".join(group))
    for group in circles({folder_of(f) for f in files}, [(folder_of(s), folder_of(t)) for s, t in edges]):
        breaches.append("circle of includes between folders: " + " <-> ".join(group))
    return breaches


def emulator_breaches(files, edges):
    floor_of = {folder: level for level, floor in enumerate(EMULATOR_FLOORS) for folder in floor}
    breaches = []
    for folder in sorted({emulator_folder_of(f) for f in files} - set(floor_of)):
        breaches.append(f"{folder}/ has no floor: place it in EMULATOR_FLOORS")
    for source, target in edges:
        source_folder, target_folder = emulator_folder_of(source), emulator_folder_of(target)
        if source_folder == target_folder or source_folder not in floor_of or target_folder not in floor_of:
            continue
        if floor_of[target_folder] > floor_of[source_folder]:
            breaches.append(f"{source} includes {target}: the arrow runs up, from {source_folder} to {target_folder}")
        elif floor_of[target_folder] == floor_of[source_folder]:
            breaches.append(f"{source} includes {target}: {source_folder} and {target_folder} stand on one floor")
    for group in circles({emulator_folder_of(f) for f in files},
                         [(emulator_folder_of(s), emulator_folder_of(t)) for s, t in edges]):
        breaches.append("circle of includes between folders: " + " <-> ".join(group))
    return breaches


TREES = {
    "addon": (os.path.join("Sources", "AddOn"), addon_breaches),
    "emulator": (os.path.join("Host", "Emulator"), emulator_breaches),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    if len(sys.argv) < 2 or sys.argv[1] not in TREES or len(sys.argv) > 3:
        print(__doc__.strip().split("\n\n")[-1], file=sys.stderr)
        return 2
    default_root, check = TREES[sys.argv[1]]
    root = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", default_root)
    files, edges = read_edges(root)
    breaches = check(files, edges)

    for breach in breaches:
        print(breach)
    if breaches:
        return 1
    print(f"{len(files)} files, {len(edges)} includes: the floors hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
