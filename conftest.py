# conftest.py - in the source tree, after the build: `python3 -m pytest scenarios/` runs
# the scenarios through the plugin of the Python package in python/ (installed, the
# package's pytest11 entry point does the same).
import pathlib
import sys

_PYTHON = pathlib.Path(__file__).resolve().parent / "python"
if str(_PYTHON) not in sys.path:
    sys.path.insert(0, str(_PYTHON))


def _installed_plugin():
    try:
        from importlib.metadata import entry_points
    except ImportError:
        return False
    return any(e.name == "fwcore" for e in entry_points(group="pytest11"))


# An installed package registers the plugin itself; loading it twice would fail.
pytest_plugins = [] if _installed_plugin() else ["fwcore.pytest_plugin"]
