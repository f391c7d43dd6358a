#!/usr/bin/env python3
"""Checks that every include in src/ points down the layers of src/layers.txt, and that no headers
include each other round in a circle.

A file may include files of its own folder and of the folders on the lines above its own; folders
on one line may not include each other. The build enforces the same order for what it compiles
(each layer sees only its own folder and those it links); this check covers headers too, including
those that no file of their own layer compiles. Within a folder the order is the headers' own: a
circle of includes (a.h -> b.h -> a.h) compiles only thanks to #pragma once and leaves the two
unusable apart, so the piece both need belongs in a header of its own below them.

  check_layers.py [SRC]     the tree to check (default: the checkout's src/)

Prints each include against the order and each circle, and exits 1 on any.
"""
import pathlib
import re
import sys

SRC = pathlib.Path(__file__).resolve().parent.parent / "src"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def read_layers(src):
    """Each layer folder (flow/events, box, ...) with the number of its line, lowest first."""
    tiers = {}
    lines = (src / "layers.txt").read_text().splitlines()
    for line in (l.strip() for l in lines):
        if line and not line.startswith("#"):
            for folder in line.split():
                tiers[folder] = len(set(tiers.values()))
    return tiers


def layer_of(path, tiers):
    """The layer a path under src/ belongs to: its longest listed folder (flow/events before flow)."""
    best = None
    for folder in tiers:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def includes(src):
    """Each file under src/ (as src-relative paths) with the files of ours that it includes."""
    found = {}
    for file in sorted(src.rglob("*")):
        if file.suffix in (".h", ".cpp") and file.is_file():
            targets = INCLUDE.findall(file.read_text(errors="replace"))
            found[file.relative_to(src).as_posix()] = [t for t in targets if (src / t).is_file()]
    return found


def violations(graph, tiers):
    found = []
    for rel, targets in graph.items():
        own = layer_of(rel, tiers)
        if own is None:
            continue  # files at the top of src/ (the layer checks' program)
        for target in targets:
            other = layer_of(target, tiers)
            if other is None or other == own or tiers[other] < tiers[own]:
                continue
            where = "beside" if tiers[other] == tiers[own] else "above"
            found.append(f"src/{rel}: includes {target}, but {other}/ lies {where} {own}/ (src/layers.txt)")
    return found


def cycles(graph):
    """Every circle of includes, as the path round it: depth first over the files, one back edge each."""
    found = []
    done = set()
    for start in sorted(graph):
        if start in done:
            continue
        path = [start]
        stack = [iter(sorted(set(graph[start])))]
        while stack:
            target = next(stack[-1], None)
            if target is None:
                done.add(path.pop())
                stack.pop()
            elif target in path:
                circle = path[path.index(target):] + [target]
                found.append(" -> ".join("src/" + f for f in circle))
            elif target not in done:
                path.append(target)
                stack.append(iter(sorted(set(graph.get(target, [])))))
    return found


def main():
    src = pathlib.Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else SRC
    graph = includes(src)
    found = violations(graph, read_layers(src))
    found += [f"{circle}: the headers include each other" for circle in cycles(graph)]
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
