#!/usr/bin/python3
"""Drives the real Voxtoggle on a virtual display, as a player would.

Usage: dialog_end_to_end.py PATH_TO_VOXTOGGLE

Each case copies the tool into a scratch folder with the speech server's
program under one name, the other, both or neither, starts it in a private
D-Bus session with the accessibility bus, reads the buttons and message boxes
as a screen reader does, presses keys with xdotool and checks the names left
in the folder and the tool's exit status.
Exit 0 on success, 1 on failure, 77 (skipped) only when Xvfb is not installed.
"""

import os
import shutil
import subprocess
import sys
import tempfile

# The session plumbing (Xvfb, the accessibility bus, waiting, xdotool) is the
# configuration tool's test's.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cfg"))
import dialog_end_to_end as session  # noqa: E402

from dialog_end_to_end import Failure, log, wait_for, window_named, xdotool  # noqa: E402

WINDOW_TITLE = "Voxtoggle"
BUTTONS = ["Enable", "Disable", "Close"]
ON_NAME = "Voxrelay"
OFF_NAME = "Voxrelay1"
ON_SERVER = b"the server that was on"
OFF_SERVER = b"the server that was off"
RETRY_TEXT = "Please restart this program and try again"


def put_servers(folder, on, off):
    """on and off: None, a file's bytes, or "folder"."""
    for name, entry in ((ON_NAME, on), (OFF_NAME, off)):
        path = os.path.join(folder, name)
        if entry == "folder":
            os.mkdir(path)
        elif entry is not None:
            with open(path, "wb") as server:
                server.write(entry)


def look(folder, name):
    path = os.path.join(folder, name)
    if os.path.isdir(path):
        return "folder"
    if not os.path.exists(path):
        return None
    with open(path, "rb") as server:
        return server.read()


def labels(pyatspi, window):
    return [a.name for a in session.descendants(window) if a.getRole() == pyatspi.ROLE_LABEL]


class Tool:
    """One run of Voxtoggle in its own scratch folder."""

    def __init__(self, pyatspi, tool_path, on, off):
        self.pyatspi = pyatspi
        self.folder = tempfile.mkdtemp(prefix="voxtoggle-")
        shutil.copy2(tool_path, os.path.join(self.folder, "Voxtoggle"))
        put_servers(self.folder, on, off)
        self.process = subprocess.Popen([os.path.join(self.folder, "Voxtoggle")])

    def close(self):
        session.stop(self.process)
        shutil.rmtree(self.folder, ignore_errors=True)

    def window(self, title):
        return wait_for(f"{title!r} in the accessibility tree",
                        lambda: session.find_window(self.pyatspi, title, self.process))

    def focus(self, title):
        window_id = wait_for(f"{title!r} on the display", lambda: window_named(title))
        xdotool("windowfocus", "--sync", window_id)

    def buttons(self, window):
        found = wait_for("three buttons", lambda: [
            a for a in session.descendants(window)
            if a.getRole() == self.pyatspi.ROLE_PUSH_BUTTON])
        names = [b.name for b in found]
        if names != BUTTONS:
            raise Failure(f"the buttons are named {names!r}, expected {BUTTONS!r}")
        return dict(zip(names, found))

    def expect_message(self, caption, check_text):
        """Waits for the message box, checks its name and text, closes it."""
        box = self.window(caption)
        if box.name != caption:
            raise Failure(f"the message box is named {box.name!r}, expected {caption!r}")
        texts = labels(self.pyatspi, box)
        if not any(check_text(text) for text in texts):
            raise Failure(f"the {caption!r} box says {texts!r}")
        ok = [a.name for a in session.descendants(box)
              if a.getRole() == self.pyatspi.ROLE_PUSH_BUTTON]
        if ok != ["OK"]:
            raise Failure(f"the {caption!r} box has the buttons {ok!r}")
        self.focus(caption)
        xdotool("key", "--clearmodifiers", "Return")
        return texts

    def expect_exit(self, status, how):
        try:
            self.process.wait(timeout=session.WAIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure(f"Voxtoggle still runs after {how}")
        if self.process.returncode != status:
            raise Failure(f"Voxtoggle ended with {self.process.returncode} after {how}, "
                          f"expected {status}")

    def expect_folder(self, on, off, when):
        found = (look(self.folder, ON_NAME), look(self.folder, OFF_NAME))
        if found != (on, off):
            raise Failure(f"{when}: {ON_NAME}, {OFF_NAME} are {found!r}, expected {(on, off)!r}")


def open_dialog(tool, speech_on):
    """Checks the dialog as a screen reader meets it; returns its buttons."""
    pyatspi = tool.pyatspi
    window = tool.window(WINDOW_TITLE)
    buttons = tool.buttons(window)
    tool.focus(WINDOW_TITLE)
    usable, unusable = ("Disable", "Enable") if speech_on else ("Enable", "Disable")
    if not buttons[usable].getState().contains(pyatspi.STATE_SENSITIVE):
        raise Failure(f"{usable} cannot be pressed")
    if buttons[unusable].getState().contains(pyatspi.STATE_SENSITIVE):
        raise Failure(f"{unusable} can be pressed")
    wait_for(f"the focus on {usable}",
             lambda: buttons[usable].getState().contains(pyatspi.STATE_FOCUSED))
    description = "Speech is on" if speech_on else "Speech is off"
    if window.description != description:
        raise Failure(f"the window describes itself as {window.description!r}")
    return buttons


def press(tool, buttons, name, tabs=0):
    """Tabs to the button and presses it with Space, as a player would."""
    for _ in range(tabs):
        xdotool("key", "--clearmodifiers", "Tab")
    wait_for(f"the focus on {name}",
             lambda: buttons[name].getState().contains(tool.pyatspi.STATE_FOCUSED))
    xdotool("key", "--clearmodifiers", "space")


# ---------------------------------------------------------------------------
# The cases; each gets a fresh folder and a fresh run of the tool.


def enable(tool):
    open_dialog(tool, speech_on=False)
    xdotool("key", "--clearmodifiers", "Return")  # Enter presses the focused Enable
    tool.expect_message("Ok!", lambda t: t == "SAPI features in Courtwise have been activated")
    tool.expect_exit(0, "enabling")
    tool.expect_folder(OFF_SERVER, None, "after Enable")
    log("ok: Enable renamed Voxrelay1 to Voxrelay and said so")


def disable_after_about(tool):
    open_dialog(tool, speech_on=True)
    xdotool("key", "--clearmodifiers", "F12")
    tool.expect_message("About Voxtoggle", lambda t: t == "Voxtoggle Version 1.0")
    wait_for("the about box to close", lambda: not window_named("About Voxtoggle"))
    tool.focus(WINDOW_TITLE)
    xdotool("key", "--clearmodifiers", "Return")
    tool.expect_message("Ok!", lambda t: t == "Please restart your computer to make changes active")
    tool.expect_exit(0, "disabling")
    tool.expect_folder(None, ON_SERVER, "after Disable")
    log("ok: F12 showed the about box; Disable renamed Voxrelay to Voxrelay1 and said so")


def disable_both(tool):
    buttons = open_dialog(tool, speech_on=True)
    press(tool, buttons, "Disable")
    tool.expect_message("Ok!", lambda t: t == "Please restart your computer to make changes active")
    tool.expect_exit(0, "disabling with both names present")
    tool.expect_folder(None, ON_SERVER, "after Disable with both present")
    log("ok: with both names present, Disable replaced the old Voxrelay1 by the server")


def neither(tool):
    texts = tool.expect_message("Error!", lambda t: "neither Voxrelay nor Voxrelay1" in t)
    tool.expect_exit(1, "the message that there is no server")
    if window_named(WINDOW_TITLE):
        raise Failure("the dialog was shown although there is nothing to switch")
    log(f"ok: with neither name present the tool only said {texts!r} and ended")


def enable_fails(tool):
    buttons = open_dialog(tool, speech_on=False)
    press(tool, buttons, "Enable")
    tool.expect_message("Error!", lambda t: t.startswith(RETRY_TEXT)
                        and "Voxrelay1 could not be renamed to Voxrelay" in t)
    tool.expect_exit(1, "a failed rename")
    tool.expect_folder("folder", OFF_SERVER, "after a failed Enable")
    log("ok: a folder named Voxrelay stopped Enable, which said so and replaced nothing")


def close_keys(tool, key):
    buttons = open_dialog(tool, speech_on=True)
    if key == "Close":
        press(tool, buttons, "Close", tabs=1)
    else:
        xdotool("key", "--clearmodifiers", key)
    tool.expect_exit(0, key)
    tool.expect_folder(ON_SERVER, None, f"after {key}")
    log(f"ok: {key} closed the dialog and changed nothing")


CASES = [
    (enable, None, OFF_SERVER),
    (disable_after_about, ON_SERVER, None),
    (disable_both, ON_SERVER, OFF_SERVER),
    (neither, None, None),
    (enable_fails, "folder", OFF_SERVER),
    (lambda tool: close_keys(tool, "Escape"), ON_SERVER, None),
    (lambda tool: close_keys(tool, "Close"), ON_SERVER, None),
]


def inside_session(tool_path):
    import pyatspi

    launcher = session.start_accessibility_bus()
    try:
        for case, on, off in CASES:
            tool = Tool(pyatspi, tool_path, on, off)
            try:
                case(tool)
            finally:
                tool.close()
        return 0
    except Failure as failure:
        log(f"FAILED: {failure}")
        return 1
    finally:
        session.stop(launcher)


def outside(tool_path):
    if shutil.which("Xvfb") is None:
        log("SKIPPED: Xvfb is not installed (bash tools/install-deps installs it)")
        return session.SKIPPED
    for needed in ("xdotool", "dbus-run-session", "dbus-send", session.BUS_LAUNCHER):
        if shutil.which(needed) is None:
            log(f"FAILED: {needed} is missing; run bash tools/install-deps")
            return 1
    return session.run_in_session(__file__, [os.path.abspath(tool_path)])


def main():
    return session.script_main(__doc__, inside_session, outside)


if __name__ == "__main__":
    sys.exit(main())
