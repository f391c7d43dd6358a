#!/usr/bin/env python3
"""Checks that every include in src/ points down the layers of src/layers.txt.

A file may include files of its own folder and of the folders on the lines above its own; folders
on one line may not include each other. The build enforces the same order for what it compiles
(each layer sees only its own folder and those it links); this check covers headers too, including
those that no file of their own layer compiles. Prints each include against the order and exits 1.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SRC = ROOT / "src"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def read_layers():
    """Each layer folder (flow/events, box, ...) with the number of its line, lowest first."""
    tiers = {}
    lines = (SRC / "layers.txt").read_text().splitlines()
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


def violations(tiers):
    found = []
    for file in sorted(SRC.rglob("*")):
        if file.suffix not in (".h", ".cpp") or not file.is_file():
            continue
        rel = file.relative_to(SRC).as_posix()
        own = layer_of(rel, tiers)
        if own is None:
            continue  # files at the top of src/ (the layer checks' program)
        for target in INCLUDE.findall(file.read_text(errors="replace")):
            if not (SRC / target).is_file():
                continue  # not one of ours
            other = layer_of(target, tiers)
            if other is None or other == own or tiers[other] < tiers[own]:
                continue
            where = "beside" if tiers[other] == tiers[own] else "above"
            found.append(f"src/{rel}: includes {target}, but {other}/ lies {where} {own}/ (src/layers.txt)")
    return found


def main():
    found = violations(read_layers())
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
