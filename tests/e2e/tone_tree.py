#!/usr/bin/python3
"""A sound tree to listen to by machine: every clip a tone of its own pitch.

  tone_tree.py make GAME_DIR TONE_DIR     copies the game folder's programs and
                                          plain wave files, and puts in place of
                                          each clip a short tone made with the
                                          folder's clip converter; writes the
                                          pitch of each clip to TONE_DIR/tones.tsv
  tone_tree.py listen TONE_DIR FILE.wav   prints, in order, each clip heard in a
                                          recording: its time, its name and its
                                          side (L, R or C)
  tone_tree.py pan TONE_DIR FILE.wav CLIP prints where the clip is heard at the
                                          end of the recording, as the game's pan
                                          (hundredths of a decibel, right above
                                          0), or "none" when it is not heard

Clips are told apart by pitch (40 Hz apart from 300 Hz up), sides by which
channel carries the tone. A clip played on one side and again on the other
shows as two entries; clips that start together are listed by name.
"""

import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import wave

import numpy

TONE_RATE = 22050
TONE_SECONDS = 0.2
TONE_AMPLITUDE = 0.2
LOWEST_PITCH = 300.0
PITCH_STEP = 40.0
WINDOW = 8192  # 186 ms at 44.1 kHz: 5.4 Hz per bin, neighbouring pitches 7 bins apart
HOP = 512
PRESENT_DB = -20.0  # below a clip's full level
# A tone is a peak of the spectrum: its bin stands above the bins halfway to
# the neighbouring pitches, where the click of a clip starting or stopping
# spreads but a tone of the neighbour's pitch does not reach.
PEAK_BINS = 2
PEAK_RATIO = 2.0
SAME_ONSET_SECONDS = 0.03


def clip_names(game_dir):
    names = []
    for root, _, files in os.walk(game_dir):
        for name in files:
            if name.endswith(".vgz"):
                names.append(os.path.relpath(os.path.join(root, name), game_dir))
    return sorted(names)


def write_tone(path, pitch):
    """A whole number of cycles, so that a looped clip runs on seamlessly."""
    frames = int(TONE_RATE * TONE_SECONDS)
    t = numpy.arange(frames) / TONE_RATE
    samples = (TONE_AMPLITUDE * 32767 * numpy.sin(2 * numpy.pi * pitch * t)).astype("<i2")
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(TONE_RATE)
        out.writeframes(samples.tobytes())


def make(game_dir, tone_dir):
    converter = os.path.join(game_dir, "courtwise-clip")
    os.makedirs(tone_dir, exist_ok=True)
    for entry in os.listdir(game_dir):
        source = os.path.join(game_dir, entry)
        if os.path.isfile(source) and os.access(source, os.X_OK):
            shutil.copy2(source, os.path.join(tone_dir, entry))
    for root, _, files in os.walk(game_dir):
        for name in files:
            if name.endswith(".wav"):
                relative = os.path.relpath(os.path.join(root, name), game_dir)
                os.makedirs(os.path.dirname(os.path.join(tone_dir, relative)), exist_ok=True)
                shutil.copy2(os.path.join(root, name), os.path.join(tone_dir, relative))
    clips = clip_names(game_dir)
    pitches = [LOWEST_PITCH + PITCH_STEP * index for index in range(len(clips))]
    with tempfile.TemporaryDirectory() as scratch:
        def convert(index):
            tone = os.path.join(scratch, f"{index}.wav")
            write_tone(tone, pitches[index])
            target = os.path.join(tone_dir, clips[index])
            os.makedirs(os.path.dirname(target), exist_ok=True)
            result = subprocess.run([converter, "to-clip", tone, target], capture_output=True, text=True)
            return "" if result.returncode == 0 else f"courtwise-clip refused {clips[index]}: {result.stderr.strip()}"

        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
            refusals = [refusal for refusal in pool.map(convert, range(len(clips))) if refusal]
    if refusals:
        raise SystemExit("\n".join(refusals))
    with open(os.path.join(tone_dir, "tones.tsv"), "w") as table:
        for clip, pitch in zip(clips, pitches):
            table.write(f"{clip}\t{pitch}\n")


def read_tones(tone_dir):
    with open(os.path.join(tone_dir, "tones.tsv")) as table:
        return [(name, float(pitch)) for name, pitch in (line.rstrip("\n").split("\t") for line in table)]


def read_stereo(path):
    """The wave writer's 16-bit stereo recording as two float channels; a file
    still open for writing has no final sizes, so its data runs to its end."""
    with open(path, "rb") as f:
        data = f.read()
    channels, rate, start = recording_format(path, data)
    body = data[start:]
    return split_channels(body[:len(body) // (2 * channels) * 2 * channels], channels, rate)


def recording_format(path, head):
    """Channels, rate and where the samples start, from the file's head."""
    position = head.find(b"data")
    if head[:4] != b"RIFF" or position < 0:
        raise SystemExit(f"{path}: not a recording of the wave writer")
    fmt = head.find(b"fmt ")
    channels, rate = numpy.frombuffer(head[fmt + 10:fmt + 12], "<u2")[0], \
        numpy.frombuffer(head[fmt + 12:fmt + 16], "<u4")[0]
    return int(channels), int(rate), position + 8


def split_channels(body, channels, rate):
    samples = numpy.frombuffer(body, "<i2").reshape(-1, channels).astype(float) / 32768
    return rate, samples[:, 0], samples[:, min(1, channels - 1)]


def onsets(channel, rate, bins, full):
    """Per clip, the times at which its tone starts in one channel."""
    window = numpy.hanning(WINDOW)
    bins = numpy.array(bins)
    present = []
    for i in range(0, max(0, len(channel) - WINDOW), HOP):
        spectrum = numpy.abs(numpy.fft.rfft(channel[i:i + WINDOW] * window))
        level = spectrum[bins]
        present.append((level > full * 10 ** (PRESENT_DB / 20))
                       & (level > PEAK_RATIO * spectrum[bins - PEAK_BINS])
                       & (level > PEAK_RATIO * spectrum[bins + PEAK_BINS]))
    present = numpy.array(present) if present else numpy.zeros((0, len(bins)), bool)
    starts = []
    for clip in range(len(bins)):
        column = present[:, clip]
        for frame in numpy.flatnonzero(column[1:] & ~column[:-1]) + 1:
            starts.append(((frame * HOP + WINDOW / 2) / rate, clip))
        if len(column) and column[0]:
            starts.append((WINDOW / 2 / rate, clip))
    return starts


def listen(tone_dir, recording):
    tones = read_tones(tone_dir)
    rate, left, right = read_stereo(recording)
    bins = [int(round(pitch * WINDOW / rate)) for _, pitch in tones]
    # A tone of the clips' level at full volume, through the Hann window.
    full = TONE_AMPLITUDE * WINDOW / 4
    heard = [(time, clip, "L") for time, clip in onsets(left, rate, bins, full)] + \
            [(time, clip, "R") for time, clip in onsets(right, rate, bins, full)]
    heard.sort()
    events = []
    for time, clip, side in heard:
        # The same clip starting in both channels at once is heard in the middle.
        same = [e for e in events if e[1] == clip and e[2] != side and e[2] != "C"
                and time - e[0] <= SAME_ONSET_SECONDS]
        if same:
            same[0][2] = "C"
            continue
        events.append([time, clip, side])
    # Onsets a hop apart or less are one moment: those are listed by name.
    events.sort(key=lambda e: (round(e[0] * 44100 / HOP), tones[e[1]][0]))
    for time, clip, side in events:
        print(f"{time:.3f}\t{tones[clip][0]}\t{side}")


def read_stereo_tail(path, frames):
    """The last frames of a recording still being written, as two channels."""
    with open(path, "rb") as f:
        channels, rate, start = recording_format(path, f.read(4096))
        frame_bytes = 2 * channels
        end = os.fstat(f.fileno()).st_size
        end -= (end - start) % frame_bytes
        f.seek(max(start, end - frames * frame_bytes))
        body = f.read(end - f.tell())
    return split_channels(body, channels, rate)


def pan(tone_dir, recording, clip):
    """The pan of a looping clip from its level in each channel over the last
    window: the game lowers the far side by the pan's hundredths of a decibel."""
    pitch = dict(read_tones(tone_dir))[clip]
    rate, left, right = read_stereo_tail(recording, WINDOW)
    if len(left) < WINDOW:
        print("none")
        return
    window = numpy.hanning(WINDOW)
    centre = int(round(pitch * WINDOW / rate))

    def level(channel):
        spectrum = numpy.abs(numpy.fft.rfft(channel * window))
        return spectrum[centre - 1:centre + 2].max(), spectrum

    left_level, left_spectrum = level(left)
    right_level, right_spectrum = level(right)
    louder, spectrum = max((left_level, left_spectrum), (right_level, right_spectrum),
                           key=lambda pair: pair[0])
    full = TONE_AMPLITUDE * WINDOW / 4
    heard = louder > full * 10 ** (2 * PRESENT_DB / 20) and \
        louder > PEAK_RATIO * max(spectrum[centre - PEAK_BINS - 1], spectrum[centre + PEAK_BINS + 1])
    if not heard:
        print("none")
        return
    floor = full * 10 ** (-100 / 20)
    print(int(round(2000 * numpy.log10(max(right_level, floor) / max(left_level, floor)))))


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
        return 0
    if len(sys.argv) == 4 and sys.argv[1] == "listen":
        listen(sys.argv[2], sys.argv[3])
        return 0
    if len(sys.argv) == 5 and sys.argv[1] == "pan":
        pan(sys.argv[2], sys.argv[3], sys.argv[4])
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
