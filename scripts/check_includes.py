#!/usr/bin/env python3
"""Checks the layering of the sources through their #include lines.

    check_includes.py [ROOT]

ROOT is the top of a git work tree (the project's by default). Every tracked C or C++
file that a rule covers is read; each include is resolved to the tracked file whose path
ends with the written path, the including file's own folder first (includes are written
with bare names, found through the build's include folders, or with a folder:
"host/ini.h", "steps/StepRun.h"). An include that matches no tracked file is a system or
library header and is judged by its name alone.

The rules:
  (a) fwcore/runtime, fwcore/data, fwcore/control and fwcore/ui include no header of
      fwcore/host/ and never <thread>, <chrono>, <fstream>, <filesystem> or Qt headers;
  (b) sim/ includes no header of fwcore/ other than fwcore/include/fwcore.h and
      fwcore_params.h;
  (c) sim/headless and sim/scenario include no file of sim/qt/;
  (d) sim/scenario, sim/chart, sim/virtual and the panel logic in sim/ itself include no
      Qt header;
  (e) sim/scenario, sim/chart, sim/qtgui, sim/virtual, sim/play and sim/ itself include no
      header of sim/headless, and no folder of sim/ but sim/qt includes a header of sim/qt.

Prints each violation as FILE:LINE: rule and exits 1 when there is one. An include that
matches two or more tracked files and none in the including file's folder cannot be
judged: it is printed as FILE:LINE: ambiguous include, with the candidates, and the exit
status is 2, as it is when ROOT is no git work tree.
"""
import os
import re
import subprocess
import sys

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
FIRMWARE = ("fwcore/runtime/", "fwcore/data/", "fwcore/control/", "fwcore/ui/")
FIRMWARE_BANNED = {"thread", "chrono", "fstream", "filesystem"}
SIM_MAY_INCLUDE = {"fwcore/include/fwcore.h", "fwcore/include/fwcore_params.h"}
NO_QT = ("sim/scenario/", "sim/chart/", "sim/virtual/")
NO_HEADLESS = ("sim/scenario/", "sim/chart/", "sim/qtgui/", "sim/virtual/", "sim/play/")

RULE_A_HOST = "(a) a firmware file includes no header of fwcore/host/"
RULE_A_SYSTEM = "(a) a firmware file includes no <thread>, <chrono>, <fstream> or <filesystem>"
RULE_A_QT = "(a) a firmware file includes no Qt header"
RULE_B = "(b) sim/ includes no header of fwcore/ but fwcore.h and fwcore_params.h"
RULE_C = "(c) sim/headless and sim/scenario include no file of sim/qt/"
RULE_D = "(d) sim/scenario, sim/chart, sim/virtual and the panel logic include no Qt header"
RULE_E_HEADLESS = "(e) only sim/headless includes headers of sim/headless"
RULE_E_QT = "(e) no folder of sim/ but sim/qt includes headers of sim/qt"


class Ambiguous(Exception):
    """An include that two or more tracked files could satisfy."""


def is_qt(written):
    """True for a Qt header: <QWidget>, <QtCore/QTimer>, <QtWidgets>."""
    return re.match(r"Q[A-Za-z0-9_]*(/|$)", written) is not None


def folder_of(path):
    return path.rsplit("/", 1)[0] if "/" in path else ""


class Resolver:
    """Finds the tracked file an include names."""

    def __init__(self, tracked):
        self.tracked = set(tracked)
        self.by_name = {}
        for path in tracked:
            self.by_name.setdefault(path.rsplit("/", 1)[-1], []).append(path)

    def resolve(self, includer, written, quoted):
        """The tracked path of an include, or None for a header outside the tree."""
        if quoted:
            own = os.path.normpath(os.path.join(folder_of(includer), written))
            if own in self.tracked:
                return own
        written = os.path.normpath(written)
        if written.startswith("../"):
            return None
        name = written.rsplit("/", 1)[-1]
        candidates = self.by_name.get(name, [])
        matches = [p for p in candidates if p == written or p.endswith("/" + written)]
        if len(matches) > 1:
            raise Ambiguous(", ".join(sorted(matches)))
        return matches[0] if matches else None


def in_sim_root(path):
    return path.startswith("sim/") and path.count("/") == 1


def violations(path, written, target):
    """The rules that the include of written (resolved to target) in path breaks."""
    found = []
    system = target is None
    if path.startswith(FIRMWARE):
        if target is not None and target.startswith("fwcore/host/"):
            found.append(RULE_A_HOST)
        if system and written in FIRMWARE_BANNED:
            found.append(RULE_A_SYSTEM)
        if system and is_qt(written):
            found.append(RULE_A_QT)
    if not path.startswith("sim/"):
        return found
    if target is not None and target.startswith("fwcore/") and target not in SIM_MAY_INCLUDE:
        found.append(RULE_B)
    from_qt = target is not None and target.startswith("sim/qt/")
    if from_qt and path.startswith(("sim/headless/", "sim/scenario/")):
        found.append(RULE_C)
    if system and is_qt(written) and (path.startswith(NO_QT) or in_sim_root(path)):
        found.append(RULE_D)
    if target is not None and target.startswith("sim/headless/"):
        if path.startswith(NO_HEADLESS) or in_sim_root(path):
            found.append(RULE_E_HEADLESS)
    if from_qt and not path.startswith(("sim/qt/", "sim/headless/", "sim/scenario/")):
        found.append(RULE_E_QT)
    return found


def covered(path):
    return path.endswith(SOURCE_SUFFIXES) and path.startswith(FIRMWARE + ("sim/",))


def check(root):
    """The report lines and the exit status for the tree at root."""
    listing = subprocess.run(["git", "-C", root, "ls-files", "-z"], capture_output=True)
    if listing.returncode != 0:
        print(f"check_includes: {root} is not a git work tree", file=sys.stderr)
        sys.exit(2)
    tracked = [p for p in listing.stdout.decode().split("\0") if p]
    resolver = Resolver(tracked)
    report = []
    ambiguous = False
    for path in sorted(p for p in tracked if covered(p)):
        try:
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                lines = f.read().split("\n")
        except FileNotFoundError:
            continue  # deleted in the work tree, not yet in the index
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, written = match.groups()
            shown = f'"{written}"' if bracket == '"' else f"<{written}>"
            try:
                target = resolver.resolve(path, written, bracket == '"')
            except Ambiguous as candidates:
                report.append(f"{path}:{number}: ambiguous include {shown}: it may be any of "
                              f"{candidates}; write its folder too")
                ambiguous = True
                continue
            if target is not None and target != written:
                shown += f" ({target})"
            for rule in violations(path, written, target):
                report.append(f"{path}:{number}: {rule}: {shown}")
    return report, 2 if ambiguous else (1 if report else 0)


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    report, status = check(os.path.abspath(root))
    for line in report:
        print(line)
    if status:
        print(f"check_includes: {len(report)} problem(s)", file=sys.stderr)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
