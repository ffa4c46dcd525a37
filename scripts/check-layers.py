#!/usr/bin/env python3
"""check-layers.py [ROOT]: fails when an include or a link runs against the layering.

The layers (ALLOWED below is the exact rule; a folder uses only folders under it):

    app -> ui -> services -> cardgame | backend -> player -> core -> runtime
    backend -> backend/client -> server;  platform -> runtime
    cardgame/rules (the pure rules model) stands below player, cardgame, backend and server, and of
    everything else uses only core/GameEnums.h (FILES below); server uses nothing but it

Reads the `#include "folder/..."` lines of every source file under the source folders and the
target_link_libraries lines of their CMakeLists.txt. Reports each include or link a folder may
not use, and every cycle of includes between files of different folders. Exit code 0 when clean,
1 otherwise. ROOT defaults to the repository this script lives in.
"""
import os
import re
import sys

# Folder -> folders its files may include (besides its own). Keep in step with README's layout.
ALLOWED = {
    "runtime": set(),
    "platform": {"runtime"},
    "core": {"runtime"},
    "player": {"cardgame/rules", "core", "runtime"},
    "cardgame/rules": set(),
    "cardgame": {"cardgame/rules", "core", "runtime"},
    "backend/client": {"server", "cardgame/rules", "runtime"},
    "backend": {"backend/client", "cardgame/rules", "player", "core", "runtime"},
    "server": {"cardgame/rules"},
    "services": {"cardgame", "cardgame/rules", "backend", "player", "core", "runtime"},
    "ui": {"services", "cardgame", "cardgame/rules", "backend", "player", "core", "runtime"},
    "app": {"ui", "services", "cardgame", "cardgame/rules", "backend", "backend/client", "player", "core",
            "platform", "runtime"},
}
# Single files a folder may include from a folder it may not otherwise use: the rules model
# takes the board-size enumeration, which stands alone on the standard library.
FILES = {
    "cardgame/rules": {"core/GameEnums.h"},
}
# Library targets named in CMake -> the folder they are built from.
LIBRARIES = {name: name for name in ALLOWED if "/" not in name}
LIBRARIES["backend_client"] = "backend/client"
LIBRARIES["memory_rules"] = "cardgame/rules"

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
LINK = re.compile(r"target_link_libraries\s*\(\s*([A-Za-z0-9_:-]+)([^)]*)\)", re.S)


def folder_of(path):
    """The layer folder of a root-relative path, or None when it is in none."""
    parts = path.split("/")
    if len(parts) >= 3 and parts[0] == "backend" and parts[1] == "client":
        return "backend/client"
    if len(parts) >= 3 and parts[0] == "cardgame" and parts[1] == "rules":
        return "cardgame/rules"
    if len(parts) >= 2 and parts[0] in ALLOWED:
        return parts[0]
    return None


def source_files(root):
    for top in sorted({f.split("/")[0] for f in ALLOWED}):
        base = os.path.join(root, top)
        for dirpath, _, names in os.walk(base):
            for name in sorted(names):
                full = os.path.join(dirpath, name)
                yield os.path.relpath(full, root).replace(os.sep, "/")


def check(root):
    problems = []
    edges = {}  # file -> files it includes across folders (resolved, existing)
    for rel in source_files(root):
        src = folder_of(rel)
        full = os.path.join(root, rel)
        if rel.endswith(SOURCE_SUFFIXES):
            with open(full, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m or "/" not in m.group(1):
                        continue  # a file of its own folder, or a system header
                    target = m.group(1)
                    dst = folder_of(target)
                    if dst == src:
                        pass
                    elif target in FILES.get(src, ()):
                        pass
                    elif dst is None or dst not in ALLOWED[src]:
                        problems.append(f"{rel}:{number}: {src}/ may not include {target}")
                    if os.path.isfile(os.path.join(root, target)):
                        edges.setdefault(rel, set()).add(target)
        elif os.path.basename(rel) == "CMakeLists.txt":
            with open(full, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for m in LINK.finditer(text):
                lib = LIBRARIES.get(m.group(1))
                if lib is None:
                    continue
                for dep in m.group(2).split():
                    dep_folder = LIBRARIES.get(dep)
                    if dep_folder and dep_folder != lib and dep_folder not in ALLOWED[lib]:
                        problems.append(f"{rel}: library {m.group(1)} may not link {dep}")
    problems += cycles(edges)
    return problems


def cycles(edges):
    """Strongly connected sets of files that span more than one folder (Tarjan, iterative)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len({folder_of(g) for g in group}) > 1:
                    found.append("include cycle across folders: " + " -> ".join(sorted(group)))
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"check-layers: {len(problems)} problem(s)")
        return 1
    print("check-layers: clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())
