#!/usr/bin/env python3
"""Makes the game's sound tree from sounds/manifest.tsv.

Each entry is first rendered to an ordinary WAVE file in a cache (espeak-ng and
sox for voices, effects.py for effects), then converted with courtwise-clip into
the game folder (plain WAVE entries are copied). An entry is remade only when
its recipe, the voice settings, the generator or the converter changed, or its
file is missing; entries that left the manifest are removed from the game folder.
A file that a player replaced with a recording of their own is never overwritten.
"""
import argparse
import array
import concurrent.futures
import hashlib
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time
import wave

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import effects  # noqa: E402

HERE = pathlib.Path(__file__).resolve().parent
VOICE_PEAK_DB = -3


class Entry:
    FIELDS = ("path", "load", "rate", "channels", "play", "source", "recipe")

    def __init__(self, fields, line_number):
        if len(fields) != len(self.FIELDS):
            raise ValueError(f"manifest line {line_number}: expected {len(self.FIELDS)} tab-separated fields")
        self.path, self.load, rate, channels, self.play, self.source, self.recipe = fields
        self.rate, self.channels = int(rate), int(channels)
        if self.path != self.path.lower() or "\\" in self.path or self.path.startswith("/"):
            raise ValueError(f"manifest line {line_number}: path must be relative, lower case, with '/'")
        if self.load not in ("plain", "rate", "3d", "wave") or self.source not in ("voice", "effect"):
            raise ValueError(f"manifest line {line_number}: unknown load or source")
        if self.load == "3d" and self.channels != 1:
            raise ValueError(f"manifest line {line_number}: a 3d clip must be mono")

    def line(self):
        return "\t".join(str(getattr(self, f)) for f in self.FIELDS)


def read_manifest(path):
    entries = []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if line.strip() and not line.startswith("#"):
            entries.append(Entry(line.split("\t"), number))
    return entries


def digest(*parts):
    h = hashlib.sha256()
    for part in parts:
        h.update(part if isinstance(part, bytes) else str(part).encode())
        h.update(b"\0")
    return h.hexdigest()


def file_digest(path):
    return hashlib.sha256(pathlib.Path(path).read_bytes()).hexdigest()


def write_wave(path, channels, rate):
    """Writes float channels as 16-bit PCM."""
    frames = array.array("h", (max(-32767, min(32767, round(v * 32767))) for frame in zip(*channels) for v in frame))
    if sys.byteorder == "big":
        frames.byteswap()
    with wave.open(str(path), "wb") as out:
        out.setnchannels(len(channels))
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(frames.tobytes())


def fit_channels(channels, wanted):
    if len(channels) == wanted:
        return channels
    if wanted == 1:
        return [[sum(frame) / len(frame) for frame in zip(*channels)]]
    return [channels[0]] * wanted


def render_voice(entry, settings, target):
    with tempfile.TemporaryDirectory() as scratch:
        spoken = pathlib.Path(scratch) / "spoken.wav"
        subprocess.run(
            ["espeak-ng", "-v", settings.voice, "-s", str(settings.voice_rate), "-w", str(spoken), "--stdin"],
            input=entry.recipe.encode(), check=True, capture_output=True)
        # Trim the synthesiser's silence at both ends so that chained clips follow
        # each other closely, then level and soften the edges against clicks.
        subprocess.run(
            ["sox", str(spoken), "-b", "16", "-e", "signed-integer", str(target),
             "silence", "1", "0.01", "-50d", "reverse", "silence", "1", "0.01", "-50d",
             "fade", "t", "0.01", "reverse", "fade", "t", "0.004",
             "rate", "-h", str(entry.rate), "channels", str(entry.channels),
             "norm", str(VOICE_PEAK_DB), "pad", "0.01", "0.04"],
            check=True, capture_output=True)


def render_effect(entry, target):
    channels = fit_channels(effects.render(entry.recipe, entry.rate), entry.channels)
    write_wave(target, channels, entry.rate)


def recipe_key(entry, settings, driver_digest, effects_digest):
    """Everything the cached rendering of an entry depends on."""
    if entry.source == "voice":
        return digest(entry.line(), settings.voice, settings.voice_rate, driver_digest)
    return digest(entry.line(), driver_digest, effects_digest)


def read_stamp(stamp):
    """What the last write of a file was made from, and the digest of what was written."""
    try:
        product, written = stamp.read_text().split("\n")[:2]
        return product, written
    except (OSError, ValueError):
        return None, None


def is_players_own(output, written):
    """A file that differs from what this tool wrote there was put in place by hand."""
    return written is not None and output.exists() and file_digest(output) != written


def render_cached(entry, settings, recipe):
    """The entry's WAVE rendering, remade when its recipe key changed."""
    cached = settings.cache / (entry.path + ".wav")
    cached_key = settings.cache / (entry.path + ".key")
    if cached.exists() and cached_key.exists() and cached_key.read_text() == recipe:
        return cached, False
    cached.parent.mkdir(parents=True, exist_ok=True)
    partial = cached.with_suffix(".partial.wav")
    if entry.source == "voice":
        render_voice(entry, settings, partial)
    else:
        render_effect(entry, partial)
    partial.replace(cached)
    cached_key.write_text(recipe)
    return cached, True


def make_entry(entry, settings, keys):
    """Brings one file of the tree up to date; returns what was done."""
    output = settings.game_dir / entry.path
    stamp = settings.stamps / (entry.path + ".stamp")
    recipe, product = keys
    made_from, written = read_stamp(stamp)
    if is_players_own(output, written):
        return entry.path, ["kept"]
    if output.exists() and made_from == product:
        return entry.path, []

    cached, rendered = render_cached(entry, settings, recipe)
    output.parent.mkdir(parents=True, exist_ok=True)
    if entry.load == "wave":
        shutil.copyfile(cached, output)
    else:
        subprocess.run([str(settings.converter), "to-clip", str(cached), str(output)],
                       check=True, capture_output=True)
    stamp.parent.mkdir(parents=True, exist_ok=True)
    stamp.write_text(product + "\n" + file_digest(output))
    return entry.path, (["rendered"] if rendered else []) + ["converted"]


def remove_departed(entries, settings):
    """Files this tool made for entries that are no longer in the manifest."""
    wanted = {e.path for e in entries}
    removed = 0
    if not settings.stamps.exists():
        return removed
    for stamp in settings.stamps.rglob("*.stamp"):
        path = stamp.relative_to(settings.stamps).as_posix()[: -len(".stamp")]
        if path not in wanted:
            output = settings.game_dir / path
            if not is_players_own(output, read_stamp(stamp)[1]):
                output.unlink(missing_ok=True)
                removed += 1
            stamp.unlink()
    return removed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--manifest", type=pathlib.Path, required=True)
    parser.add_argument("--game-dir", type=pathlib.Path, required=True)
    parser.add_argument("--work-dir", type=pathlib.Path, required=True, help="cache and stamps")
    parser.add_argument("--converter", type=pathlib.Path, required=True, help="courtwise-clip")
    parser.add_argument("--voice", default="en-us")
    parser.add_argument("--voice-rate", type=int, default=150, help="words per minute")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    settings = parser.parse_args()
    settings.cache = settings.work_dir / "cache"
    settings.stamps = settings.work_dir / "stamps"

    started = time.monotonic()
    try:
        entries = read_manifest(settings.manifest)
    except (OSError, ValueError) as error:
        print(f"error: {error}", file=sys.stderr)
        return 1
    driver_digest, effects_digest = file_digest(__file__), file_digest(HERE / "effects.py")
    converter_digest = file_digest(settings.converter)
    work = []
    for entry in entries:
        recipe = recipe_key(entry, settings, driver_digest, effects_digest)
        work.append((entry, (recipe, digest(recipe, converter_digest))))

    rendered = converted = kept = 0
    failures = []
    with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, settings.jobs)) as pool:
        futures = {pool.submit(make_entry, entry, settings, keys): entry for entry, keys in work}
        for future in concurrent.futures.as_completed(futures):
            try:
                _, did = future.result()
            except (subprocess.CalledProcessError, OSError, ValueError) as error:
                detail = getattr(error, "stderr", b"") or b""
                failures.append(f"{futures[future].path}: {error} {detail.decode(errors='replace').strip()}")
                continue
            rendered += "rendered" in did
            converted += "converted" in did
            kept += "kept" in did
    removed = remove_departed(entries, settings)

    print(f"sound tree: {len(entries)} files, {rendered} rendered, {converted} written, "
          f"{removed} removed, {kept} kept as replaced by hand, {time.monotonic() - started:.1f} s")
    for failure in failures:
        print(f"error: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
