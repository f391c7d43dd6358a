#!/usr/bin/env python3
"""scripts/check_layers.py on a small tree: it names an include that points up and a circle of
headers, and lets through what the order allows (a layer's own files, the layers below)."""
import pathlib
import subprocess
import sys
import tempfile

CHECK = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check_layers.py"

FILES = {
    "layers.txt": "platform\nbox\nflow\n",
    "platform/engine.h": "",
    "platform/log.h": '#include "box/lid.h"\n',  # up
    "box/lid.h": '#include "box/hinge.h"\n#include "platform/engine.h"\n',
    "box/hinge.h": '#include "box/lid.h"\n',  # round: lid -> hinge -> lid
    "box/lid.cpp": '#include "box/lid.h"\n#include <vector>\n',
    "flow/day.h": '#include "box/lid.h"\n#include "platform/engine.h"\n',
    "flow/day.cpp": '#include "flow/day.h"\n#include "flow/day.h"\n',
}


def main():
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        for name, text in FILES.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        run = subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)
    expected = [
        "src/platform/log.h: includes box/lid.h, but box/ lies above platform/ (src/layers.txt)",
        "src/box/hinge.h -> src/box/lid.h -> src/box/hinge.h: the headers include each other",
    ]
    if run.returncode != 1 or run.stdout.splitlines() != expected:
        print(f"exit {run.returncode}, printed:\n{run.stdout}{run.stderr}expected exit 1 and:\n" + "\n".join(expected))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
