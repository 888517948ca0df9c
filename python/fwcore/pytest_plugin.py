"""A pytest plugin that collects the simulator's scenarios (*.yaml with a `steps:` list)
as test items and runs them through vovsim.

    pytest scenarios/                         every scenario of the folder
    pytest scenarios/ -k power_up             the scenarios whose name matches
    pytest scenarios/ --vovsim-report r.html  vovsim's HTML report of the run

The selected scenarios run in one vovsim process (one scenario per processor at once);
a failure is reported with the runner's own text, which starts with the scenario's file
and the failing step's line. vovsim is the --vovsim program, else $VOVSIM, else
build/bin/vovsim of the source tree this package sits in, else the one on PATH.
"""

import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import xml.etree.ElementTree as ET

import pytest

_STEPS = re.compile(r"^steps:", re.MULTILINE)
_RESULTS = pytest.StashKey()


def pytest_addoption(parser):
    group = parser.getgroup("vovsim", "scenarios of the aquarium controller's simulator")
    group.addoption("--vovsim-report", metavar="FILE.html", default=None,
                    help="write vovsim's HTML report of the scenarios run (its --report)")
    group.addoption("--vovsim", metavar="PROGRAM", default=None,
                    help="the vovsim program to run the scenarios with")


def pytest_collect_file(file_path, parent):
    if file_path.suffix != ".yaml":
        return None
    try:
        text = file_path.read_text(encoding="utf-8", errors="replace")
    except OSError:
        return None
    if not _STEPS.search(text):
        return None
    return ScenarioFile.from_parent(parent, path=file_path)


def vovsim_program(config):
    """The vovsim to run: --vovsim, $VOVSIM, the source tree's build, the one on PATH."""
    chosen = config.getoption("--vovsim") or os.environ.get("VOVSIM")
    if chosen:
        return chosen
    tree = pathlib.Path(__file__).resolve().parents[2] / "build" / "bin" / "vovsim"
    if tree.exists():
        return str(tree)
    return shutil.which("vovsim")


class ScenarioFile(pytest.File):
    def collect(self):
        yield ScenarioItem.from_parent(self, name=self.path.stem)


class ScenarioFailed(Exception):
    """The runner's report of a scenario that did not pass."""


class ScenarioItem(pytest.Item):
    def runtest(self):
        results = self.config.stash.get(_RESULTS, None)
        if results is None:
            results = Batch(self.config, [i for i in self.session.items
                                          if isinstance(i, ScenarioItem)]).run()
            self.config.stash[_RESULTS] = results
        passed, text = results.get(self.nodeid, (False, "vovsim did not report this scenario"))
        if not passed:
            raise ScenarioFailed(text)

    def repr_failure(self, excinfo, style=None):
        if isinstance(excinfo.value, ScenarioFailed):
            return str(excinfo.value)
        return super().repr_failure(excinfo, style)

    def reportinfo(self):
        return self.path, 0, f"scenario {self.name}"


class Batch:
    """One vovsim run of the selected scenarios, read back from its JUnit report."""

    def __init__(self, config, items):
        self.config = config
        self.items = items
        where = str(config.invocation_params.dir)
        # The paths as the runner will print them: relative to where pytest was started.
        self.given = {}
        for item in items:
            path = os.path.relpath(str(item.path), where)
            self.given[path if not path.startswith("..") else str(item.path)] = item

    def run(self):
        program = vovsim_program(self.config)
        if program is None:
            return {i.nodeid: (False, "vovsim is neither built nor installed (give --vovsim)")
                    for i in self.items}
        results = {}
        files = list(self.given)
        while files:
            unreadable, done = self._run_once(program, files, results)
            if done:
                break
            if not unreadable:
                break
            files = [f for f in files if f not in unreadable]
        for item in self.items:
            results.setdefault(item.nodeid, (False, "vovsim did not report this scenario"))
        return results

    def _run_once(self, program, files, results):
        """Runs `files`; the files vovsim could not read (their messages recorded), and
        whether the run went through."""
        with tempfile.TemporaryDirectory(prefix="fwcore-pytest-") as tmp:
            junit = os.path.join(tmp, "junit.xml")
            command = [program, "run", *files, "--junit", junit]
            report = self.config.getoption("--vovsim-report")
            if report:
                command += ["--report", report]
            run = subprocess.run(command, cwd=str(self.config.invocation_params.dir),
                                 capture_output=True, text=True, errors="replace")
            if os.path.exists(junit):
                self._read_junit(junit, run, results)
                return set(), True
        # Nothing ran: the scenarios that do not read say why, each line with its file.
        unreadable = set()
        for line in (run.stderr + run.stdout).splitlines():
            for f in files:
                if line.startswith(f + ":"):
                    unreadable.add(f)
                    nodeid = self.given[f].nodeid
                    old = results.get(nodeid, (False, ""))[1]
                    results[nodeid] = (False, (old + "\n" if old else "") + line)
        if not unreadable:
            text = (run.stderr + run.stdout).strip() or f"vovsim exited with {run.returncode}"
            for f in files:
                results[self.given[f].nodeid] = (False, text)
        return unreadable, False

    def _read_junit(self, junit, run, results):
        for case in ET.parse(junit).getroot().iter("testcase"):
            item = self.given.get(case.get("file", ""))
            if item is None:
                continue
            failure = case.find("failure")
            if failure is None:
                failure = case.find("error")
            if failure is None:
                results[item.nodeid] = (True, "")
            else:
                text = (failure.text or failure.get("message", "")).rstrip()
                results[item.nodeid] = (False, text)
