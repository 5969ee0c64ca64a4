"""The game's sound effects, synthesised from nothing but numbers.

Every recipe is deterministic: the same name and settings always give the same
samples, so a rebuild remakes only what changed. Samples are floats in -1..1;
a recipe returns one list per channel (one for mono, two for stereo).

Loops are made seamless in one of two ways: event-based sounds (ball, steps,
typing, music) are rendered past the loop length and the overhang is folded
back onto the start, which makes them exactly periodic; continuous noise (the
court) is cross-faded at equal power over its last stretch.
"""
import math
import random

TWO_PI = 2 * math.pi


# ---------------------------------------------------------------- building blocks


def silence(rate, seconds):
    return [0.0] * int(rate * seconds)


def mix_into(target, source, start, gain=1.0):
    """Adds source into target from sample `start`, growing target if needed."""
    end = start + len(source)
    if end > len(target):
        target.extend([0.0] * (end - len(target)))
    for i, value in enumerate(source):
        target[start + i] += gain * value


def fold_loop(samples, length):
    """Makes a loop of `length` samples: whatever rings on past the end comes back at the start."""
    loop = samples[:length] + [0.0] * max(0, length - len(samples))
    for i in range(length, len(samples)):
        loop[i % length] += samples[i]
    return loop


def crossfade_loop(samples, length):
    """Loops continuous material: the last stretch past `length` fades into the start."""
    fade = len(samples) - length
    loop = samples[:length]
    for i in range(fade):
        t = (i + 0.5) / fade
        loop[i] = samples[i] * math.sin(t * math.pi / 2) + samples[length + i] * math.cos(t * math.pi / 2)
    return loop


def noise(rng, count):
    return [rng.uniform(-1.0, 1.0) for _ in range(count)]


def decay(rate, seconds, tau, attack=0.0005):
    """An envelope with a short linear attack and an exponential decay of time constant tau."""
    count = int(rate * seconds)
    attack_n = max(1, int(rate * attack))
    return [
        (i / attack_n) if i < attack_n else math.exp(-(i - attack_n) / (rate * tau))
        for i in range(count)
    ]


def shaped(signal, envelope):
    return [s * e for s, e in zip(signal, envelope)]


def sine(rate, seconds, freq, phase=0.0):
    step = TWO_PI * freq / rate
    return [math.sin(phase + step * i) for i in range(int(rate * seconds))]


def glide(rate, seconds, start_freq, end_freq):
    """A sine whose pitch slides from start_freq to end_freq."""
    count = int(rate * seconds)
    out, phase = [], 0.0
    for i in range(count):
        freq = start_freq + (end_freq - start_freq) * i / max(1, count - 1)
        phase += TWO_PI * freq / rate
        out.append(math.sin(phase))
    return out


class Biquad:
    """A second-order filter (the well-known audio cookbook forms)."""

    def __init__(self, rate, kind, freq, q=0.707):
        w = TWO_PI * min(freq, rate * 0.45) / rate
        alpha = math.sin(w) / (2 * q)
        cos_w = math.cos(w)
        if kind == "lowpass":
            b = [(1 - cos_w) / 2, 1 - cos_w, (1 - cos_w) / 2]
        elif kind == "highpass":
            b = [(1 + cos_w) / 2, -(1 + cos_w), (1 + cos_w) / 2]
        elif kind == "bandpass":
            b = [alpha, 0.0, -alpha]
        else:
            raise ValueError(kind)
        a0 = 1 + alpha
        self.b = [x / a0 for x in b]
        self.a = [-2 * cos_w / a0, (1 - alpha) / a0]
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0

    def run(self, signal):
        b0, b1, b2 = self.b
        a1, a2 = self.a
        x1, x2, y1, y2 = self.x1, self.x2, self.y1, self.y2
        out = []
        for x in signal:
            y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
            x2, x1, y2, y1 = x1, x, y1, y
            out.append(y)
        self.x1, self.x2, self.y1, self.y2 = x1, x2, y1, y2
        return out


def filtered(rate, signal, kind, freq, q=0.707):
    return Biquad(rate, kind, freq, q).run(signal)


def echo(rate, signal, delay, feedback, count=4):
    """A few fading repeats: enough room to place a sound far away."""
    out = list(signal) + [0.0] * int(rate * delay * count)
    step = int(rate * delay)
    for n in range(1, count + 1):
        gain = feedback**n
        for i, value in enumerate(signal):
            out[i + n * step] += gain * value
    return out


# ---------------------------------------------------------------- sound pieces


def click(rate, rng, tau, ring_freq, ring_q, brightness):
    """One bearing striking the shell: a broadband tick with a short metallic ring."""
    length = tau * 8 + 0.004
    raw = shaped(noise(rng, int(rate * length)), decay(rate, length, tau, attack=0.0001))
    ring = filtered(rate, raw, "bandpass", ring_freq, ring_q)
    return [brightness * r + (1 - brightness) * 3 * g for r, g in zip(raw, ring)]


def thump(rate, rng, freq, seconds, tau, noise_share=0.4, noise_cut=900):
    """A dull blow: a low sine sinking in pitch, with a burst of low noise."""
    body = glide(rate, seconds, freq * 1.4, freq * 0.8)
    grit = filtered(rate, noise(rng, len(body)), "lowpass", noise_cut)
    env = decay(rate, seconds, tau, attack=0.001)
    return [e * ((1 - noise_share) * b + noise_share * 2.5 * g) for b, g, e in zip(body, grit, env)]


def scuff(rate, rng, seconds, centre, q=1.2, rise=0.3):
    """Sole or cloth on the court: band-passed noise that swells and fades."""
    count = int(rate * seconds)
    band = filtered(rate, noise(rng, count), "bandpass", centre, q)
    peak = max(1, int(count * rise))
    return [
        v * (i / peak if i < peak else max(0.0, 1 - (i - peak) / max(1, count - peak)))
        for i, v in enumerate(band)
    ]


def footstep(rate, rng):
    step = thump(rate, rng, rng.uniform(75, 95), 0.12, 0.025, noise_share=0.5)
    mix_into(step, scuff(rate, rng, 0.07, rng.uniform(1800, 2600), rise=0.1), int(rate * 0.005), 0.35)
    return step


def bell(rate, freq, seconds, tau):
    """A soft struck bell: a fundamental with a few slightly stretched partials."""
    count = int(rate * seconds)
    partials = [(1.0, 1.0, 1.0), (2.01, 0.35, 0.6), (3.02, 0.15, 0.4), (4.2, 0.08, 0.25)]
    out = [0.0] * count
    for ratio, gain, life in partials:
        step = TWO_PI * freq * ratio / rate
        for i in range(count):
            out[i] += gain * math.sin(step * i) * math.exp(-i / (rate * tau * life))
    attack = int(rate * 0.003)
    for i in range(min(attack, count)):
        out[i] *= i / attack
    return out


def voice_table(formants, f0, size=2048):
    """One period of a sung vowel: harmonics of f0 weighted by the vowel's formants."""
    table = [0.0] * size
    for k in range(1, int(4000 / f0) + 1):
        freq = k * f0
        gain = sum(amp / (1 + ((freq - centre) / width) ** 2) for centre, width, amp in formants)
        gain /= k**0.5
        for i in range(size):
            table[i] += gain * math.sin(TWO_PI * k * i / size)
    peak = max(abs(v) for v in table)
    return [v / peak for v in table]


def crowd_voice(rate, rng, seconds, formants, start_f0, end_f0):
    """One person in the crowd: a vowel whose pitch slides, with a little wobble."""
    table = voice_table(formants, (start_f0 + end_f0) / 2)
    size = len(table)
    count = int(rate * seconds)
    wobble_rate, wobble_phase = rng.uniform(4, 6.5), rng.uniform(0, TWO_PI)
    out, phase = [], rng.uniform(0, size)
    for i in range(count):
        t = i / count
        f0 = start_f0 + (end_f0 - start_f0) * t
        f0 *= 1 + 0.015 * math.sin(wobble_phase + TWO_PI * wobble_rate * i / rate)
        phase = (phase + f0 * size / rate) % size
        envelope = min(1.0, t / 0.12) * min(1.0, (1 - t) / 0.35)
        out.append(table[int(phase)] * envelope)
    return out


# ---------------------------------------------------------------- recipes


def ball(rate, seconds=1.6):
    """The blind-tennis ball in flight: bearings rattling inside a spinning shell."""
    rng = random.Random(7)
    length = int(rate * seconds)
    out = [0.0] * length
    spin = 5.0  # the rattle swells with each half turn of the ball
    t = 0.0
    while t < seconds:
        t += rng.expovariate(140)
        swell = 0.35 + 0.65 * abs(math.sin(math.pi * spin * t))
        tick = click(rate, rng, rng.uniform(0.0004, 0.0012), rng.uniform(2500, 6500), 6, 0.55)
        mix_into(out, tick, int(t * rate), swell * rng.uniform(0.4, 1.0))
    hiss = filtered(rate, noise(random.Random(8), len(out)), "highpass", 3000)
    out = [o + 0.04 * h for o, h in zip(out, hiss)]
    return [fold_loop(out, length)]


def steps(rate, seconds=1.2, steps=4):
    """Running steps on a hard court, an even number so left and right alternate."""
    rng = random.Random(11)
    length = int(rate * seconds)
    out = [0.0] * length
    for n in range(int(steps)):
        at = int(length * n / steps + rng.uniform(-0.008, 0.008) * rate) % length
        mix_into(out, footstep(rate, rng), at, 0.85 if n % 2 else 1.0)
    return [fold_loop(out, length)]


def fall(rate):
    rng = random.Random(21)
    out = silence(rate, 1.1)
    mix_into(out, scuff(rate, rng, 0.3, 1400, q=0.8, rise=0.7), 0, 0.5)
    mix_into(out, thump(rate, rng, 55, 0.45, 0.12, noise_share=0.5), int(rate * 0.28))
    mix_into(out, thump(rate, rng, 70, 0.25, 0.05), int(rate * 0.43), 0.5)
    for at in (0.36, 0.44):  # the racket clattering down
        clatter = click(rate, rng, 0.004, rng.uniform(1600, 2200), 12, 0.2)
        mix_into(out, clatter, int(rate * at), 0.5)
    return [out]


def get_up(rate):
    rng = random.Random(22)
    out = silence(rate, 1.0)
    mix_into(out, scuff(rate, rng, 0.4, 1100, q=0.7, rise=0.6), 0, 0.45)
    for at in (0.45, 0.72):
        mix_into(out, footstep(rate, rng), int(rate * at))
    return [out]


def beeps(rate, freq=1320, count=2):
    """The side-line signal: short high beeps, easy to tell from every other sound."""
    out = []
    tone = sine(rate, 0.09, freq)
    edge = int(rate * 0.005)
    for i in range(edge):
        tone[i] *= i / edge
        tone[-1 - i] *= i / edge
    for _ in range(int(count)):
        out += tone + silence(rate, 0.06)
    return [out]


def knock(rate, freq=880):
    """The middle mark: a dry wooden tick."""
    rng = random.Random(31)
    body = shaped(sine(rate, 0.12, freq), decay(rate, 0.12, 0.018, attack=0.0005))
    top = shaped(sine(rate, 0.12, freq * 2.6), decay(rate, 0.12, 0.006, attack=0.0005))
    tick = shaped(noise(rng, len(body)), decay(rate, 0.12, 0.0015, attack=0.0001))
    return [[b + 0.4 * t + 0.3 * k for b, t, k in zip(body, top, tick)]]


def racket(rate, pitch=700, distance="near", zing=0):
    """A racket striking the ball: a sharp crack, the strings' ping and a little rattle."""
    rng = random.Random(int(pitch) * 3 + int(zing))
    length = 0.35
    crack = shaped(noise(rng, int(rate * length)), decay(rate, length, 0.0012, attack=0.0001))
    strings = [0.0] * int(rate * length)
    for ratio, gain, tau in ((1.0, 1.0, 0.05), (2.3, 0.5, 0.03), (3.9, 0.25, 0.02)):
        mix_into(strings, shaped(sine(rate, length, pitch * ratio), decay(rate, length, tau, attack=0.0002)), 0, gain)
    frame = thump(rate, rng, 150, length, 0.02, noise_share=0.3)
    out = [1.2 * c + 0.6 * s + 0.5 * f for c, s, f in zip(crack, strings, frame)]
    for n in range(6):
        mix_into(out, click(rate, rng, 0.0006, rng.uniform(3000, 6000), 6, 0.5), int(rate * (0.01 + 0.012 * n)), 0.25)
    if zing:
        sweep = shaped(glide(rate, 0.12, 2200, 4200), decay(rate, 0.12, 0.04, attack=0.01))
        mix_into(out, sweep, int(rate * 0.015), 0.18)
    if distance == "far":
        out = filtered(rate, out, "lowpass", 2500)
        out = echo(rate, out, 0.07, 0.3)
    return [out]


def swish(rate):
    """A racket swung through empty air."""
    rng = random.Random(41)
    count = int(rate * 0.4)
    raw = noise(rng, count)
    out, chunk = [], 256
    for start in range(0, count, chunk):
        t = start / count
        centre = 500 + 2200 * math.sin(math.pi * min(1.0, t * 1.2))
        out += filtered(rate, raw[start:start + chunk], "bandpass", centre, 1.5)
    return [[v * math.sin(math.pi * i / count) ** 2 for i, v in enumerate(out)]]


def applause(rate, seed=1, seconds=2.2):
    """A small crowd clapping: each clapper has a hand size of their own and a tempo."""
    rng = random.Random(100 + int(seed))
    out = silence(rate, seconds + 0.1)
    for _ in range(28):
        tempo = rng.uniform(3.2, 5.2)
        centre, q = rng.uniform(900, 2600), rng.uniform(1.0, 2.2)
        t = rng.uniform(0, 0.25)
        stop = seconds - rng.uniform(0.0, 0.9)
        while t < stop:
            fade = min(1.0, (stop - t) / 0.5)
            clap = shaped(noise(rng, int(rate * 0.03)), decay(rate, 0.03, rng.uniform(0.003, 0.007), attack=0.0003))
            mix_into(out, filtered(rate, clap, "bandpass", centre, q), int(t * rate), fade * rng.uniform(0.6, 1.0))
            t += 1 / tempo + rng.uniform(-0.02, 0.02)
    return [out]


def crowd(rate, mood="groan"):
    """The crowd after a point: a falling "oh" for a lost point, a rising cheer for a won one."""
    rng = random.Random(51 if mood == "groan" else 52)
    seconds = 1.6 if mood == "groan" else 2.2
    oh = [(500, 90, 1.0), (850, 110, 0.5), (2400, 200, 0.1)]
    yeah = [(750, 110, 1.0), (1750, 150, 0.6), (2600, 200, 0.15)]
    out = silence(rate, seconds + 0.3)
    for n in range(12):
        base = rng.choice((110, 130, 150, 210, 240)) * rng.uniform(0.93, 1.07)
        start = rng.uniform(0, 0.15)
        length = seconds - start - rng.uniform(0, 0.3)
        if mood == "groan":
            person = crowd_voice(rate, rng, length, oh, base * 1.25, base * 0.8)
        else:
            person = crowd_voice(rate, rng, length, yeah, base * 1.1, base * 1.5)
        mix_into(out, person, int(start * rate), rng.uniform(0.5, 1.0))
    breath = filtered(rate, noise(rng, len(out)), "bandpass", 1200, 0.6)
    out = [o + 0.25 * b * math.sin(math.pi * min(1.0, i / len(out))) for i, (o, b) in enumerate(zip(out, breath))]
    if mood == "cheer":
        mix_into(out, applause(rate, seed=9, seconds=seconds)[0], 0, 1.5)
        whistle = shaped(glide(rate, 0.5, 2300, 2900), [math.sin(math.pi * i / (rate * 0.5)) for i in range(int(rate * 0.5))])
        mix_into(out, whistle, int(rate * 0.3), 0.25)
    return [out]


def bounces(rate, count=2):
    """The player bouncing a new ball before the serve."""
    rng = random.Random(61)
    out = silence(rate, 0.45 * int(count) + 0.4)
    for n in range(int(count)):
        at = int(rate * 0.45 * n)
        mix_into(out, thump(rate, rng, 130, 0.12, 0.02, noise_share=0.35, noise_cut=2500), at)
        for k in range(14):
            tick = click(rate, rng, 0.0006, rng.uniform(2500, 6000), 6, 0.55)
            mix_into(out, tick, at + int(rate * (0.004 + rng.uniform(0, 0.12))), 0.5 * math.exp(-k / 6))
    return [out]


def court(rate, seconds=10):
    """The court's background: a crowd murmuring, slightly different on each side."""
    channels = []
    for side in range(2):
        rng = random.Random(70 + side)
        total = int(rate * (seconds + 0.6))
        murmur = filtered(rate, noise(rng, total), "bandpass", 450, 0.5)
        murmur = filtered(rate, murmur, "lowpass", 1400)
        air = filtered(rate, noise(rng, total), "highpass", 4000)
        waves = [(rng.uniform(0.07, 0.4), rng.uniform(0, TWO_PI)) for _ in range(3)]
        out = []
        for i in range(total):
            t = i / rate
            swell = 1 + 0.25 * sum(math.sin(p + TWO_PI * f * t) for f, p in waves) / 3
            out.append(swell * murmur[i] + 0.05 * air[i])
        channels.append(crossfade_loop(out, int(rate * seconds)))
    return channels


CHORDS = {  # chord tones as MIDI note numbers
    "C": (48, 60, 64, 67), "Am": (45, 57, 60, 64), "F": (41, 57, 60, 65), "G": (43, 59, 62, 67),
    "Fmaj7": (41, 57, 64, 65), "Em7": (40, 55, 62, 64), "Dm7": (38, 57, 60, 65), "Cmaj7": (36, 55, 64, 71),
}


def midi_hz(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def pluck(rate, freq, seconds, tau):
    tone = [math.sin(TWO_PI * freq * i / rate) + 0.3 * math.sin(2 * TWO_PI * freq * i / rate) for i in range(int(rate * seconds))]
    return shaped(tone, decay(rate, seconds, tau, attack=0.004))


def pad(rate, freq, seconds):
    count = int(rate * seconds)
    edge = int(rate * 0.4)
    out = []
    for i in range(count):
        level = min(1.0, i / edge, (count - i) / edge)
        x = TWO_PI * freq * i / rate
        out.append(level * (math.sin(x) + 0.2 * math.sin(2 * x) + 0.1 * math.sin(3 * x)))
    return out


def render_music(rate, chords, beats_per_chord, bpm, arpeggio, bell_tone):
    """Chords held by a soft pad, a bass note each, and an arpeggio passing between the ears."""
    beat = 60 / bpm
    length = int(rate * beat * beats_per_chord * len(chords))
    left, right = [0.0] * length, [0.0] * length
    for n, name in enumerate(chords):
        notes = CHORDS[name]
        start = int(rate * beat * beats_per_chord * n)
        span = beat * beats_per_chord
        for note in notes[1:]:
            voice = pad(rate, midi_hz(note), span + 0.3)
            mix_into(left, voice, start, 0.08)
            mix_into(right, voice, start, 0.08)
        bass = pluck(rate, midi_hz(notes[0]), span, 0.6)
        mix_into(left, bass, start, 0.3)
        mix_into(right, bass, start, 0.3)
        steps_per_beat = 2
        for k in range(beats_per_chord * steps_per_beat):
            note = notes[1 + arpeggio[k % len(arpeggio)]] + 12
            tone = bell(rate, midi_hz(note), 1.2, 0.35) if bell_tone else pluck(rate, midi_hz(note), 0.9, 0.22)
            at = start + int(rate * beat * k / steps_per_beat)
            near, far = (left, right) if k % 2 == 0 else (right, left)
            mix_into(near, tone, at, 0.16)
            mix_into(far, tone, at, 0.07)
    return [fold_loop(left, length), fold_loop(right, length)]


def menu_music(rate):
    return render_music(rate, ["C", "Am", "F", "G"], 4, 84, (0, 1, 2, 1), bell_tone=False)


def pause_music(rate):
    return render_music(rate, ["Fmaj7", "Em7", "Dm7", "Cmaj7"], 2, 60, (2, 1, 0, 1), bell_tone=True)


def typing(rate, seconds=2.4):
    """Someone typing: key clicks at an uneven pace, now and then the space bar."""
    rng = random.Random(81)
    length = int(rate * seconds)
    out = [0.0] * length
    t = 0.0
    while t < seconds:
        space = rng.random() < 0.15
        key = click(rate, rng, 0.0015 if space else 0.0008, 1800 if space else 3200, 4, 0.4)
        knock_tone = shaped(sine(rate, 0.03, 260 if space else 420), decay(rate, 0.03, 0.006))
        mix_into(out, key, int(t * rate), 0.8)
        mix_into(out, knock_tone, int(t * rate), 0.3)
        t += rng.uniform(0.08, 0.2) + (0.15 if space else 0.0)
    return [fold_loop(out, length)]


def chime(rate, notes="1319,1047", gap=0.2):
    """A signal of a few bell notes."""
    freqs = [float(f) for f in str(notes).split(",")]
    out = []
    for n, freq in enumerate(freqs):
        mix_into(out, bell(rate, freq, 0.9, 0.25), int(rate * gap * n), 0.8)
    return [out]


RECIPES = {
    "ball": ball, "steps": steps, "fall": fall, "get_up": get_up, "beeps": beeps, "knock": knock,
    "racket": racket, "swish": swish, "applause": applause, "crowd": crowd, "bounces": bounces,
    "court": court, "menu_music": menu_music, "pause_music": pause_music, "typing": typing,
    "chime": chime,
}

# Peak level of each recipe, in dB below full scale: voices are levelled at -3 dB, and
# whatever plays under them (court, music, crowd) stays well below.
PEAK_DB = {"court": -23, "menu_music": -21, "pause_music": -16, "applause": -8, "crowd": -7, "typing": -10}


def parse_settings(words):
    settings = {}
    for word in words:
        key, _, value = word.partition("=")
        try:
            settings[key] = float(value) if "." in value else int(value)
        except ValueError:
            settings[key] = value
    return settings


def render(recipe, rate):
    """Runs a recipe line ("racket pitch=700 distance=near"); returns levelled channels."""
    name, *words = recipe.split()
    if name not in RECIPES:
        raise ValueError(f"unknown effect recipe {name!r}")
    channels = RECIPES[name](rate, **parse_settings(words))
    peak = max(max(abs(v) for v in channel) for channel in channels) or 1.0
    gain = 10 ** (PEAK_DB.get(name, -3) / 20) / peak
    return [[v * gain for v in channel] for channel in channels]
