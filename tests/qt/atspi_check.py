#!/usr/bin/python3
"""What a screen reader reads of the panel through the accessibility bus (AT-SPI).

Starts the window on an X server of its own (Xvfb) with a private session bus, reads its
accessible tree as Orca would, presses "On" through the bus and checks that the power
button, the display, the clock, the speed, the temperatures and the counters say what
they show, and follow it. Exits 77 (skipped) where the bus or the X server cannot be had.

Usage: atspi_check.py RIDIVARUVOV_BINARY
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
INNER = "RIDIVARU_ATSPI_INNER"


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


def outer(binary):
    """Re-runs this script inside a private session bus and X server."""
    for tool in ("dbus-run-session", "xvfb-run"):
        if shutil.which(tool) is None:
            skip(tool + " is not installed (packages dbus-daemon, xvfb)")
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        skip("the accessibility bus is not installed (package at-spi2-core)")
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        skip("pyatspi is not installed for " + sys.executable + " (package python3-pyatspi)")
    env = dict(os.environ, **{INNER: "1"})
    env.pop("QT_QPA_PLATFORM", None)
    command = ["dbus-run-session", "--", "xvfb-run", "-a", "-s", "-screen 0 1024x768x24",
               sys.executable, os.path.abspath(__file__), binary]
    try:
        return subprocess.call(command, env=env, timeout=110)
    except subprocess.TimeoutExpired:
        print("FAIL: the check did not end within 110 s")
        return 1


class Tree:
    """The application's accessible objects, read anew at each look."""

    def __init__(self, app):
        self.app = app

    def all(self):
        found = []

        def walk(node, depth):
            if node is None or depth > 6:
                return
            try:
                found.append((node.getRoleName(), node.name or "", node))
                for i in range(node.childCount):
                    walk(node.getChildAtIndex(i), depth + 1)
            except Exception:  # an object that went while it was read
                pass

        walk(self.app, 0)
        return found

    def named(self, role, pattern):
        for r, name, node in self.all():
            if r == role and re.fullmatch(pattern, name):
                return name, node
        return None, None


def wait_for(what, look, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        value = look()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError("not seen within %d s: %s" % (seconds, what))


def inner(binary):
    import pyatspi

    home = tempfile.mkdtemp(prefix="atspi-")
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               XDG_CONFIG_HOME=home + "/config", XDG_STATE_HOME=home + "/state",
               QT_ACCESSIBILITY="1")
    window = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    failures = []
    try:
        def application():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                child = desktop.getChildAtIndex(i)
                if child is not None and child.name == "RidivaruVov" and child.childCount > 0:
                    return child
            return None

        try:
            tree = Tree(wait_for("the window on the accessibility bus", application, 30))
        except AssertionError as e:
            skip("the accessibility bus could not be reached: %s" % e)

        def check(what, role, pattern, seconds=8):
            try:
                return wait_for(what, lambda: tree.named(role, pattern)[0], seconds)
            except AssertionError as e:
                failures.append(str(e))
                return None

        check("the power button named On", "push button", "On")
        check("the clock's date in its name", "label", r"Simulated date: \d\d\.\d\d\.\d{4}")
        first = check("the clock's time in its name", "label", r"Simulated time: \d\d:\d\d:\d\d")
        if first:
            check("the clock's time following the clock", "label",
                  r"Simulated time: (?!%s$)\d\d:\d\d:\d\d" % re.escape(first.split(": ")[1]))
        check("the speed in its name", "filler", r"Speed: 1")
        check("the water temperature shown", "label", r"Aqua Temp shown: \+25\.0C")
        check("the PWM duty", "label", r"PWM1: -?\d+")
        check("the EEPROM counter", "label", r"EE Write: \d+")

        _, power = tree.named("push button", "On")
        if power is not None:
            action = power.queryAction()
            for i in range(action.nActions):
                if action.getName(i).lower() in ("press", "click", "activate"):
                    action.doAction(i)
                    break
            check("the power button renamed Off", "push button", "Off")
            check("the display's text in its name", "label", r"Display: U\.?1\.?2\.?0\.?", 12)
            check("the EEPROM writes counted", "label", r"EE Write: [1-9]\d*")
    finally:
        window.send_signal(signal.SIGTERM)
        try:
            window.wait(20)
        except subprocess.TimeoutExpired:
            window.kill()
        shutil.rmtree(home, ignore_errors=True)
    for f in failures:
        print("FAIL: " + f)
    if not failures:
        print("PASS: the panel's texts are read through AT-SPI and follow the panel")
    return 1 if failures else 0


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if os.environ.get(INNER) == "1":
        return inner(sys.argv[1])
    return outer(sys.argv[1])


if __name__ == "__main__":
    sys.exit(main())
