#!/usr/bin/env python3
"""Reads what OpenAL Soft's wave writer rendered (16-bit PCM, any channel count).

  wave_levels.py seconds FILE            length of the sound written so far
  wave_levels.py level FILE FROM TO      RMS level (0..1) between two times, in seconds
"""

import struct
import sys


def read_pcm(path):
    """(rate, channels, samples bytes). A file still being written has no final
    chunk sizes yet, so the data runs to the end of the file."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a RIFF WAVE file")
    pos, rate, channels, bits = 12, 0, 0, 0
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if tag == b"fmt ":
            _, channels, rate, _, _, bits = struct.unpack("<HHIIHH", data[pos + 8:pos + 24])
        elif tag == b"data":
            if bits != 16:
                raise ValueError(f"{path}: {bits}-bit samples, expected 16")
            end = len(data) if size == 0 or pos + 8 + size > len(data) else pos + 8 + size
            return rate, channels, data[pos + 8:end]
        pos += 8 + size + (size & 1)
    raise ValueError(f"{path}: no data chunk")


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    rate, channels, samples = read_pcm(sys.argv[2])
    frame = 2 * channels
    if sys.argv[1] == "seconds":
        print(f"{len(samples) // frame / rate:.3f}")
        return 0
    if sys.argv[1] == "level" and len(sys.argv) == 5:
        first = int(float(sys.argv[3]) * rate) * frame
        last = int(float(sys.argv[4]) * rate) * frame
        chunk = samples[max(first, 0):max(last, 0)]
        count = len(chunk) // 2
        if count == 0:
            print("0.000000")
            return 0
        values = struct.unpack(f"<{count}h", chunk[:count * 2])
        print(f"{(sum(v * v for v in values) / count) ** 0.5 / 32768:.6f}")
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
