# conftest.py - fixtures of the binding's tests: the repository, vovsim, and a scenario
# written and run through vovsim to compare its judgement with the binding's.
import pathlib
import subprocess
import sys

import pytest

import fwcore
from fwcore.pytest_plugin import vovsim_program

ROOT = pathlib.Path(__file__).resolve().parents[2]
# The header of scenarios/01_power_up.yaml.
POWER_UP = dict(clock="2013-02-25 12:00", water=25.0, air=23.0)
POWER_UP_HEADER = 'config: fresh\nclock: {date: 2013-02-25, time: "12:00"}\nwater: 25.0\n' \
                  'air: 23.0\n'


@pytest.fixture
def device():
    with fwcore.Device(**POWER_UP) as d:
        yield d


@pytest.fixture
def vovsim(request, tmp_path):
    """run(header, steps): runs a scenario through vovsim; (exit status, its output)."""
    program = vovsim_program(request.config)
    if program is None:
        pytest.skip("vovsim is not built")

    def run(header, steps):
        path = tmp_path / "compare.yaml"
        path.write_text(header + "steps:\n" + "".join(f"  - {s}\n" for s in steps))
        done = subprocess.run([program, "run", str(path)], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr

    return run


def run_pytest(args, cwd):
    """pytest in a child process with the plugin of this source tree."""
    env = {"PYTHONPATH": str(ROOT / "python"), "PATH": "/usr/bin:/bin"}
    return subprocess.run([sys.executable, "-m", "pytest", "-p", "fwcore.pytest_plugin",
                           "-p", "no:cacheprovider", "--rootdir", str(cwd), *args],
                          cwd=cwd, capture_output=True, text=True, env=env)
