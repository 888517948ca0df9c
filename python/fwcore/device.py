"""The device as a Python object: the firmware on the simulator's front panel, run in
virtual time by the scenario runner's own steps (libfwpanel), and looked at between them.
"""

import ctypes
import datetime
import inspect
import json
import os
import sys
from collections import namedtuple
from collections.abc import Mapping

from . import _lib


class Error(Exception):
    """Something the device or the runner refused; the text is the runner's."""


class StepError(Error, ValueError):
    """A step's argument does not read: an unknown key, a value out of range."""


class StepFailed(Error, AssertionError):
    """A step did not hold: an expectation not met, a command the device refused."""


class DeviceOff(StepFailed):
    """A command that needs the device switched on was given while it is off."""


LogLine = namedtuple("LogLine", "when event value column2")
LogLine.__doc__ = "One line of the event log: its stamp (a datetime, or None), the event's "\
    "name and its two columns as the log writes them."


class Param(namedtuple("Param", "index name kind value text minimum maximum default step")):
    """One of the device's parameters: its word in the EEPROM image (`value`), the same in
    its natural notation (`text`, as vovsim writes it), and its row of the table."""

    def in_range(self):
        """The device's own validation: inside minimum..maximum, or any value when the
        maximum is 0xFFFF."""
        return self.maximum == 0xFFFF or self.minimum <= self.value <= self.maximum


LAMP_WORDS = {0: "dark", 1: "lit", 2: "blinking", 3: "changing"}


def _yaml(value):
    """A scalar of a step's flow mapping: JSON's double-quoted strings are YAML's too."""
    if isinstance(value, bool):
        return "on" if value else "off"
    if isinstance(value, (int, float)):
        return json.dumps(str(value))
    return json.dumps(str(value))


def _caller():
    """The file and line of the first frame outside this package: a step's messages name
    the test's line."""
    here = os.path.dirname(os.path.abspath(__file__))
    frame = sys._getframe(1)
    while frame is not None:
        path = os.path.abspath(frame.f_code.co_filename)
        if os.path.dirname(path) != here:
            return path, frame.f_lineno
        frame = frame.f_back
    return "step", 1


def _header(clock, water, air, sensor1, sensor2, autotemp, speed, timezone):
    lines = []
    if clock is not None:
        if isinstance(clock, str):
            clock = datetime.datetime.fromisoformat(clock)
        lines.append(f'clock: {{date: "{clock:%Y-%m-%d}", time: "{clock:%H:%M}"}}')
    for key, value in (("water", water), ("air", air), ("sensor1", sensor1),
                       ("sensor2", sensor2), ("autotemp", autotemp), ("speed", speed),
                       ("timezone", timezone)):
        if value is not None:
            lines.append(f"{key}: {_yaml(value)}")
    return "\n".join(lines)


class Device:
    """The aquarium controller on its front panel, in virtual time.

    Device(config=None, clock=None, water=None, air=None, sensor1=None, sensor2=None,
    autotemp=None, speed=None, timezone=None) opens it switched off: on the configuration
    file `config` (used in place) or on a fresh one in a private folder, with a scenario
    header's settings (`clock` a datetime or "2013-02-25 12:00", temperatures in degrees,
    switches as booleans; the time zone becomes the process's). Close it with close() or
    a `with` block. Virtual time passes only inside the commands; one device at a time.
    """

    def __init__(self, config=None, *, clock=None, water=None, air=None, sensor1=None,
                 sensor2=None, autotemp=None, speed=None, timezone=None):
        self._core, self._panel = _lib.libraries()
        header = _header(clock, water, air, sensor1, sensor2, autotemp, speed, timezone)
        error = ctypes.create_string_buffer(2048)
        config_arg = os.fsencode(config) if config is not None else None
        self._d = self._panel.fwpanel_Open(header.encode(), config_arg, error, len(error))
        if not self._d:
            raise Error(error.value.decode(errors="replace"))

    # ---- Life ----

    def close(self):
        """Closes the device as the window closes: a running firmware is stopped and its
        EEPROM saved into the configuration file. Closing twice does nothing."""
        if self._d:
            self._panel.fwpanel_Close(self._d)
            self._d = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        if getattr(self, "_d", None):
            self.close()

    def _handle(self):
        if not self._d:
            raise Error("the device is closed")
        return self._d

    # ---- Steps ----

    def step(self, text):
        """Runs one step of the scenario language ("expect-display: U120", "wait: 2s",
        "press: {key: Up, times: 3}") until it is complete. Raises StepError when it does
        not read and StepFailed when it does not hold, with the runner's message, which
        names the caller's file and line."""
        path, line = _caller()
        return self._run(text, path, line)

    def _run(self, text, path, line):
        result = self._panel.fwpanel_Step(self._handle(), text.encode(), os.fsencode(path), line)
        if result == 1:
            return None
        message = self._panel.fwpanel_GetMessage(self._d).decode(errors="replace")
        if result < 0:
            raise StepError(message)
        if not self.is_on and text.split(":")[0].strip() in ("power", "reset"):
            raise DeviceOff(message)
        raise StepFailed(message)

    def _command(self, text, needs_power=False):
        path, line = _caller()
        if needs_power and not self.is_on:
            raise DeviceOff(f"{path}:{line}: {text}\n  the device is off: its keys do nothing "
                            "until it is switched on")
        return self._run(text, path, line)

    def power_on(self):
        """The panel's power command while the device is off."""
        self._command("power: on")

    def power_off(self):
        """The power command while it is on: the firmware stops and its EEPROM is saved."""
        self._command("power: off")

    def reset(self):
        """The panel's Reset button: the firmware restarts."""
        self._command("reset")

    def press(self, key, ms=200):
        """Presses a key (its caption: "Light", "Up", "Menu", ...) for `ms` milliseconds,
        then lets it go for the runner's gap of 50 ms."""
        self._command(f"press: {{key: {_yaml(key)}, for: {int(ms)}ms}}", needs_power=True)

    def hold(self, key, ms):
        """Holds a key for `ms` milliseconds, so that it repeats as the device repeats a
        held key, then lets it go for 50 ms."""
        self._command(f"hold: {{key: {_yaml(key)}, for: {int(ms)}ms}}", needs_power=True)

    def set_water(self, temp):
        """Moves the water temperature slider to `temp` degrees (15.0..45.0)."""
        self._command(f"set: {{water: {_yaml(temp)}}}")

    def set_air(self, temp):
        """Moves the air temperature slider to `temp` degrees (15.0..45.0)."""
        self._command(f"set: {{air: {_yaml(temp)}}}")

    def _switch(self, name, on):
        self._command(f"set: {{{name}: {_yaml(bool(on))}}}")

    sensor1 = property(lambda self: self._setting("sensor1") == 1,
                       lambda self, on: self._switch("sensor1", on),
                       doc="The Sensor 1 input's box: True when ticked.")
    sensor2 = property(lambda self: self._setting("sensor2") == 1,
                       lambda self, on: self._switch("sensor2", on),
                       doc="The Sensor 2 input's box: True when ticked.")
    autotemp = property(lambda self: self._setting("autotemp") == 1,
                        lambda self, on: self._switch("autotemp", on),
                        doc="The Auto Temp box: True when ticked.")

    @property
    def water(self):
        """The water temperature slider, degrees."""
        return self._setting("water") / 10

    @property
    def air(self):
        """The air temperature slider, degrees."""
        return self._setting("air") / 10

    def run(self, ms):
        """Lets `ms` milliseconds of virtual time pass."""
        self._command(f"wait: {int(ms)}ms")

    def run_until(self, predicate, within_ms, step_ms=10):
        """Lets virtual time pass, looking every `step_ms`, until predicate(device) (or
        predicate() for a function of no argument) is true; the milliseconds it took.
        StepFailed when it is not true within `within_ms`."""
        path, line = _caller()
        start = self.now_ms
        try:
            takes_device = bool(inspect.signature(predicate).parameters)
        except (TypeError, ValueError):
            takes_device = False
        def ask():
            return predicate(self) if takes_device else predicate()
        while not ask():
            if self.now_ms - start >= within_ms:
                raise StepFailed(f"{path}:{line}: run_until\n  not true within {within_ms} ms, "
                                 f"display {self.display!r}, at {self.now_ms} ms of virtual "
                                 f"time, device clock {self.clock}")
            self._run(f"wait: {int(step_ms)}ms", path, line)
        return self.now_ms - start

    def wait_display(self, text, within_ms=10000):
        """Waits until the display shows `text` (as a scenario's wait-display)."""
        path, line = _caller()
        self._run(f"wait-display: {{text: {_yaml(text)}, within: {int(within_ms)}ms}}",
                  path, line)

    def expect_display(self, text):
        """Checks the display as a scenario's expect-display does: a glyph in the dark
        phase of its blinking is waited for, up to a blink period."""
        path, line = _caller()
        self._run(f"expect-display: {_yaml(text)}", path, line)

    # ---- What the panel shows ----

    @property
    def is_on(self):
        """True while the device is switched on."""
        return self._panel.fwpanel_IsOn(self._handle()) == 1

    @property
    def now_ms(self):
        """Milliseconds of virtual time since the device was opened."""
        return self._panel.fwpanel_GetNow(self._handle())

    @property
    def display(self):
        """The display's text as the runner reads it: each character followed by '.' when
        its point is lit, as "25.3^" or "U.1.2.0."."""
        return self._panel.fwpanel_GetDisplay(self._handle()).decode()

    @property
    def lamps(self):
        """Each lamp's legend with "lit", "dark" or "blinking", as the runner judges them
        over its window of the last 3.2 s: lit and dark without a change, blinking with two
        changes or more; "changing" after one change, when it is too soon to tell a steady
        lamp from the first flash of a blinking one."""
        d = self._handle()
        return {self._panel.fwpanel_GetLampName(i).decode():
                LAMP_WORDS[self._panel.fwpanel_GetLamp(d, i)]
                for i in range(self._panel.fwpanel_GetLampCount())}

    @property
    def clock(self):
        """The device's clock, a datetime in its local time."""
        self._handle()
        fields = (ctypes.c_int * 6)()
        self._panel.fwpanel_GetClock(self._d, fields)
        return datetime.datetime(*fields)

    @property
    def config_path(self):
        """The configuration file the device runs on."""
        return os.fsdecode(self._panel.fwpanel_GetConfigPath(self._handle()))

    @property
    def params(self):
        """The 97 parameters by name, each a Param with its value in the EEPROM image."""
        self._handle()
        return Params(self._core)

    @property
    def log(self):
        """The event log's lines since the device was opened, as LogLine tuples."""
        lines = []

        def take(_ctx, when, event, column1, column2):
            stamp = None
            if when[0] != 0:
                stamp = datetime.datetime(*(when[i] for i in range(6)))
            lines.append(LogLine(stamp, event.decode(), column1.decode(), column2.decode()))

        callback = _lib.LOG_CALLBACK(take)
        self._panel.fwpanel_ReadLog(self._handle(), callback, 0)
        return lines

    def _setting(self, name):
        value = ctypes.c_int()
        if self._panel.fwpanel_GetSetting(self._handle(), name.encode(), ctypes.byref(value)) != 1:
            raise KeyError(name)
        return value.value


class Params(Mapping):
    """The parameter table of libFwCore with the values of its EEPROM image as they are
    when the mapping is made."""

    def __init__(self, core):
        self._by_name = {}
        _, panel = _lib.libraries()
        for p in table(core):
            word = core.fwcore_GetParamValue(p.index)
            text = panel.fwpanel_FormatParam(p.index, word).decode()
            self._by_name[p.name] = p._replace(value=word, text=text)

    def __getitem__(self, name):
        return self._by_name[name]

    def __iter__(self):
        return iter(self._by_name)

    def __len__(self):
        return len(self._by_name)


def table(core=None):
    """The parameter table as the library tells it: Param rows without values."""
    if core is None:
        core, _ = _lib.libraries()
    rows = []
    for i in range(core.fwcore_GetParamCount()):
        name, kind = ctypes.c_char_p(), ctypes.c_char_p()
        lo, hi, default, step = (ctypes.c_int() for _ in range(4))
        core.fwcore_GetParamInfo(i, ctypes.byref(name), ctypes.byref(kind), ctypes.byref(lo),
                                 ctypes.byref(hi), ctypes.byref(default), ctypes.byref(step))
        rows.append(Param(i, name.value.decode(), kind.value.decode(), None, None, lo.value,
                          hi.value, default.value, step.value))
    return rows
