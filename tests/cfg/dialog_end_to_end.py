#!/usr/bin/python3
"""Drives the real courtwisecfg dialog on a virtual display, as a player would.

Usage: dialog_end_to_end.py PATH_TO_COURTWISECFG

Starts Xvfb and a private D-Bus session with the accessibility bus, copies the
tool into a scratch folder (it writes config.dat beside itself), checks that a
screen reader gets each box's label as its name, types a profile with the
keyboard, presses Ok and checks the success message and the bytes written;
then reopens it twice to see the saved profile in the boxes, the about box on
F12, and Enter and Escape closing the dialog without saving an edit.
Exit 0 on success, 1 on failure, 77 (skipped) only when Xvfb is not installed.
"""

import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
SESSION_TIMEOUT = 150  # seconds for everything inside the D-Bus session
WAIT_TIMEOUT = 20  # seconds for any one thing to appear
WINDOW_TITLE = "Courtwise  configuration"
ABOUT_TITLE = "About Courtwise configuration"
ABOUT_TEXT = "Courtwise configuration Version 3.0"
LABELS = ["First name", "Last name", "E-mail", "Login"]
TYPED = ["Ann", "Lee", "ann@example.org", "ANN7XYZ"]
# The login box lower-cases what is typed and stops at six characters.
SHOWN = ["Ann", "Lee", "ann@example.org", "ann7xy"]
EXPECTED_PROFILE = b"Ann\nLee\nann@example.org\nann7xy"
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


class Failure(Exception):
    pass


def log(text):
    print(text, flush=True)


def wait_for(what, probe, timeout=WAIT_TIMEOUT):
    """Calls probe until it returns something true; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            result = probe()
        except Exception as error:  # the accessibility tree may be half built
            result = None
            last_error = error
        else:
            last_error = None
        if result:
            return result
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise Failure(f"timed out after {timeout} s waiting for {what}{detail}")
        time.sleep(0.2)


def run(command, timeout=10):
    return subprocess.run(command, capture_output=True, text=True, timeout=timeout)


def xdotool(*arguments):
    result = run(["xdotool", *arguments])
    if result.returncode != 0:
        raise Failure(f"xdotool {' '.join(arguments)} failed: {result.stderr.strip()}")
    return result.stdout


def window_named(title):
    result = run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"])
    ids = result.stdout.split()
    return ids[0] if result.returncode == 0 and ids else None


# ---------------------------------------------------------------------------
# Inside the D-Bus session: the accessibility bus, the tool and the checks.


def start_accessibility_bus():
    launcher = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def bus_address():
        result = run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                      "/org/a11y/bus", "org.a11y.Bus.GetAddress"])
        return result.returncode == 0 and "unix:" in result.stdout

    wait_for("the accessibility bus", bus_address)
    return launcher


def descendants(accessible):
    for child in accessible:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find_window(pyatspi, title, tool):
    """The window of this run of the tool, never one left by an earlier run."""
    desktop = pyatspi.Registry.getDesktop(0)
    for application in desktop:
        if application is None or application.get_process_id() != tool.pid:
            continue
        for window in application:
            if window is not None and window.name == title:
                return window
    return None


def text_boxes(pyatspi, window):
    roles = (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)
    return [a for a in descendants(window) if a.getRole() in roles]


def box_text(box):
    text = box.queryText()
    return text.getText(0, text.characterCount)


def labelled_by(pyatspi, box):
    names = []
    for relation in box.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def check_box_names(pyatspi, boxes):
    if len(boxes) != len(LABELS):
        raise Failure(f"expected {len(LABELS)} text boxes, found {len(boxes)}")
    for box, label in zip(boxes, LABELS):
        if box.name != label:
            raise Failure(f"box named {box.name!r}, expected {label!r}")
        if label not in labelled_by(pyatspi, box):
            raise Failure(f"box {label!r} is labelled by {labelled_by(pyatspi, box)!r}")
    log("ok: each box is named by its label and labelled by it")


def type_profile(pyatspi, boxes):
    for index, (box, typed, shown) in enumerate(zip(boxes, TYPED, SHOWN)):
        if index > 0:
            xdotool("key", "--clearmodifiers", "Tab")
        wait_for(f"the focus on {LABELS[index]!r}",
                 lambda: box.getState().contains(pyatspi.STATE_FOCUSED))
        xdotool("type", "--clearmodifiers", "--delay", "30", typed)
        wait_for(f"{shown!r} in {LABELS[index]!r} (has {box_text(box)!r})",
                 lambda: box_text(box) == shown)
    log("ok: typed the profile; the login box lower-cased and cut the login")


def press_ok(pyatspi, window):
    buttons = [a for a in descendants(window) if a.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    ok = next((b for b in buttons if b.name == "Ok"), None)
    if ok is None:
        raise Failure(f"no Ok button among {[b.name for b in buttons]!r}")
    xdotool("key", "--clearmodifiers", "Tab")
    wait_for("the focus on Ok", lambda: ok.getState().contains(pyatspi.STATE_FOCUSED))
    xdotool("key", "--clearmodifiers", "space")


def check_success_message(pyatspi, tool, profile_path):
    message_window = wait_for('the "All right!" window', lambda: window_named("All right!"))
    message = wait_for('the "All right!" dialog in the accessibility tree',
                       lambda: find_window(pyatspi, "All right!", tool))
    texts = [a.name for a in descendants(message) if a.getRole() == pyatspi.ROLE_LABEL]
    if "Your data was saved successfully" not in texts:
        raise Failure(f"success message missing; the message box says {texts!r}")
    written = read_profile(profile_path)
    if written != EXPECTED_PROFILE:
        raise Failure(f"config.dat holds {written!r}, expected {EXPECTED_PROFILE!r}")
    log("ok: success message shown and config.dat holds the exact profile")
    return message_window


def start_tool(pyatspi, folder):
    """Starts the tool; returns (process, accessible window, boxes, X window)."""
    tool = subprocess.Popen([os.path.join(folder, "courtwisecfg")])
    window = wait_for("the dialog in the accessibility tree",
                      lambda: find_window(pyatspi, WINDOW_TITLE, tool))
    boxes = wait_for("four text boxes", lambda: text_boxes(pyatspi, window))
    window_id = wait_for("the dialog on the display", lambda: window_named(WINDOW_TITLE))
    xdotool("windowfocus", "--sync", window_id)
    return tool, window, boxes, window_id


def wait_for_exit(tool, how):
    try:
        tool.wait(timeout=WAIT_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure(f"courtwisecfg still runs after {how}")
    if tool.returncode != 0:
        raise Failure(f"courtwisecfg ended with status {tool.returncode} after {how}")


def read_profile(profile_path):
    with open(profile_path, "rb") as profile:
        return profile.read()


def save_a_new_profile(pyatspi, folder, started):
    tool, window, boxes, _ = start_tool(pyatspi, folder)
    started.append(tool)
    check_box_names(pyatspi, boxes)
    type_profile(pyatspi, boxes)
    press_ok(pyatspi, window)
    message_window = check_success_message(pyatspi, tool, os.path.join(folder, "config.dat"))
    xdotool("windowfocus", "--sync", message_window)
    xdotool("key", "--clearmodifiers", "Return")
    wait_for_exit(tool, "the success message")
    log("ok: the dialog closed after the success message")


def close_without_saving(pyatspi, folder, started, key):
    """Reopens the tool on the saved profile, edits a box and presses key."""
    tool, window, boxes, window_id = start_tool(pyatspi, folder)
    started.append(tool)
    shown = [box_text(box) for box in boxes]
    if shown != SHOWN:
        raise Failure(f"reopened boxes show {shown!r}, expected {SHOWN!r}")
    if key == "Escape":
        xdotool("key", "--clearmodifiers", "F12")
        about = wait_for("the about box", lambda: find_window(pyatspi, ABOUT_TITLE, tool))
        texts = [a.name for a in descendants(about) if a.getRole() == pyatspi.ROLE_LABEL]
        if ABOUT_TEXT not in texts:
            raise Failure(f"the about box says {texts!r}")
        xdotool("key", "--clearmodifiers", "Return")
        wait_for("the about box to close", lambda: not window_named(ABOUT_TITLE))
        xdotool("windowfocus", "--sync", window_id)
        log("ok: F12 showed the about box")
    # The focused box has its text selected, so typing replaces it.
    xdotool("type", "--clearmodifiers", "--delay", "30", "Zed")
    wait_for(f"the edit (has {box_text(boxes[0])!r})", lambda: box_text(boxes[0]) == "Zed")
    xdotool("key", "--clearmodifiers", key)
    wait_for_exit(tool, key)
    written = read_profile(os.path.join(folder, "config.dat"))
    if written != EXPECTED_PROFILE:
        raise Failure(f"{key} changed config.dat to {written!r}")
    log(f"ok: the boxes showed the saved profile; {key} closed the dialog without saving")


def inside_session(folder):
    import pyatspi

    launcher = start_accessibility_bus()
    started = [launcher]
    try:
        save_a_new_profile(pyatspi, folder, started)
        close_without_saving(pyatspi, folder, started, "Return")
        close_without_saving(pyatspi, folder, started, "Escape")
        return 0
    except Failure as failure:
        log(f"FAILED: {failure}")
        return 1
    finally:
        for process in reversed(started):
            stop(process)


# ---------------------------------------------------------------------------
# Outside: the virtual display and the D-Bus session around the checks.


def read_display_number(pipe):
    """Xvfb writes the number and its line feed separately; reads up to both."""
    deadline = time.monotonic() + WAIT_TIMEOUT
    received = b""
    while not received.endswith(b"\n"):
        ready, _, _ = select.select([pipe], [], [], max(0, deadline - time.monotonic()))
        chunk = os.read(pipe, 16) if ready else b""
        if not chunk:
            return ""
        received += chunk
    return received.decode().strip()


def start_xvfb():
    """Starts Xvfb on a display it picks itself; returns (process, ':N')."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-noreset", "-screen", "0",
                             "800x600x24", "-nolisten", "tcp"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    try:
        number = read_display_number(read_end)
    finally:
        os.close(read_end)
    if not number:
        stop(xvfb)
        raise Failure("Xvfb did not report a display")
    return xvfb, f":{number}"


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def session_environment(display):
    environment = dict(os.environ, DISPLAY=display, LC_ALL="C.UTF-8")
    # GTK talks to the accessibility bus only when nothing turns it off.
    for name in ("NO_AT_BRIDGE", "GTK_A11Y", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                 "WAYLAND_DISPLAY", "GDK_BACKEND"):
        environment.pop(name, None)
    return environment


def run_in_session(script, arguments):
    """Runs `script --inside-session ARGUMENTS` on a fresh Xvfb display in a
    private D-Bus session with the accessibility bus; its exit status."""
    xvfb, display = start_xvfb()
    session = None
    try:
        session = subprocess.Popen(
            ["dbus-run-session", "--", sys.executable, os.path.abspath(script),
             "--inside-session", *arguments],
            env=session_environment(display), start_new_session=True)
        try:
            return session.wait(timeout=SESSION_TIMEOUT)
        except subprocess.TimeoutExpired:
            log(f"FAILED: the checks did not finish within {SESSION_TIMEOUT} s")
            return 1
    finally:
        if session is not None:
            # Everything started inside the session shares its process group.
            try:
                os.killpg(session.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            session.wait()
        stop(xvfb)


def outside(tool_path):
    if shutil.which("Xvfb") is None:
        log("SKIPPED: Xvfb is not installed (bash tools/install-deps installs it)")
        return SKIPPED
    for needed in ("xdotool", "dbus-run-session", "dbus-send", BUS_LAUNCHER):
        if shutil.which(needed) is None:
            log(f"FAILED: {needed} is missing; run bash tools/install-deps")
            return 1

    with tempfile.TemporaryDirectory(prefix="courtwisecfg-") as folder:
        shutil.copy2(tool_path, os.path.join(folder, "courtwisecfg"))
        return run_in_session(__file__, [folder])


def script_main(usage, inside_session, outside):
    """The command line of a test that runs itself in a private session: one
    argument from outside; "--inside-session" and what run_in_session passed
    on once the display and the bus are up."""
    if len(sys.argv) >= 2 and sys.argv[1] == "--inside-session":
        return inside_session(*sys.argv[2:])
    if len(sys.argv) != 2:
        log(usage)
        return 2
    try:
        return outside(sys.argv[1])
    except Failure as failure:
        log(f"FAILED: {failure}")
        return 1


def main():
    return script_main(__doc__, inside_session, outside)


if __name__ == "__main__":
    sys.exit(main())
