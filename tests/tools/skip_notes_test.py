#!/usr/bin/env python3
"""A test skipped for a missing browser says why in ctest's own output.

The pieces, each as ctest runs it but in a folder of this test's own (a ctest inside the running
one would empty the notes of the outer run): the notes folder ctest hands the tests, the test
program run where no browser is on the PATH, which must skip and leave its reason there, and the
command ctest runs after the tests, which must print that reason.
  skip_notes_test.py CMAKE BUILD_DIR TEST_EXPORT
"""
import os
import pathlib
import re
import shlex
import subprocess
import sys
import tempfile

TEST = "ExportReadBackTest.HtmlThroughBrowser"


def custom_commands(cmake: str, build: pathlib.Path, work: pathlib.Path) -> dict:
    """The commands ctest runs before and after the tests, as its CTestCustom.cmake sets them."""
    script = work / "show.cmake"
    script.write_text(f'include("{build / "CTestCustom.cmake"}")\n'
                      'message("PRE=${CTEST_CUSTOM_PRE_TEST}")\n'
                      'message("POST=${CTEST_CUSTOM_POST_TEST}")\n')
    run = subprocess.run([cmake, "-P", str(script)], capture_output=True, text=True, check=True)
    found = dict(line.split("=", 1) for line in run.stderr.splitlines() if "=" in line)
    return {name: shlex.split(found.get(name, "")) for name in ("PRE", "POST")}


def notes_given_to_tests(build: pathlib.Path) -> str:
    """The notes folder in the environment ctest gives the test, as the test list sets it."""
    for listing in (build / "tests").glob("*_tests.cmake"):
        text = listing.read_text()
        for line in text.splitlines():
            if f"[=[{TEST}]=]" in line or f"[==[{TEST}]==]" in line:
                if "set_tests_properties" in line:
                    match = re.search(r"WT_SKIP_NOTES=([^ )\]]+)", line)
                    return match.group(1) if match else ""
    return ""


def main() -> int:
    cmake, build, program = sys.argv[1], pathlib.Path(sys.argv[2]), sys.argv[3]
    wrong = []
    with tempfile.TemporaryDirectory() as folder:
        work = pathlib.Path(folder)
        notes = work / "notes"
        (work / "bin").mkdir()

        given = notes_given_to_tests(build)
        if not given:
            wrong.append(f"ctest gives {TEST} no notes folder")
        commands = custom_commands(cmake, build, work)
        if commands["PRE"] != [cmake, "-E", "rm", "-rf", given]:
            wrong.append(f"before the tests ctest does not empty {given}: {commands['PRE']}")
        post = commands["POST"]
        if f"-DNOTES={given}" not in post:
            wrong.append(f"after the tests ctest does not print {given}: {post}")

        # No browser on the PATH: the test skips and notes why.
        env = dict(os.environ, PATH=str(work / "bin"), WT_SKIP_NOTES=str(notes))
        run = subprocess.run([program, f"--gtest_filter={TEST}"], env=env, capture_output=True,
                             text=True)
        if run.returncode != 0 or "[  SKIPPED ]" not in run.stdout:
            wrong.append(f"{TEST} did not skip:\n{run.stdout}{run.stderr}")
        expected = f"{TEST}: no browser installed (none of chromium, chromium-browser, " \
                   "google-chrome is on the PATH)"
        note = notes / f"{TEST}.txt"
        if not note.is_file() or note.read_text().strip() != expected:
            wrong.append(f"the note: {note.read_text() if note.is_file() else 'none'}")

        # What ctest prints after the tests.
        shown = subprocess.run([f"-DNOTES={notes}" if a == f"-DNOTES={given}" else a
                                for a in post], capture_output=True, text=True)
        if shown.returncode != 0 or f"\t  {expected}" not in shown.stdout.splitlines():
            wrong.append(f"printed after the tests:\n{shown.stdout}{shown.stderr}")
    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
