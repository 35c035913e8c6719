#!/usr/bin/env python3
"""The game's layers run one way (docs/ARCHITECTURE.md). This check fails on:
  - an include that goes up a layer, or across to a folder of the same layer;
  - engine/ including src/ or app/;
  - src/ including a header of the engine's backends (SDL, GL, Bullet);
  - a link between the game's libraries that goes up a layer, or a cycle among them.

Usage: check_layers.py [SOURCE_DIR]. Prints every fault with file and line; exit 1 if any.
"""
import os
import re
import sys

# From the bottom. Folders of one layer may not include each other.
LAYERS = [
    ["stage", "skins", "narrative", "services"],
    ["player"],
    ["enemies/enemy"],
    ["enemies/kinds"],
    ["economy", "presentation"],
    ["game"],
    ["audio"],
    ["ui"],
    ["content"],
    ["runner"],
]
RANK = {folder: i for i, layer in enumerate(LAYERS) for folder in layer}
# The library each folder builds.
LIBRARY = {"enemies/enemy": "game_enemy", "enemies/kinds": "game_enemy_kinds"}
for folder in RANK:
    LIBRARY.setdefault(folder, "game_" + folder)
FOLDER_OF_LIBRARY = {lib: folder for folder, lib in LIBRARY.items()}

INCLUDE = re.compile(r'^\s*#\s*include\s+"((?:src|app)/[^"]+)"')
BACKEND = re.compile(r'^\s*#\s*include\s+[<"]((?:SDL|GL/|GLES|glad/|bt[A-Z]|bullet/|Bullet)[^>"]*)[>"]')


def folder_of(path):
    """The layer folder of a path under src/ ("src/enemies/enemy/x.h" -> "enemies/enemy")."""
    parts = path.split("/")
    if len(parts) < 3 or parts[0] != "src":
        return None
    two = "/".join(parts[1:3])
    if two in RANK:
        return two
    return parts[1] if parts[1] in RANK else None


def check_includes(root, faults):
    for top in ("src", "engine"):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                here = folder_of(rel)
                if top == "src" and here is None:
                    faults.append(f"{rel}: the folder is in no layer (add it to scripts/check_layers.py)")
                    continue
                with open(full, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        if top == "src" and (b := BACKEND.match(line)):
                            faults.append(f"{rel}:{number}: the game includes a backend header: {b.group(1)}")
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        where = f"{rel}:{number}"
                        if top == "engine":
                            faults.append(f"{where}: the engine includes the game: {target}")
                            continue
                        if target.startswith("app/"):
                            faults.append(f"{where}: includes the program: {target}")
                            continue
                        there = folder_of(target)
                        if there is None:
                            faults.append(f"{where}: includes {target}, which is in no layer")
                        elif there != here and RANK[there] >= RANK[here]:
                            way = "across its layer" if RANK[there] == RANK[here] else "up a layer"
                            faults.append(f"{where}: {here} includes {target} ({there}), {way}")




def check_links(root, faults):
    deps = {}
    where = {}
    for dirpath, _, files in os.walk(os.path.join(root, "src")):
        if "CMakeLists.txt" not in files:
            continue
        path = os.path.join(dirpath, "CMakeLists.txt")
        text = open(path, encoding="utf-8").read()
        # A call may span lines: join each call up to its closing parenthesis.
        for m in re.finditer(r"\b(?:dr_game_library|dr_library)\s*\(([^)]*)\)", text):
            words = m.group(1).split()
            name, rest = words[0], words[1:]
            libs = [w for w in rest if w.startswith("game_")]
            deps[name] = libs
            where[name] = os.path.relpath(path, root)
        for m in re.finditer(r"target_link_libraries\s*\(\s*(game_\w+)([^)]*)\)", text):
            deps.setdefault(m.group(1), []).extend(w for w in m.group(2).split() if w.startswith("game_"))
            where.setdefault(m.group(1), os.path.relpath(path, root))
    for lib, used in deps.items():
        here = FOLDER_OF_LIBRARY.get(lib)
        if here is None:
            faults.append(f"{where[lib]}: library {lib} is in no layer (add it to scripts/check_layers.py)")
            continue
        for dep in used:
            there = FOLDER_OF_LIBRARY.get(dep)
            if there is None:
                faults.append(f"{where[lib]}: {lib} links {dep}, which is in no layer")
            elif RANK[there] >= RANK[here]:
                faults.append(f"{where[lib]}: {lib} links {dep}, which is not below it")
    # A cycle would already break the order above; this names it if the table is ever loosened.
    state = {}

    def visit(lib, stack):
        state[lib] = 1
        for dep in deps.get(lib, []):
            if state.get(dep) == 1:
                cycle = stack[stack.index(dep):] + [dep] if dep in stack else [lib, dep]
                faults.append("link cycle: " + " -> ".join(cycle))
            elif dep not in state:
                visit(dep, stack + [dep])
        state[lib] = 2

    for lib in sorted(deps):
        if lib not in state:
            visit(lib, [lib])


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    faults = []
    check_includes(root, faults)
    check_links(root, faults)
    for f in faults:
        print(f)
    if faults:
        print(f"{len(faults)} layer fault(s); the layers are described in docs/ARCHITECTURE.md")
        return 1
    print("layers: every include and link goes down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
