# test_device.py - the device from Python: power-up, keys, parameters and their file,
# lamps as vovsim judges them, and the errors.
import re

import pytest

import fwcore
from conftest import POWER_UP, POWER_UP_HEADER, ROOT

LAMP_STEP_WORDS = {"lit": "on", "dark": "off", "blinking": "blinking"}


def expect_lamps(lamps):
    """An expect-lamp step of every lamp in the binding's words."""
    return "expect-lamp: {" + ", ".join(
        f'"{name}": {LAMP_STEP_WORDS[word]}' for name, word in lamps.items()) + "}"


def open_heater_target(d):
    """Powered on, from automatic mode to the heater target's editor, as scenarios/05
    goes."""
    d.power_on()
    d.run_until(lambda: d.lamps["Pause"] == "dark" and d.lamps["Stop"] == "dark", 15000)
    for key in ("Enter", "Down", "Enter", "Enter"):
        d.press(key)
    d.expect_display("26.0^")


def test_power_up_reaches_u120_and_the_status_screen(device):
    d = device
    assert not d.is_on and d.display == "    "
    d.power_on()
    assert d.is_on
    d.run_until(lambda: d.display == "U.1.2.0.", within_ms=5000)
    took = d.run_until(lambda: d.display == "25.0^", within_ms=15000)
    assert 0 < took <= 15000
    assert d.clock.replace(second=0) == d.clock.replace(hour=12, minute=0, second=0)
    assert [line.event for line in d.log[:1]] == ["LogON"]
    assert {("State", "2"), ("State", "1")} <= {(line.event, line.value) for line in d.log}


def test_lamps_after_power_up_agree_with_vovsim(device, vovsim):
    # The steps of scenarios/01_power_up.yaml up to its first two lamp expectations.
    d = device
    d.power_on()
    d.wait_display("8.8.8.8.", within_ms=1000)
    d.run(1400)
    d.wait_display("U.1.2.0.", within_ms=1000)
    d.run(3200)  # an expect-lamp's window
    startup = d.lamps
    assert {k: startup[k] for k in ("Pause", "Stop", "Day", "Night")} == {
        "Pause": "blinking", "Stop": "blinking", "Day": "lit", "Night": "dark"}
    d.step("wait-lamp: {Pause: off, Stop: off, within: 5s}")
    d.run(3200)
    automatic = d.lamps
    assert {k: automatic[k] for k in ("Light", "Heater", "Pause", "Stop", "Alarm")} == {
        "Light": "blinking", "Heater": "lit", "Pause": "dark", "Stop": "dark", "Alarm": "lit"}

    status, output = vovsim(POWER_UP_HEADER, [
        "power: on", 'wait-display: {text: "8.8.8.8.", within: 1s}', "wait: 1400ms",
        'wait-display: {text: "U.1.2.0.", within: 1s}', expect_lamps(startup),
        "wait-lamp: {Pause: off, Stop: off, within: 5s}", expect_lamps(automatic)])
    assert status == 0, output


@pytest.mark.parametrize("ms", [800, 2200, 4000])
def test_a_held_up_repeats_as_the_runners(vovsim, ms):
    with fwcore.Device(**POWER_UP) as d:
        open_heater_target(d)
        d.hold("Up", ms)
        # The edited value blinks: its text is read in the lit phase.
        d.run_until(lambda: " " not in d.display, within_ms=600)
        shown = d.display
    tenths = int(float(shown.rstrip("^")) * 10)
    assert tenths > 260 + ms // 1000, "a held key repeats"
    status, output = vovsim(POWER_UP_HEADER, [
        "power: on", "wait-lamp: {Pause: off, Stop: off, within: 15s}", "press: Enter",
        "press: Down", "press: Enter", "press: Enter", 'expect-display: "26.0^"',
        f"hold: {{key: Up, for: {ms}ms}}", f'expect-display: {{text: "{shown}", points: exact}}'])
    assert status == 0, output


def test_a_parameter_changed_in_the_menus_reaches_params_and_the_file(tmp_path):
    config = tmp_path / "fwcore_Vovororu.cfg"
    with fwcore.Device(config, **POWER_UP) as d:
        assert d.config_path == str(config)
        open_heater_target(d)
        d.hold("Up", 2200)
        d.press("Enter")
        d.expect_display("tEnP")
        target = d.params["EE_ID_TARGET_AQUA_TEMP"]
        assert (target.value, target.text, target.in_range()) == (270, "27.0", True)
        d.power_off()
        text = config.read_text()
    # Parameter 25 is the word at bytes 50 (low) and 51 (high): 270 = 0x010E.
    assert re.search(r"^Addr50=14\s*$", text, re.MULTILINE), text
    assert re.search(r"^Addr51=1\s*$", text, re.MULTILINE), text
    with fwcore.Device(config) as again:
        assert again.params["EE_ID_TARGET_AQUA_TEMP"].text == "27.0"


def test_version_and_parameter_table():
    version = fwcore.library_version()
    assert re.fullmatch(r"1\.\d+\.\d+", version)
    pyproject = (ROOT / "python" / "pyproject.toml").read_text()
    assert f'version = "{version}"' in pyproject
    rows = fwcore.table()
    assert len(rows) == 97 and [r.index for r in rows] == list(range(97))
    target = rows[25]
    assert (target.name, target.kind, target.minimum, target.maximum, target.default) == (
        "EE_ID_TARGET_AQUA_TEMP", "TEMPERATURE", 230, 320, 260)


def test_settings_and_switches(device):
    d = device
    d.power_on()
    d.set_water(27.5)
    d.set_air(20)
    d.sensor1 = True
    assert (d.water, d.air, d.sensor1, d.sensor2) == (27.5, 20.0, True, False)
    d.sensor1 = False
    assert not d.sensor1


# Each command and the error it raises, with the runner's words.
ERRORS = [
    ("unknown key", True, lambda d: d.press("Foo"), fwcore.StepError, "unknown key `Foo`"),
    ("water out of range", True, lambda d: d.set_water(50), fwcore.StepError,
     "outside the slider's range 15.0..45.0"),
    ("a step that does not read", True, lambda d: d.step("jump: 3"), fwcore.StepError,
     "unknown step `jump`"),
    ("press while off", False, lambda d: d.press("Up"), fwcore.DeviceOff, "the device is off"),
    ("reset while off", False, lambda d: d.reset(), fwcore.DeviceOff,
     "the Reset button is disabled while the device is off"),
    ("power off while off", False, lambda d: d.power_off(), fwcore.DeviceOff,
     "the device is already off"),
    ("power on while on", True, lambda d: d.power_on(), fwcore.StepFailed,
     "the device is already on"),
    ("a display that does not come", True, lambda d: d.wait_display("XXXX", within_ms=300),
     fwcore.StepFailed, 'expected "XXXX" within 0:00:00.300'),
    ("run_until in vain", True, lambda d: d.run_until(lambda: False, within_ms=100),
     fwcore.StepFailed, "not true within 100 ms"),
]


@pytest.mark.parametrize("name,on,command,error,words", ERRORS, ids=[e[0] for e in ERRORS])
def test_errors_carry_the_runners_messages(device, name, on, command, error, words):
    if on:
        device.power_on()
    with pytest.raises(error) as raised:
        command(device)
    message = str(raised.value)
    assert words in message
    if error is not fwcore.StepError or "step" in name:
        assert "test_device.py:" in message, "the message names the caller's line"
    # The device goes on after an error.
    device.run(10)


def test_the_device_after_an_error_and_closing():
    with fwcore.Device(water=99) if False else fwcore.Device() as d:
        with pytest.raises(fwcore.Error, match="another device is open"):
            fwcore.Device()
    with pytest.raises(fwcore.Error, match="the device is closed"):
        d.display
    with pytest.raises(fwcore.Error, match="water: 99 is outside the slider's range"):
        fwcore.Device(water=99)


def test_the_readmes_example_runs():
    readme = (ROOT / "README.md").read_text()
    section = readme[readme.index("## The device from Python"):]
    code = section[section.index("```python\n") + 10:section.index("```\n")]
    space = {}
    exec(compile(code, "README.md", "exec"), space)
    tests = [f for name, f in space.items() if name.startswith("test_")]
    assert tests, "the example defines a test"
    for test in tests:
        test()
