#!/usr/bin/env python3
"""The include check judges every spelling of a project include, and only those, and the rooms of
app/ as floors of their own.

Builds a small tree of project folders in a temporary folder, one file per spelling, and runs
tools/check-includes over it: each include against the layers must be named, each allowed one not.
"""
import pathlib
import subprocess
import sys
import tempfile

TOOL = pathlib.Path(__file__).resolve().parent.parent.parent / "tools" / "check-includes"

# (file, its line, whether the check must name it)
CASES = [
    ("model/Quoted.h", '#include "app/Frame.h"', True),
    ("model/Angled.h", "#include <app/Frame.h>", True),
    ("model/Relative.h", '#include "../app/Frame.h"', True),
    ("model/Spaced.h", '#  include   "../reports/Report.h"', True),
    ("reports/Down.h", '#include "../model/Day.h"', False),
    ("reports/DownAngled.h", "#include <model/Day.h>", False),
    ("app/Neighbour.h", '#include "Frame.h"', False),
    ("client/System.h", "#include <vector>", False),
    ("client/Library.h", "#include <gtest/gtest.h>", False),
    ("testserver/Client.h", '#include "client/Packet.h"', False),
    ("client/UpToServer.h", '#include "testserver/Server.h"', True),
    ("wtreport/Down.h", '#include "reports/Report.h"', False),
    ("wtreport/Server.h", '#include "testserver/Server.h"', False),
    ("wtreport/Beside.h", '#include "app/Frame.h"', True),
    ("app/Beside.h", '#include "wtreport/Runner.h"', True),
    ("reports/UpToRunner.h", '#include "../wtreport/Runner.h"', True),
    ("bench/Runner.h", "#include <wtreport/Runner.h>", False),
    # Inside app/: the frame's room above the parts, bin/ above it, common/ below them all.
    ("app/connect/UpToFrame.h", '#include "app/mainwindow/Frame.h"', True),
    ("app/connect/UpToFrameRelative.h", '#include "../mainwindow/Frame.h"', True),
    ("app/common/UpToPart.h", '#include "app/dialogs/Chooser.h"', True),
    ("app/common/UpToFrame.h", "#include <app/mainwindow/Frame.h>", True),
    ("app/mainwindow/UpToMain.h", '#include "app/bin/Main.h"', True),
    ("app/mainwindow/DownToPart.h", '#include "app/dialogs/Chooser.h"', False),
    ("app/connect/BesidePart.h", '#include "app/dialogs/Chooser.h"', False),
    ("app/dialogs/DownToGround.h", '#include "app/common/Ground.h"', False),
    ("app/bin/DownToFrame.h", '#include "app/mainwindow/Frame.h"', False),
    ("app/common/BesideGround.h", '#include "Ground.h"', False),
]
# Files the includes reach, so that a relative spelling resolves as the compiler would.
TARGETS = ["app/Frame.h", "reports/Report.h", "model/Day.h", "client/Packet.h",
           "testserver/Server.h", "wtreport/Runner.h", "app/mainwindow/Frame.h",
           "app/dialogs/Chooser.h", "app/common/Ground.h", "app/bin/Main.h"]


def main() -> int:
    with tempfile.TemporaryDirectory() as folder:
        top = pathlib.Path(folder)
        for name in TARGETS:
            (top / name).parent.mkdir(parents=True, exist_ok=True)
            (top / name).write_text("#pragma once\n")
        for name, line, _ in CASES:
            (top / name).parent.mkdir(parents=True, exist_ok=True)
            (top / name).write_text(f"#pragma once\n{line}\n")
        run = subprocess.run([sys.executable, str(TOOL), str(top)], capture_output=True, text=True)
        named = {line.split(":", 1)[0] for line in run.stdout.splitlines() if ":" in line}
        wrong = [f"{name}: {line!r} {'not named' if must else 'named'}"
                 for name, line, must in CASES if (name in named) != must]
        if run.returncode != (1 if any(must for *_, must in CASES) else 0):
            wrong.append(f"exit status {run.returncode}")
        for line in wrong:
            print(line)
        return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
