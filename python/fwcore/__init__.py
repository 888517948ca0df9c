"""fwcore: the simulated aquarium controller from Python.

    import fwcore
    with fwcore.Device(clock="2013-02-25 12:00", water=25.0) as d:
        d.power_on()
        d.wait_display("U.1.2.0.", within_ms=5000)
        d.run(10_000)
        assert d.lamps["Heater"] == "lit"

The firmware is libFwCore.so.1; the front panel, its virtual time and the scenario steps
are those of the runner vovsim, from libfwpanel.so.1.
"""

from ._lib import LibraryError
from .device import Device, DeviceOff, Error, LogLine, Param, StepError, StepFailed, table

__all__ = ["Device", "DeviceOff", "Error", "LibraryError", "LogLine", "Param", "StepError",
           "StepFailed", "table", "library_version"]


def library_version():
    """The version of libFwCore.so.1, "MAJOR.MINOR.PATCH"."""
    from . import _lib as lib
    core, _ = lib.libraries()
    return core.fwcore_GetVersion().decode()
