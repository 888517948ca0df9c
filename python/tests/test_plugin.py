# test_plugin.py - the pytest plugin: the project's scenarios as test items, a failure
# with the runner's text, file and line, -k, and vovsim's report passed through.
import re
import shutil

import pytest

from conftest import ROOT, run_pytest

SCENARIOS = ROOT / "scenarios"


@pytest.fixture
def folder(tmp_path, vovsim):
    """A folder with two of the project's scenarios (and the pictures they compare)."""
    for name in ("01_power_up.yaml", "04_set_clock.yaml"):
        shutil.copy(SCENARIOS / name, tmp_path / name)
    shutil.copytree(SCENARIOS / "faces", tmp_path / "faces")
    return tmp_path


def test_the_projects_scenarios_are_collected_and_pass(vovsim):
    scenarios = [p for p in SCENARIOS.glob("*.yaml") if "\nsteps:" in p.read_text()]
    done = run_pytest(["scenarios/", "-q"], ROOT)
    assert done.returncode == 0, done.stdout + done.stderr
    assert f"{len(scenarios)} passed" in done.stdout


def test_a_wrong_expectation_fails_with_the_file_and_line(folder):
    good = (folder / "01_power_up.yaml").read_text()
    assert 'text: "E 13"' in good
    bad = good.replace('text: "E 13"', 'text: "E 14"')
    line = bad[:bad.index('"E 14"')].count("\n") + 1
    (folder / "01_power_up.yaml").write_text(bad)
    done = run_pytest(["-q"], folder)
    assert done.returncode == 1, done.stdout + done.stderr
    assert f"01_power_up.yaml:{line}: wait-display: {{text: \"E 14\"" in done.stdout
    assert re.search(r'expected "E 14" within 0:00:15\.000, seen "', done.stdout)
    assert "1 failed, 1 passed" in done.stdout


def test_k_selects_by_name_and_the_report_passes_through(folder):
    report = folder / "run.html"
    done = run_pytest(["-q", "-k", "set_clock", "--vovsim-report", str(report)], folder)
    assert done.returncode == 0, done.stdout + done.stderr
    assert "1 passed, 1 deselected" in done.stdout
    assert "<html" in report.read_text().lower()


def test_a_scenario_that_does_not_read_fails_alone(folder):
    (folder / "broken.yaml").write_text("name: broken\nsteps:\n  - press: Foo\n")
    (folder / "notes.yaml").write_text("just: a mapping\n")  # no steps: not a scenario
    done = run_pytest(["-q"], folder)
    assert done.returncode == 1, done.stdout + done.stderr
    assert "broken.yaml:3: press: unknown key `Foo`" in done.stdout
    assert "1 failed, 2 passed" in done.stdout
