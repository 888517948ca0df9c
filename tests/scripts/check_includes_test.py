#!/usr/bin/env python3
"""Plants include violations in a scratch copy of the sources and checks that
scripts/check_includes.py reports each one at its file and line, and nothing where the
layering is kept.

    check_includes_test.py [SOURCE_DIR]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

# The source folder comes first on the command line, before unittest's own options.
if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
    SOURCE_DIR = os.path.abspath(sys.argv.pop(1))
else:
    SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(SOURCE_DIR, "scripts", "check_includes.py")
SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp")

# A planted file includes its header on line 2, after its purpose comment.
LINE = 2


def unique_header(tree, folder):
    """The file name of a header directly in folder of the copy that no other folder has."""
    names = {}
    for parent, _, files in os.walk(tree):
        for name in files:
            names.setdefault(name, []).append(parent)
    own = sorted(n for n in os.listdir(os.path.join(tree, folder)) if n.endswith(".h"))
    return next(n for n in own if len(names[n]) == 1)


# Each row: a name, the file planted and what its line 2 includes ({qt} and {headless}
# stand for the bare name of a header of sim/qt and of sim/headless), and the rule letter
# the report must give for that line.
VIOLATIONS = [
    ("firmware includes a host header by folder", "fwcore/control/planted.cpp",
     '"host/ini.h"', "(a)"),
    ("firmware includes a host header by a relative path", "fwcore/runtime/planted.cpp",
     '"../host/testing.h"', "(a)"),
    ("firmware header includes a host header by bare name", "fwcore/ui/planted.h",
     '"host_state.h"', "(a)"),
    ("firmware includes <thread>", "fwcore/data/planted.cpp", "<thread>", "(a)"),
    ("firmware includes <filesystem>", "fwcore/runtime/planted.h", "<filesystem>", "(a)"),
    ("firmware includes a Qt header", "fwcore/control/planted.h", "<QString>", "(a)"),
    ("sim includes a firmware internal header", "sim/virtual/planted.cpp", '"data/data.h"',
     "(b)"),
    ("sim includes the host back door", "sim/planted.cpp", '"host/testing.h"', "(b)"),
    ("the runner includes the window", "sim/headless/planted.cpp", '"{qt}"', "(c)"),
    ("the scenario engine includes the window", "sim/scenario/steps/planted.cpp",
     '"{qt}"', "(c)"),
    ("the charts include Qt", "sim/chart/planted.h", "<QtCore/QTimer>", "(d)"),
    ("the panel logic includes Qt", "sim/planted.h", "<QWidget>", "(d)"),
    ("the virtual host includes Qt", "sim/virtual/planted.h", "<QObject>", "(d)"),
    ("the QtGui drawing includes the runner", "sim/qtgui/planted.cpp", '"{headless}"', "(e)"),
    ("the panel logic includes the runner", "sim/planted.cpp", '"{headless}"', "(e)"),
    ("the recorder includes the window", "sim/play/planted.cpp", '"{qt}"', "(e)"),
]

# Includes that keep the layering: no report may name the planted file.
ALLOWED = [
    ("sim includes the public header", "sim/headless/planted.cpp", '"fwcore.h"'),
    ("sim includes the parameter list", "sim/scenario/planted.cpp", '"fwcore_params.h"'),
    ("the window includes Qt and its own headers", "sim/qt/planted.cpp", '<QWidget>'),
    ("the QtGui drawing includes Qt", "sim/qtgui/planted.cpp", "<QPainter>"),
    ("the runner includes its own headers", "sim/headless/planted.h", '"{headless}"'),
    ("firmware includes the machine's services", "fwcore/runtime/planted.cpp",
     '"runtime/hal.h"'),
    ("firmware includes its reset hooks", "fwcore/ui/planted.cpp", '"runtime/fw_testing.h"'),
    ("the host includes its own headers", "fwcore/host/planted.cpp", '"host/host_state.h"'),
    ("a test includes the back door", "tests/planted_test.cpp", '"host/testing.h"'),
]


class CheckIncludesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="check-includes-")
        cls.pristine = os.path.join(cls.scratch, "pristine")
        listing = subprocess.run(["git", "-C", SOURCE_DIR, "ls-files", "-z"], capture_output=True)
        if listing.returncode != 0:
            raise unittest.SkipTest(f"{SOURCE_DIR} is not a git work tree")
        tracked = listing.stdout.decode().split("\0")
        for path in tracked:
            if path.endswith(SUFFIXES) and os.path.isfile(os.path.join(SOURCE_DIR, path)):
                target = os.path.join(cls.pristine, path)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                shutil.copyfile(os.path.join(SOURCE_DIR, path), target)
        cls.names = {"qt": unique_header(cls.pristine, "sim/qt"),
                     "headless": unique_header(cls.pristine, "sim/headless")}
        cls.count = 0

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def run_on(self, planted):
        """Exit status and report lines of the script on a copy with the planted files
        ({path: include}) added and tracked."""
        CheckIncludesTest.count += 1
        tree = os.path.join(self.scratch, f"tree{self.count}")
        shutil.copytree(self.pristine, tree)
        for path, include in planted.items():
            os.makedirs(os.path.join(tree, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(tree, path), "w", encoding="utf-8") as f:
                f.write(f"// planted.cpp - a file of the test\n#include {include}\n")
        subprocess.run(["git", "init", "-q", tree], check=True)
        subprocess.run(["git", "-C", tree, "add", "-A"], check=True)
        result = subprocess.run([sys.executable, SCRIPT, tree], capture_output=True, text=True)
        shutil.rmtree(tree)
        return result.returncode, result.stdout.splitlines()

    def test_each_planted_violation_is_reported_at_its_line(self):
        for name, path, include, rule in VIOLATIONS:
            with self.subTest(name):
                status, report = self.run_on({path: include.format(**self.names)})
                self.assertEqual(status, 1, report)
                mine = [line for line in report if line.startswith(path + ":")]
                self.assertEqual(len(mine), 1, report)
                self.assertTrue(mine[0].startswith(f"{path}:{LINE}: {rule} "), mine[0])

    def test_includes_that_keep_the_layering_are_not_reported(self):
        for name, path, include in ALLOWED:
            with self.subTest(name):
                _, report = self.run_on({path: include.format(**self.names)})
                self.assertEqual([line for line in report if path in line], [])

    def test_a_header_in_the_includers_folder_wins_over_one_elsewhere(self):
        # Without the preference, "Twin.h" would name the header of the window.
        status, report = self.run_on({"sim/headless/Twin.h": '"fwcore.h"',
                                      "sim/qt/Twin.h": "<QWidget>",
                                      "sim/headless/planted.cpp": '"Twin.h"'})
        self.assertEqual([line for line in report if "planted" in line or "Twin" in line], [])
        self.assertNotEqual(status, 2, report)

    def test_an_ambiguous_bare_name_fails_with_its_candidates(self):
        status, report = self.run_on({"sim/qt/Twin.h": "<QWidget>",
                                      "sim/qtgui/Twin.h": "<QPainter>",
                                      "sim/headless/planted.cpp": '"Twin.h"'})
        self.assertEqual(status, 2, report)
        self.assertIn(f"sim/headless/planted.cpp:{LINE}: ambiguous include \"Twin.h\": it may "
                      "be any of sim/qt/Twin.h, sim/qtgui/Twin.h; write its folder too", report)


if __name__ == "__main__":
    unittest.main()
