#!/usr/bin/python3
"""The real game's startup failures, as a blind player meets them.

Usage: startup_errors_end_to_end.py GAME_DIR

On a virtual display with the accessibility bus, as a screen reader reads it:
- without a profile the "configure first" sentence is heard, then a box
  captioned "Error!" says why and what to do, and the game ends with status 1;
- without a sound device a box says "DSound not created" and why, then
  "Error in second initialisation"; the window stays until it is closed;
- without a display the game says why on standard error and ends at once.
Each text is also written to standard error. Exit 0 on success, 1 on failure,
77 (skipped) only when Xvfb is not installed.
"""

import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "cfg"))
import dialog_end_to_end as atspi  # noqa: E402  the cfg dialog test's session helpers

from dialog_end_to_end import Failure, descendants, log, wait_for  # noqa: E402
from wave_levels import read_pcm  # noqa: E402

NO_PROFILE = "The game cannot start: there is no profile yet."
NO_SOUND = "DSound not created"
SECOND_INIT = "Error in second initialisation"
NO_DISPLAY = "The game cannot start: there is no display to open the game's window on."
LSAN_SUPPRESSIONS = os.path.join(HERE, "lsan.supp")


def game_folder(source, scratch, name, with_profile):
    """A copy of the program (it finds its folder from its own path) beside
    links to the sound tree."""
    folder = os.path.join(scratch, name)
    os.mkdir(folder)
    for name in os.listdir(source):
        if name in ("courtwise", "config.dat", "game.dat"):
            continue
        os.symlink(os.path.join(source, name), os.path.join(folder, name))
    with open(os.path.join(source, "courtwise"), "rb") as program:
        with open(os.path.join(folder, "courtwise"), "wb") as copy:
            copy.write(program.read())
    os.chmod(os.path.join(folder, "courtwise"), 0o755)
    if with_profile:
        with open(os.path.join(folder, "config.dat"), "wb") as profile:
            profile.write(b"Ann\nLee\nann@example.org\nann7")
    return folder


def start_game(folder, scratch, name, drivers):
    conf = os.path.join(scratch, f"{name}.conf")
    with open(conf, "w") as out:
        out.write(f"[general]\ndrivers={drivers}\nchannels=stereo\nsample-type=int16\n"
                  f"frequency=44100\n[wave]\nfile={scratch}/{name}.wav\n")
    environment = dict(os.environ, ALSOFT_DRIVERS=drivers, ALSOFT_CONF=conf)
    previous = environment.get("LSAN_OPTIONS")
    environment["LSAN_OPTIONS"] = (previous + ":" if previous else "") + \
        f"suppressions={LSAN_SUPPRESSIONS}:print_suppressions=0"
    stderr = open(os.path.join(scratch, f"{name}.err"), "w+")
    game = subprocess.Popen([os.path.join(folder, "courtwise")], stderr=stderr, env=environment)
    return game, stderr


def box_named(pyatspi, game, caption, first_line):
    """The box of this run captioned `caption` whose message is `first_line`."""
    desktop = pyatspi.Registry.getDesktop(0)
    for application in desktop:
        if application is None or application.get_process_id() != game.pid:
            continue
        for window in application:
            if window is None or window.name != caption:
                continue
            labels = [a.name for a in descendants(window) if a.getRole() == pyatspi.ROLE_LABEL]
            if first_line in labels:
                return window, labels
    return None


def read_and_confirm(pyatspi, game, first_line, explanation):
    """Reads the box through AT-SPI, checks its explanation, presses OK."""
    window, labels = wait_for(f'the box "{first_line}"',
                              lambda: box_named(pyatspi, game, "Error!", first_line))
    if explanation and not any(explanation in label for label in labels if label != first_line):
        raise Failure(f'the box "{first_line}" does not explain "{explanation}": {labels!r}')
    buttons = [a for a in descendants(window) if a.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    ok = next((b for b in buttons if b.name == "OK"), None)
    if ok is None:
        raise Failure(f"no OK button among {[b.name for b in buttons]!r}")
    ok.queryAction().doAction(0)
    wait_for(f'the box "{first_line}" to close',
             lambda: box_named(pyatspi, game, "Error!", first_line) is None)
    log(f'ok: read "{first_line}" and its explanation through AT-SPI')


def wait_exit(game, what, timeout=atspi.WAIT_TIMEOUT):
    try:
        return game.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure(f"the game still runs after {what}")


def stderr_of(stderr):
    stderr.seek(0)
    text = stderr.read()
    if "Sanitizer" in text or "runtime error:" in text:
        raise Failure(f"sanitizer report:\n{text}")
    return text


def expect_in_stderr(text, *needles):
    for needle in needles:
        if needle not in text:
            raise Failure(f'standard error lacks "{needle}":\n{text}')


def no_profile(pyatspi, source, scratch):
    folder = game_folder(source, scratch, "no_profile", with_profile=False)
    game, stderr = start_game(folder, scratch, "no_profile", "wave")
    try:
        read_and_confirm(pyatspi, game, NO_PROFILE, "courtwisecfg in the game folder " + folder + "/")
        status = wait_exit(game, "the no-profile box")
    finally:
        atspi.stop(game)
    if status != 1:
        raise Failure(f"without a profile the game ended with status {status}, expected 1")
    expect_in_stderr(stderr_of(stderr), "Error! " + NO_PROFILE, "courtwisecfg")
    _, _, samples = read_pcm(os.path.join(scratch, "no_profile.wav"))
    loudest = max(abs(v) for v in memoryview(samples).cast("h")) if len(samples) > 1 else 0
    if loudest < 1000:
        raise Failure(f"the configure-first sentence was not heard (peak {loudest})")
    log("ok: without a profile: sentence, box, status 1, the reason on standard error")


def no_sound_device(pyatspi, source, scratch):
    folder = game_folder(source, scratch, "no_sound", with_profile=True)
    # No back end OpenAL Soft knows: no sound device at all.
    game, stderr = start_game(folder, scratch, "no_sound", "no-such-driver")
    try:
        read_and_confirm(pyatspi, game, NO_SOUND, "No sound device could be opened")
        read_and_confirm(pyatspi, game, SECOND_INIT, None)
        window = wait_for("the game's window", lambda: atspi.window_named("Courtwise"))
        time.sleep(1)
        if game.poll() is not None:
            raise Failure(f"the game ended with status {game.returncode} instead of keeping its window")
        subprocess.run([sys.executable, os.path.join(HERE, "close_window.py"), window], check=True)
        status = wait_exit(game, "its window was closed")
    finally:
        atspi.stop(game)
    if status != 0:
        raise Failure(f"closing the window ended the game with status {status}")
    expect_in_stderr(stderr_of(stderr), "Error! " + NO_SOUND, "No sound device could be opened",
                     "Error! " + SECOND_INIT)
    log("ok: without a sound device: both boxes read, the window stays, the reasons on standard error")


def no_display(source, scratch):
    folder = game_folder(source, scratch, "no_display", with_profile=True)
    environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    environment["LSAN_OPTIONS"] = f"suppressions={LSAN_SUPPRESSIONS}:print_suppressions=0"
    try:
        result = subprocess.run([os.path.join(folder, "courtwise")], capture_output=True, text=True,
                                env=environment, timeout=atspi.WAIT_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure("without a display the game did not end")
    if result.returncode != 1:
        raise Failure(f"without a display the game ended with status {result.returncode}")
    expect_in_stderr(result.stderr, "Error! " + NO_DISPLAY)
    log("ok: without a display: status 1 at once, the reason on standard error")


def inside_session(source, scratch):
    import pyatspi

    launcher = atspi.start_accessibility_bus()
    try:
        no_profile(pyatspi, source, scratch)
        no_sound_device(pyatspi, source, scratch)
        return 0
    except Failure as failure:
        log(f"FAILED: {failure}")
        return 1
    finally:
        atspi.stop(launcher)


def outside(source):
    import shutil
    if shutil.which("Xvfb") is None:
        log("SKIPPED: Xvfb is not installed (bash tools/install-deps installs it)")
        return atspi.SKIPPED
    if not os.access(os.path.join(source, "courtwise"), os.X_OK):
        log(f"FAILED: {source}/courtwise has not been built")
        return 1
    with tempfile.TemporaryDirectory(prefix="courtwise-errors-") as scratch:
        try:
            no_display(source, scratch)
        except Failure as failure:
            log(f"FAILED: {failure}")
            return 1
        return atspi.run_in_session(__file__, [source, scratch])


def main():
    return atspi.script_main(__doc__, inside_session, lambda source: outside(os.path.abspath(source)))


if __name__ == "__main__":
    sys.exit(main())
