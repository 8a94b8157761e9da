#!/usr/bin/python3
"""The lip-sync mouth models from synthesised speech, reproducibly.

Steps (each a subcommand; `make lipsync-models` runs them all through
make_models.sh):

  plan      the corpus plan: every utterance with its set, synthesiser,
            voice, rate, pitch and text (pinned below, texts in texts/)
  prepare   per utterance: 8 kHz mono 16-bit speech (sox from the
            synthesiser's own rate, then fixed padding and a faint fixed
            noise floor), and its mouth track, one mouth per 10 ms frame
  train     the eight mouth models and the bigram from the features that
            the recogniser's own front end wrote (vz_lipsync_features),
            written as the float-token files bigram.bin and A.bin ... X.bin
  lists     the evaluation lists of each set ("<speech.wav> <track>")
  fixture   a short utterance of the held-out synthesiser with its track

Everything is deterministic: fixed seeds, one thread, sorted orders, and
values written as 32-bit floats through numpy's own rounding.
"""

import argparse
import gzip
import re
import math
import os
import struct
import subprocess
import sys
import zlib

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
MOUTHS = "ABCDEFGX"
SEED = 20261217

# Stream layout of the decoder's observation (c1..c8, dc1..dc8, ddc1..ddc8,
# E, dE, ddE) and the model shape the reader expects.
STREAM_WIDTHS = (8, 8, 8, 3)
N_STATES = 5
N_EMIT = 3
N_MIX = 7
FRAME_PERIOD = 0.010
WINDOW_CENTRE = 0.0125  # a 25 ms window starting at the frame's time
PAD_SECONDS = 0.30
NOISE_SIGMA = 6.0       # the noise floor, in 16-bit steps

# The pinned corpus: four synthesiser families, each with voices unlike the
# others'; rates and pitches cycle over the texts.
ESPEAK_TRAIN_VOICES = ["en-us+m1", "en-us+f2", "en+m3", "en-gb-x-rp+f3", "en-029+m6", "en-us-nyc+f1"]
ESPEAK_HELD_VOICES = ["en-us+m4", "en-gb-scotland+f4", "en-gb-x-gbclan+m2"]
ESPEAK_RATES = [140, 165, 190]
ESPEAK_PITCHES = [35, 50, 65]
FLITE_VOICES = ["slt", "rms", "awb", "kal16"]
FLITE_RATES = [100, 90, 110]
FESTIVAL_VOICES = ["kal_diphone", "ked_diphone", "cmu_us_slt_arctic_hts"]
FESTIVAL_RATES = [100, 88, 112]
PICO_VOICES = ["en-US", "en-GB"]
FAMILIES = ("espeak", "flite", "festival", "pico")
# The variety "prompts": recorded human speech trained on beside the
# synthesisers and never left out, a telephone system's English prompts read
# by one speaker (asterisk-core-sounds-en-wav, CC-BY-SA 3.0), each with its text.
PROMPTS_DIR = "/usr/share/asterisk/sounds/en_US_f_Allison/"
PROMPTS_TEXTS = "/usr/share/doc/asterisk-core-sounds-en/core-sounds-en.txt.gz"
PROMPTS_HELD_EVERY = 5   # every fifth prompt is held out
# The families whose phone times come from the forced aligner.
ALIGNED_FAMILIES = ("pico", "prompts")

# Frame-level discriminative training after the maximum-likelihood passes:
# passes, and the scale on the states' log likelihoods in their posteriors.
DISCRIMINATIVE_PASSES = 4
DISCRIMINATIVE_SCALE = 0.2

# Share of training utterances that go through the augmentation chain.
AUGMENT_SHARE = 0.7

# More training variety, each kind asked for by `--variety` (none by default;
# the committed models use none):
# "espeak-voices", "flite-voices": further training voices, never held out:
# espeak-ng's other variants, and each flite voice at another mean pitch.
EXTRA_ESPEAK_VOICES = ["en-us+klatt", "en+f5", "en-us+m7"]
EXTRA_FLITE_VOICES = [("slt", 125), ("rms", 140), ("awb", 150), ("kal16", 140)]
# "copies": every training utterance once more through a second, broader
# recording chain (speed, level, phone and cheap-microphone bands, small
# rooms, noise at several SNRs, a mu-law or MP3 round trip).
VARIETIES = ("espeak-voices", "flite-voices", "copies", "prompts")


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        return [l.strip() for l in f if l.strip() and not l.startswith("#")]


def make_plan(texts_dir, limit=None, variety=()):
    """[(id, set, family, voice, rate, pitch, text)] in a fixed order; set is
    "train" (training texts) or "held" (held-out texts, and espeak-ng's
    held-out voices)."""
    train = read_lines(os.path.join(texts_dir, "train.txt"))
    held = read_lines(os.path.join(texts_dir, "heldout.txt"))
    if limit:
        train = train[:limit]
        held = held[:max(2, limit // 4)]
    plan = []

    def add(set_name, family, voices, texts, rate_of, pitch_of, tag=""):
        for vi, voice in enumerate(voices):
            for ti, text in enumerate(texts):
                k = vi + ti
                uid = "%s-%s-%s%s-%03d" % (set_name, family, re.sub(r"[^A-Za-z0-9]", "_", voice), tag, ti)
                plan.append((uid, set_name, family, voice, rate_of(k), pitch_of(k), text))

    er = lambda k: ESPEAK_RATES[k % 3]
    ep = lambda k: ESPEAK_PITCHES[(k // 3) % 3]
    add("train", "espeak", ESPEAK_TRAIN_VOICES, train, er, ep)
    add("held", "espeak", ESPEAK_TRAIN_VOICES + ESPEAK_HELD_VOICES, held, er, ep)
    for set_name, texts in (("train", train), ("held", held)):
        add(set_name, "flite", FLITE_VOICES, texts, lambda k: FLITE_RATES[k % 3], lambda k: 0)
        add(set_name, "festival", FESTIVAL_VOICES, texts, lambda k: FESTIVAL_RATES[k % 3], lambda k: 0)
        add(set_name, "pico", PICO_VOICES, texts, lambda k: 100, lambda k: 0)
    for i, (name, text) in enumerate(prompt_texts(limit) if "prompts" in variety else []):
        set_name = "held" if i % PROMPTS_HELD_EVERY == PROMPTS_HELD_EVERY - 1 else "train"
        plan.append(("%s-prompts-%s" % (set_name, re.sub(r"[^A-Za-z0-9]", "_", name)), set_name, "prompts",
                     name, 100, 0, text))
    # The further voices, training texts only.
    if "espeak-voices" in variety:
        add("voice", "espeak", EXTRA_ESPEAK_VOICES, train, lambda k: ESPEAK_RATES[(k + 1) % 3], ep)
    if "flite-voices" in variety:
        for voice, f0 in EXTRA_FLITE_VOICES:
            add("voice", "flite", [voice], train, lambda k: FLITE_RATES[(k + 1) % 3], lambda k, f0=f0: f0,
                tag="_f%d" % f0)
    # The second chain's copies of the training utterances.
    if "copies" in variety:
        for uid, set_name, family, voice, rate, pitch, text in list(plan):
            if set_name == "train":
                plan.append((copy_uid(uid), "copy", family, voice, rate, pitch, text))
    return plan


def prompt_texts(limit=None):
    """[(file name, text)] of the prompts whose text is plain words the
    pronouncing dictionary holds, sorted by name. Prompts with digits or
    signs ("press * or #") or a bracketed note (tones, the sign a letter
    stands for) are left out: how they were read is not in their text."""
    if not os.path.exists(PROMPTS_TEXTS):
        raise SystemExit("%s is missing (asterisk-core-sounds-en)" % PROMPTS_TEXTS)
    lex = load_lexicon()
    out = []
    with gzip.open(PROMPTS_TEXTS, "rt", encoding="utf-8") as f:
        for line in f:
            m = re.match(r"^([^;:\s][^:]*):\s*(.*)$", line.strip())
            if not m:
                continue
            name, text = m.groups()
            if not os.path.exists(os.path.join(PROMPTS_DIR, name + ".wav")):
                continue
            if re.search(r"[^A-Za-z' .,;:?!-]", text) or not words_of(text):
                continue
            if any(w not in lex for w in words_of(text)):
                continue
            out.append((name, text))
    out.sort()
    return out[:limit * 2] if limit else out


def copy_uid(uid):
    return "copy-" + uid[len("train-"):]


def source_uid(uid):
    """The utterance whose synthesis a copy shares."""
    return "train-" + uid[len("copy-"):] if uid.startswith("copy-") else uid


def write_plan(plan, path, sets, families=("espeak", "flite")):
    """The synthesis plan of the corpus tool (espeak-ng and flite, through
    their C APIs) for the given sets; festival and pico run from here."""
    with open(path, "w", encoding="utf-8") as f:
        for uid, set_name, family, voice, rate, pitch, text in plan:
            if family in families and set_name in sets:
                f.write("%s\t%s\t%s\t%d\t%d\t%s\n" % (uid, family, voice, rate, pitch, text))


def load_phone_table():
    table = {}
    for line in read_lines(os.path.join(HERE, "phones.tsv")):
        engine, phone, mouth = line.split("\t")
        table[(engine, phone)] = mouth
    return table


def read_phones(path):
    out = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            a, b, name = line.rstrip("\n").split(" ", 2)
            out.append((float(a), float(b), name))
    return out


def read_wave(path):
    with open(path, "rb") as f:
        b = f.read()
    if b[:4] != b"RIFF" or b[8:12] != b"WAVE":
        raise ValueError("%s: not a WAVE file" % path)
    pos, rate, data = 12, None, None
    while pos + 8 <= len(b):
        tag, size = b[pos:pos + 4], struct.unpack("<I", b[pos + 4:pos + 8])[0]
        body = b[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt, ch, rate, _, _, bits = struct.unpack("<HHIIHH", body[:16])
            if fmt != 1 or ch != 1 or bits != 16:
                raise ValueError("%s: not 16-bit mono PCM" % path)
        elif tag == b"data":
            data = np.frombuffer(body, dtype="<i2").astype(np.int32)
        pos += 8 + size + (size & 1)
    return rate, data


def write_wave(path, rate, samples):
    s = np.clip(samples, -32768, 32767).astype("<i2").tobytes()
    hdr = b"RIFF" + struct.pack("<I", 36 + len(s)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16) + b"data" + struct.pack("<I", len(s))
    with open(path, "wb") as f:
        f.write(hdr + s)


def frame_count(n_samples):
    return 0 if n_samples < 200 else (n_samples - 200) // 80 + 1


def mouth_track(phones, engine, table, n_frames, offset):
    """One mouth per analysis frame: the phone under the window's centre."""
    track = []
    j = 0
    for i in range(n_frames):
        t = i * FRAME_PERIOD + WINDOW_CENTRE - offset
        while j < len(phones) and phones[j][1] <= t:
            j += 1
        mouth = "X"
        if j < len(phones) and phones[j][0] <= t < phones[j][1]:
            key = (engine, phones[j][2])
            if key not in table:
                raise KeyError("no mouth for %s phone %r (add it to phones.tsv)" % key)
            mouth = table[key]
        track.append(mouth)
    return "".join(track)


# --- festival and pico -----------------------------------------------------

def scheme_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def synth_festival(plan, corpus):
    """Each festival voice in one batch run: the wave at the voice's rate and
    the segment ends festival computed (its phones, in the radio set)."""
    by_voice = {}
    for uid, set_name, family, voice, rate, _pitch, text in plan:
        if family == "festival" and set_name != "copy":
            by_voice.setdefault(voice, []).append((uid, rate, text))
    for voice, items in sorted(by_voice.items()):
        script = os.path.join(corpus, "festival-%s.scm" % voice)
        with open(script, "w", encoding="utf-8") as f:
            f.write("(voice_%s)\n" % voice)
            for uid, rate, text in items:
                base = os.path.join(corpus, uid)
                f.write("(Parameter.set 'Duration_Stretch %.2f)\n" % (rate / 100.0))
                f.write("(set! u (utt.synth (Utterance Text %s)))\n" % scheme_string(text))
                f.write("(utt.save.wave u %s 'riff)\n" % scheme_string(base + ".native.wav"))
                f.write("(utt.save.segs u %s)\n" % scheme_string(base + ".segs"))
        subprocess.run(["festival", "-b", script], check=True, stdout=subprocess.DEVNULL)
        for uid, _rate, _text in items:
            segs = os.path.join(corpus, uid + ".segs")
            phones, start = [], 0.0
            with open(segs, encoding="utf-8") as f:
                body = f.read().split("#", 1)[1]
            for line in body.splitlines():
                parts = line.split()
                if len(parts) != 3:
                    continue
                end = float(parts[0])
                if end > start:
                    phones.append((start, end, parts[2]))
                start = end
            write_phones(os.path.join(corpus, uid + ".phn"), phones)
            os.remove(segs)


def write_phones(path, phones):
    with open(path, "w", encoding="utf-8") as f:
        for a, b, name in phones:
            f.write("%.4f %.4f %s\n" % (a, b, name))


SPHINX = "/usr/share/pocketsphinx/model/en-us/"
# Words of the pinned texts that the pronouncing dictionary lacks.
EXTRA_WORDS = {"purred": ["P", "ER", "D"]}


def words_of(text):
    return re.findall(r"[a-z']+", text.lower())


def load_lexicon():
    lex = dict((w, list(p)) for w, p in EXTRA_WORDS.items())
    with open(SPHINX + "cmudict-en-us.dict", encoding="utf-8") as f:
        for line in f:
            p = line.split()
            if p and p[0] not in lex:
                lex[p[0]] = p[1:]
    return lex


class Aligner:
    """A forced phone alignment by pocketsphinx's US English acoustic model
    (trained on human speech): each phone of the text's first pronunciation
    is a word of a one-path grammar, silences may fall between them."""

    def __init__(self, work):
        from pocketsphinx import Decoder
        self.lex = load_lexicon()
        self.work = work
        self.dict_path = os.path.join(work, "phones.dict")
        phones = sorted(set(p for ps in self.lex.values() for p in ps))
        with open(self.dict_path, "w") as f:
            for p in phones:
                f.write("%s %s\n" % (p.lower(), p))
        self.Decoder = Decoder

    def align(self, wav16k, text, phones=None):
        """phones: the pronunciation when the dictionary's first one is not
        what was said (a letter read by its name)."""
        if phones is None:
            phones = []
            for w in words_of(text):
                if w not in self.lex:
                    raise KeyError("no pronunciation of %r (add it to EXTRA_WORDS)" % w)
                phones.extend(self.lex[w])
        gram = os.path.join(self.work, "align.jsgf")
        with open(gram, "w") as f:
            f.write("#JSGF V1.0;\ngrammar a;\npublic <u> = %s;\n" % " ".join(p.lower() for p in phones))
        cfg = self.Decoder.default_config()
        cfg.set_string("-hmm", SPHINX + "en-us")
        cfg.set_string("-dict", self.dict_path)
        cfg.set_string("-jsgf", gram)
        cfg.set_string("-logfn", "/dev/null")
        d = self.Decoder(cfg)
        rate, x = read_wave(wav16k)
        if rate != 16000:
            raise ValueError("%s: the aligner takes 16 kHz speech" % wav16k)
        d.start_utt()
        d.process_raw(x.astype("<i2").tobytes(), False, True)
        d.end_utt()
        out = []
        for s in d.seg():
            name = s.word.lower()
            if name.startswith("<") or name.startswith("["):
                name = "sil"
            out.append((s.start_frame * 0.01, (s.end_frame + 1) * 0.01, name))
        if sum(1 for o in out if o[2] != "sil") != len(phones):
            return None
        return out


def aligned_family(plan, corpus, aligner, log, family, make):
    """The utterances of a family without phone times: make(uid, voice,
    native, text) writes the native speech and gives the 16 kHz speech to
    align (the native file itself, or a copy it made); the aligner finds
    the phones. An utterance the aligner cannot follow is left out."""
    dropped = []
    for uid, set_name, fam, voice, _rate, _pitch, text in plan:
        if fam != family or set_name == "copy":
            continue
        wav = os.path.join(corpus, uid + ".native.wav")
        wav16 = make(uid, voice, wav, text)
        phones = aligner.align(wav16, text)
        if wav16 != wav:
            os.remove(wav16)
        if phones is None:
            dropped.append(uid)
            os.remove(wav)
            continue
        write_phones(os.path.join(corpus, uid + ".phn"), phones)
    for uid in dropped:
        log("%s: %s not aligned, left out" % (family, uid))
    return dropped


def synth_pico(plan, corpus, aligner, log):
    """pico2wave gives no phone times: the aligner finds them."""
    def make(_uid, voice, wav, text):
        subprocess.run(["pico2wave", "-l", voice, "-w", wav, text], check=True)
        return wav
    return aligned_family(plan, corpus, aligner, log, "pico", make)


def take_prompts(plan, corpus, aligner, log):
    """The recorded prompts as utterances of the corpus: the recording as it
    is, its phone times from the aligner (on a 16 kHz copy)."""
    def make(uid, name, wav, _text):
        wav16 = os.path.join(corpus, uid + ".16k.wav")
        subprocess.run(["sox", "-D", "-V1", os.path.join(PROMPTS_DIR, name + ".wav"), "-c", "1", "-b", "16",
                        "-e", "signed-integer", wav], check=True)
        subprocess.run(["sox", "-D", "-V1", wav, "-r", "16000", wav16], check=True)
        return wav16
    return aligned_family(plan, corpus, aligner, log, "prompts", make)


# Human speech: the pocketsphinx test recordings (CMU's read cards and
# commands, and LibriVox public-domain readings), with their transcripts.
HUMAN_DIR = "/usr/share/pocketsphinx/test/data/"


def human_items():
    items = []
    for sub, name in (("librivox", "transcription"), ("cards", "cards.transcription")):
        with open(os.path.join(HUMAN_DIR, sub, name), encoding="utf-8") as f:
            for line in f:
                m = re.match(r"\s*<s>(.*)</s>\s*\((.*)\)", line)
                if m:
                    items.append(("human-%s-%s" % (sub, m.group(2).strip()[-4:]),
                                  os.path.join(HUMAN_DIR, sub, m.group(2).strip() + ".wav"), m.group(1)))
    items.append(("human-goforward", os.path.join(HUMAN_DIR, "goforward.raw"), "go forward ten meters"))
    return items + letter_items()


# Letters of the alphabet read by their names by two people, a US English
# and a British English speaker (klettres-data). The dictionary's entry of
# each single letter is its name, except "a" (first AH); the British
# speaker's z is "zed" and r has no R (forced in, it gets the shortest
# phone the aligner allows).
LETTERS_DIR = "/usr/share/klettres/"
LETTER_SPEAKERS = (("en", "en/alpha", str.upper), ("engb", "en_GB/alpha", str.lower))
LETTER_PHONES = {("en", "a"): ["EY"], ("engb", "a"): ["EY"], ("engb", "r"): ["AA"], ("engb", "z"): ["Z", "EH", "D"]}
LETTERS_PREFIX = "human-letters-"


def letter_items():
    items = []
    for speaker, sub, case in LETTER_SPEAKERS:
        for letter in "abcdefghijklmnopqrstuvwxyz":
            items.append((LETTERS_PREFIX + "%s-%s" % (speaker, letter),
                          os.path.join(LETTERS_DIR, sub, case(letter) + ".ogg"), letter,
                          LETTER_PHONES.get((speaker, letter))))
    return items


def make_human(corpus, aligner, table, log):
    uids = []
    for uid, src, text, *given in human_items():
        wav16 = os.path.join(corpus, uid + ".16k.wav")
        head = ["-t", "raw", "-r", "16000", "-e", "signed-integer", "-b", "16", "-c", "1"] if src.endswith(".raw") else []
        subprocess.run(["sox", "-D", "-V1"] + head + [src, "-r", "16000", "-c", "1", "-b", "16", wav16], check=True)
        phones = aligner.align(wav16, text, given[0] if given else None)
        if phones is None:
            log("human: %s not aligned, left out" % uid)
            continue
        wav8 = os.path.join(corpus, uid + ".wav")
        subprocess.run(["sox", "-D", "-V1", wav16, "-r", "8000", "-c", "1", "-b", "16", wav8], check=True)
        _rate, y = read_wave(wav8)
        track = mouth_track(phones, "sphinx", table, frame_count(len(y)), 0.0)
        with open(os.path.join(corpus, uid + ".mouths"), "w") as f:
            f.write(track + "\n")
        uids.append(uid)
    return uids


# --- augmentation ------------------------------------------------------------

def augmentation(uid):
    """The seeded chain one training utterance goes through: sox effects,
    the noise's SNR and colour, and whether it makes an MP3 round trip."""
    rng = np.random.default_rng(zlib.crc32(("augment:" + uid).encode()))
    if rng.random() >= AUGMENT_SHARE:
        return None
    effects, tempo = [], 1.0
    if rng.random() < 0.5:
        effects += ["pitch", "%d" % int(rng.integers(-300, 301))]
    if rng.random() < 0.5:
        tempo = float(rng.choice([0.85, 0.9, 0.95, 1.05, 1.1, 1.15]))
        effects += ["tempo", "-s", "%.2f" % tempo]
    if rng.random() < 0.4:
        effects += ["reverb", "%d" % int(rng.integers(20, 70)), "50", "%d" % int(rng.integers(30, 100))]
    if rng.random() < 0.5:
        lo, hi = int(rng.choice([100, 200, 300])), int(rng.choice([2600, 3000, 3400]))
        effects += ["sinc", "%d-%d" % (lo, hi)]
    snr = float(rng.uniform(10.0, 30.0)) if rng.random() < 0.6 else None
    colour = int(rng.integers(0, 2))
    mp3 = int(rng.choice([16, 24, 32])) if rng.random() < 0.35 else None
    return {"effects": effects, "tempo": tempo, "snr": snr, "colour": colour, "mp3": mp3}


def augmentation2(uid):
    """The second, broader chain of a copy: every copy goes through it, each
    step drawn on its own."""
    rng = np.random.default_rng(zlib.crc32(("augment2:" + uid).encode()))
    effects, stretch = [], 1.0
    if rng.random() < 0.5:  # speed: pitch and tempo together
        speed = float(rng.choice([0.88, 0.92, 0.96, 1.04, 1.08, 1.12]))
        effects += ["speed", "%.2f" % speed]
        stretch *= speed
    if rng.random() < 0.3:
        effects += ["pitch", "%d" % int(rng.integers(-400, 401))]
    if rng.random() < 0.3:
        tempo = float(rng.choice([0.8, 0.9, 1.1, 1.2]))
        effects += ["tempo", "-s", "%.2f" % tempo]
        stretch *= tempo
    band = rng.random()
    if band < 0.3:  # a telephone
        effects += ["sinc", "%d-%d" % (int(rng.choice([300, 350, 400])), int(rng.choice([3000, 3300, 3400])))]
    elif band < 0.6:  # a cheap microphone: thin bass, dull top, one resonance
        effects += ["highpass", "%d" % int(rng.choice([150, 250, 400])),
                    "lowpass", "%d" % int(rng.choice([2800, 3300, 3800])),
                    "equalizer", "%d" % int(rng.choice([700, 1200, 2000, 2500])), "1.5q",
                    "%d" % int(rng.integers(-6, 7))]
    if rng.random() < 0.5:  # a small room
        effects += ["reverb", "%d" % int(rng.integers(10, 50)), "%d" % int(rng.integers(30, 80)),
                    "%d" % int(rng.integers(5, 40))]
    level = float(rng.choice([-30.0, -20.0, -12.0, -6.0, -1.0, 3.0])) if rng.random() < 0.6 else None
    if level is not None:
        effects += ["gain", "-n", "%.0f" % level]  # peak level; over 0 clips like an overdriven input
    snr = float(rng.choice([5.0, 10.0, 15.0, 20.0, 25.0, 30.0])) if rng.random() < 0.7 else None
    colour = int(rng.integers(0, 3))
    codec = int(rng.integers(0, 3)) if rng.random() < 0.4 else 0  # 0 none, 1 mu-law, 2 MP3
    mp3 = int(rng.choice([16, 24, 32])) if codec == 2 else None
    return {"effects": effects, "tempo": stretch, "snr": snr, "colour": colour, "mp3": mp3,
            "mulaw": codec == 1}


def mulaw_round_trip(y):
    """Eight-bit mu-law coding and back, as a telephone line does."""
    x = np.clip(y / 32768.0, -1.0, 1.0)
    c = np.sign(x) * np.log1p(255.0 * np.abs(x)) / math.log(256.0)
    q = np.round(c * 127.0) / 127.0
    return np.sign(q) * np.expm1(np.abs(q) * math.log(256.0)) / 255.0 * 32768.0


def add_noise(y, speech, snr, colour, rng):
    n = rng.normal(0.0, 1.0, y.shape)
    if colour == 1:  # brown-ish: more low-frequency rumble, like a room or traffic
        n = np.cumsum(n)
        n -= np.convolve(n, np.ones(81) / 81, mode="same")
    elif colour == 2:  # a hum and its harmonics under a little hiss
        t = np.arange(len(y)) / 8000.0
        n = 0.3 * n + sum(np.sin(2 * math.pi * 50.0 * h * t + h) / h for h in (1, 2, 3, 5))
    p_speech = float(np.mean(speech.astype(np.float64) ** 2)) or 1.0
    p_noise = float(np.mean(n ** 2)) or 1.0
    return y + n * math.sqrt(p_speech / p_noise / 10 ** (snr / 10.0))


def prepare(plan, corpus, table):
    for uid, set_name, family, _voice, _rate, _pitch, _text in plan:
        native = os.path.join(corpus, source_uid(uid) + ".native.wav")
        if not os.path.exists(native):
            continue  # not aligned (pico): left out
        aug = augmentation2(uid) if set_name == "copy" else augmentation(uid) if set_name in ("train", "voice") else None
        resampled = os.path.join(corpus, uid + ".sox.wav")
        subprocess.run(["sox", "-D", "-V1", native, "-r", "8000", "-c", "1", "-b", "16",
                        "-e", "signed-integer", resampled] + (aug["effects"] if aug else []), check=True)
        rate, x = read_wave(resampled)
        assert rate == 8000
        pad = int(PAD_SECONDS * 8000)
        rng = np.random.default_rng(zlib.crc32(uid.encode()))
        y = np.concatenate([np.zeros(pad, np.int32), x, np.zeros(pad, np.int32)]).astype(np.float64)
        y += np.round(rng.normal(0.0, NOISE_SIGMA, y.shape))
        if aug and aug["snr"] is not None:
            y = add_noise(y, x, aug["snr"], aug["colour"], rng)
        if aug and aug.get("mulaw"):
            y = mulaw_round_trip(y)
        out = os.path.join(corpus, uid + ".wav")
        write_wave(out, 8000, np.round(y))
        if aug and aug["mp3"]:
            mp3 = os.path.join(corpus, uid + ".mp3")
            subprocess.run(["lame", "--quiet", "-b", str(aug["mp3"]), out, mp3], check=True)
            subprocess.run(["lame", "--quiet", "--decode", mp3, resampled], check=True)
            _r, z = read_wave(resampled)
            z = np.concatenate([z, np.zeros(max(0, len(y) - len(z)), np.int32)])[:len(y)]
            write_wave(out, 8000, z)
            os.remove(mp3)
        os.remove(resampled)
        phones = read_phones(os.path.join(corpus, source_uid(uid) + ".phn"))
        if aug and aug["tempo"] != 1.0:
            phones = [(a / aug["tempo"], b / aug["tempo"], n) for a, b, n in phones]
        engine = "sphinx" if family in ALIGNED_FAMILIES else family
        track = mouth_track(phones, engine, table, frame_count(len(y)), PAD_SECONDS)
        with open(os.path.join(corpus, uid + ".mouths"), "w") as f:
            f.write(track + "\n")


# --- features -------------------------------------------------------------

def read_parm(path):
    """A big-endian parameter file of MFCC_E_D_A frames, in stream order."""
    with open(path, "rb") as f:
        b = f.read()
    n, _period, size, kind = struct.unpack(">iihh", b[:12])
    if kind != 0x346 or size != 27 * 4:
        raise ValueError("%s: not MFCC_E_D_A" % path)
    x = np.frombuffer(b[12:12 + n * size], dtype=">f4").reshape(n, 27).astype(np.float64)
    # File order c1..c8 E dc1..dc8 dE ddc1..ddc8 ddE; the decoder's streams
    # take c, dc, ddc, then the three energies.
    order = list(range(0, 8)) + list(range(9, 17)) + list(range(18, 26)) + [8, 17, 26]
    return x[:, order]


def split_streams(x):
    out, at = [], 0
    for w in STREAM_WIDTHS:
        out.append(x[:, at:at + w])
        at += w
    return out


def runs_of(track):
    runs, start = [], 0
    for i in range(1, len(track) + 1):
        if i == len(track) or track[i] != track[start]:
            runs.append((track[start], start, i))
            start = i
    return runs


def load_set(plan, corpus, features, which, exclude=(), variety=()):
    sets = {which} | ({"copy"} if "copies" in variety else set())
    utts = []
    for uid, set_name, family, *_ in plan:
        if family in exclude:
            continue
        if set_name == "voice" and family + "-voices" not in variety:
            continue
        if set_name != "voice" and set_name not in sets:
            continue
        if not os.path.exists(os.path.join(corpus, uid + ".mouths")):
            continue  # left out at synthesis (not aligned)
        x = read_parm(os.path.join(features, uid + ".mfcc_e_d_a"))
        with open(os.path.join(corpus, uid + ".mouths")) as f:
            track = f.read().strip()
        if len(track) != len(x):
            raise ValueError("%s: %d frames, %d mouths" % (uid, len(x), len(track)))
        utts.append((uid, x, track))
    return utts


# --- training -------------------------------------------------------------

def floor_covariance(cov, floor):
    """The covariance raised so that it is at least diag(floor) in every
    direction: every density then has a finite, well-conditioned inverse."""
    d = np.sqrt(floor)
    scaled = cov / np.outer(d, d)
    scaled = 0.5 * (scaled + scaled.T)
    w, v = np.linalg.eigh(scaled)
    w = np.maximum(w, 1.0)
    return (v * w) @ v.T * np.outer(d, d)


class Gmm:
    def __init__(self, weights, means, covs):
        self.weights, self.means, self.covs = weights, means, covs
        self.precs = [np.linalg.inv(c) for c in covs]
        self.logdets = [np.linalg.slogdet(c)[1] for c in covs]

    def score(self, x):
        return np.logaddexp.reduce(self.parts(x), axis=0)

    def parts(self, x):
        """Each component's weighted log density of every frame (components x frames)."""
        n = x.shape[1]
        parts = []
        for w, m, p, ld in zip(self.weights, self.means, self.precs, self.logdets):
            d = x - m
            q = np.einsum("ij,jk,ik->i", d, p, d)
            parts.append(math.log(max(w, 1e-30)) - 0.5 * (n * math.log(2 * math.pi) + ld + q))
        return np.array(parts)


def fit_gmm(x, floor, seed):
    from sklearn.mixture import GaussianMixture
    if len(x) < 2 * N_MIX:
        # Too little data for seven components: repeat it with small fixed
        # offsets so every component gets a sound estimate near the data.
        rng = np.random.default_rng(seed)
        x = np.concatenate([x + rng.normal(0.0, 1.0, x.shape) * np.sqrt(floor) for _ in range(2 * N_MIX)])
    g = GaussianMixture(n_components=N_MIX, covariance_type="full", reg_covar=1e-4,
                        max_iter=200, tol=1e-4, random_state=seed, init_params="kmeans")
    g.fit(x)
    order = np.lexsort(g.means_.T[::-1])  # a fixed component order
    covs = [floor_covariance(g.covariances_[k], floor) for k in order]
    weights = g.weights_[order] / g.weights_[order].sum()
    return Gmm(list(weights), [g.means_[k] for k in order], covs)


def viterbi_run(loglik, logstay, logmove):
    """States 0..2 of a left-to-right run without skips: starts in 0, ends in 2."""
    n = len(loglik)
    delta = np.full((n, N_EMIT), -np.inf)
    back = np.zeros((n, N_EMIT), dtype=np.int64)
    delta[0, 0] = loglik[0, 0]
    for t in range(1, n):
        for s in range(N_EMIT):
            stay = delta[t - 1, s] + logstay[s]
            move = delta[t - 1, s - 1] + logmove[s - 1] if s > 0 else -np.inf
            if move > stay:
                delta[t, s], back[t, s] = move + loglik[t, s], s - 1
            else:
                delta[t, s], back[t, s] = stay + loglik[t, s], s
    states = np.zeros(n, dtype=np.int64)
    states[-1] = N_EMIT - 1
    for t in range(n - 1, 0, -1):
        states[t - 1] = back[t, states[t]]
    return states


def train(plan, corpus, features, passes, log, exclude=(), realign=0, width=4, mmi=(0, 1.0, 2.0, 100.0),
          variety=()):
    utts = load_set(plan, corpus, features, "train", exclude, variety)
    allx = np.concatenate([x for _, x, _ in utts])
    floor = 0.01 * allx.var(axis=0)
    floors = split_streams(floor[None, :])
    # Runs of one mouth, each split in thirds for the flat start.
    runs = {m: [] for m in MOUTHS}
    for _uid, x, track in utts:
        for mouth, a, b in runs_of(track):
            n = b - a
            runs[mouth].append((x[a:b], np.minimum(np.arange(n) * N_EMIT // n, N_EMIT - 1)))
    models = {}
    estimate(runs, models, floors, passes, log)
    for it in range(realign):
        tracks, runs = realign_tracks(models, utts, width, log)
        utts = [(uid, x, t) for (uid, x, _), t in zip(utts, tracks)]
        estimate(runs, models, floors, 1, log)
    if mmi[0]:
        discriminate(models, runs, mmi[0], mmi[1], mmi[2], mmi[3], log)
    bigram = train_bigram([t for _, _, t in utts])
    return models, bigram


def estimate(runs, models, floors, passes, log):
    """Mixtures and transitions of every mouth from its runs' state labels,
    then `passes` times: the states realigned inside each run, new mixtures."""
    for p in range(passes + 1):
        for mi, mouth in enumerate(MOUTHS):
            rs = runs[mouth]
            if not rs:
                raise ValueError("no frames of mouth %s in the training set" % mouth)
            if p > 0:
                gmms, logstay, logmove = models[mouth]
                realigned = []
                for x, states in rs:
                    if len(x) < N_EMIT:
                        realigned.append((x, states))
                        continue
                    ll = np.stack([sum(g.score(xs) for g, xs in zip(gmms[s], split_streams(x)))
                                   for s in range(N_EMIT)], axis=1)
                    realigned.append((x, viterbi_run(ll, logstay, logmove)))
                runs[mouth] = rs = realigned
            xs = np.concatenate([x for x, _ in rs])
            ss = np.concatenate([s for _, s in rs])
            gmms = []
            for s in range(N_EMIT):
                sel = xs[ss == s]
                gmms.append([fit_gmm(part, fl[0], SEED + 97 * mi + 13 * s + k)
                             for k, (part, fl) in enumerate(zip(split_streams(sel), floors))])
            # Transitions from the mean state durations (runs long enough to
            # pass all three states).
            full = [s for x, s in rs if len(x) >= N_EMIT]
            stay = []
            for s in range(N_EMIT):
                frames = sum(int((st == s).sum()) for st in full)
                mean = max(1.0, frames / max(1, len(full)))
                stay.append(1.0 - 1.0 / mean)
            logstay = [math.log(p_) if p_ > 0 else -np.inf for p_ in stay]
            logmove = [math.log(1.0 - p_) for p_ in stay]
            models[mouth] = (gmms, logstay, logmove)
            models[mouth + "_stay"] = stay
            log("pass %d mouth %s: %d runs, %d frames, stay %s" % (
                p, mouth, len(rs), len(xs), " ".join("%.3f" % v for v in stay)))


def realign_tracks(models, utts, width, log):
    """A forced alignment of every training utterance with the current
    models: the track's sequence of mouth runs is kept, each run passes its
    states left to right (a run shorter than three frames only its first
    ones), and every boundary may move up to `width` frames. Gives the new
    tracks and the runs with their states."""
    runs = {m: [] for m in MOUTHS}
    tracks, moved, total = [], 0, 0
    for _uid, x, track in utts:
        ll = state_scores(models, split_streams(x), len(x))
        cls, lo, hi, stay, move = [], [], [], [], []
        for mouth, a, b in runs_of(track):
            mi = MOUTHS.index(mouth)
            _g, logstay, logmove = models[mouth]
            for s in range(min(N_EMIT, b - a)):
                cls.append(mi * N_EMIT + s)
                lo.append(max(0, a - width))
                hi.append(min(len(x), b + width))
                stay.append(logstay[s])
                move.append(logmove[s])
        n, t_len = len(cls), len(x)
        cls, lo, hi = np.array(cls), np.array(lo), np.array(hi)
        stay, move = np.array(stay), np.array(move)
        delta = np.full(n, -np.inf)
        delta[0] = ll[0, cls[0]]
        came = np.zeros((t_len, n), dtype=bool)  # True: moved in from the state before
        for t in range(1, t_len):
            st = delta + stay
            mv = np.full(n, -np.inf)
            mv[1:] = delta[:-1] + move[:-1]
            came[t] = mv > st
            delta = np.maximum(st, mv) + ll[t, cls]
            delta[(t < lo) | (t >= hi)] = -np.inf
        if not np.isfinite(delta[-1]):
            path = None
        else:
            path = np.zeros(t_len, dtype=np.int64)
            j = n - 1
            for t in range(t_len - 1, -1, -1):
                path[t] = j
                if t > 0 and came[t, j]:
                    j -= 1
        if path is None or path[0] != 0:
            new = track  # no path within the band: the track stays
            states = None
        else:
            new = "".join(MOUTHS[c // N_EMIT] for c in cls[path])
            states = cls[path] % N_EMIT
        moved += sum(1 for u, v in zip(track, new) if u != v)
        total += len(track)
        tracks.append(new)
        for mouth, a, b in runs_of(new):
            if states is None:
                st = np.minimum(np.arange(b - a) * N_EMIT // (b - a), N_EMIT - 1)
            else:
                st = states[a:b]
            runs[mouth].append((x[a:b], st))
    log("realigned: %d of %d frames change mouth" % (moved, total))
    return tracks, runs


def state_scores(models, streams, n_frames):
    """The log likelihood of every frame under every emitting state of every
    mouth (frames x mouths*3, mouth-major)."""
    ll = np.empty((n_frames, len(MOUTHS) * N_EMIT))
    for mi, mouth in enumerate(MOUTHS):
        gmms = models[mouth][0]
        for s in range(N_EMIT):
            ll[:, mi * N_EMIT + s] = sum(g.score(xk) for g, xk in zip(gmms[s], streams))
    return ll


def discriminate(models, runs, passes, scale, ebw, smooth, log):
    """Frame-level maximum mutual information: each frame's own state (from
    the last Viterbi alignment) against every state of every mouth, the
    states' posteriors from their likelihoods times `scale` and their frame
    shares. Only the means move (extended Baum-Welch, D = ebw times the
    competing occupancy, the numerator smoothed towards its own mean with
    `smooth` frames); covariances, weights and transitions stay, so every
    density keeps its GConst."""
    xs, lab = [], []
    for mi, mouth in enumerate(MOUTHS):
        for x, st in runs[mouth]:
            xs.append(x)
            lab.append(mi * N_EMIT + st)
    x_all, lab = np.concatenate(xs), np.concatenate(lab)
    streams = split_streams(x_all)
    n_cls = len(MOUTHS) * N_EMIT
    counts = np.bincount(lab, minlength=n_cls).astype(np.float64)
    prior = np.log(np.maximum(counts, 1.0) / counts.sum())
    for p in range(passes + 1):
        a = scale * state_scores(models, streams, len(x_all)) + prior
        right = float(np.mean(np.argmax(a, axis=1) // N_EMIT == lab // N_EMIT))
        log("discriminative pass %d: frames right %.4f" % (p, right))
        if p == passes:
            break
        post = np.exp(a - np.logaddexp.reduce(a, axis=1)[:, None])
        for mi, mouth in enumerate(MOUTHS):
            gmms = models[mouth][0]
            for s in range(N_EMIT):
                c = mi * N_EMIT + s
                num = lab == c
                den = post[:, c]
                for g, xk in zip(gmms[s], streams):
                    parts = g.parts(xk)
                    comp = np.exp(parts - np.logaddexp.reduce(parts, axis=0))
                    means = []
                    for j in range(N_MIX):
                        gn, gd = comp[j][num], comp[j] * den
                        n_occ, d_occ = float(gn.sum()), float(gd.sum())
                        n_x, d_x = gn @ xk[num], gd @ xk
                        mu = g.means[j]
                        target = n_x / n_occ if n_occ > 1e-6 else mu
                        n_x, n_occ = n_x + smooth * target, n_occ + smooth
                        dd = ebw * d_occ
                        means.append((n_x - d_x + dd * mu) / (n_occ - d_occ + dd))
                    g.means = means


def train_bigram(tracks, k=1.0):
    """10 x 10 in the row order A..G, X, ENTER, EXIT: successive runs counted,
    add-k over each row's possible successors."""
    n = len(MOUTHS)
    c = np.zeros((n + 2, n + 2))
    for track in tracks:
        seq = [MOUTHS.index(m) for m, _, _ in runs_of(track)]
        prev = n  # ENTER
        for m in seq:
            c[prev, m] += 1
            prev = m
        c[prev, n + 1] += 1  # EXIT
    p = np.zeros_like(c)
    for i in range(n):
        row = c[i].copy()
        row[:n] += k
        row[n + 1] += k
        p[i] = row / row.sum()
    row = c[n].copy()
    row[:n] += k
    p[n] = row / row.sum()
    p[n + 1, :n] = 1.0 / n  # EXIT has no successors; the row only completes the matrix
    return p


# --- writing --------------------------------------------------------------

def model_floats(gmms, stay):
    f = []
    sym = f.append
    sym(0)
    sym(4), sym(N_STATES)
    sym(5), sym(len(STREAM_WIDTHS)), [sym(w) for w in STREAM_WIDTHS]
    sym(6), sym(sum(STREAM_WIDTHS))
    sym(12)
    sym(500)
    sym(7)
    for s in range(N_EMIT):
        sym(14), sym(s + 2)
        sym(3), [sym(N_MIX) for _ in STREAM_WIDTHS]
        sym(18), sym(len(STREAM_WIDTHS)), [sym(1.0) for _ in STREAM_WIDTHS]
        for k, w in enumerate(STREAM_WIDTHS):
            g = gmms[s][k]
            sym(17), sym(k + 1)
            weights = np.float32(g.weights)
            for m in range(N_MIX):
                sym(16), sym(m + 1), sym(weights[m])
                sym(19), sym(w), [sym(v) for v in np.float32(g.means[m])]
                prec = np.float32(0.5 * (g.precs[m] + g.precs[m].T))
                sym(21), sym(w)
                for r in range(w):
                    for c in range(r, w):
                        sym(prec[r, c])
                full = np.triu(prec.astype(np.float64)) + np.triu(prec.astype(np.float64), 1).T
                sign, logdet = np.linalg.slogdet(full)
                if sign <= 0 or not np.isfinite(logdet):
                    raise ValueError("a density's inverse covariance is not positive definite")
                sym(23), sym(w * math.log(2 * math.pi) - logdet)
    sym(26), sym(N_STATES)
    trans = np.zeros((N_STATES, N_STATES))
    trans[0, 1] = 1.0
    for s in range(N_EMIT):
        p = np.float32(stay[s])
        trans[s + 1, s + 1] = p
        trans[s + 1, s + 2] = np.float32(1.0) - p
    [sym(v) for v in trans.reshape(-1)]
    sym(2)
    sym(29)
    return np.array(f, dtype="<f4")


def bigram_floats(p):
    codes = [ord(m) for m in MOUTHS] + [-1, -2]
    f = [len(codes)]
    for i, code in enumerate(codes):
        f.append(code)
        f.extend(np.float32(p[i]))
    return np.array(f, dtype="<f4")


def write_data(models, bigram, out):
    os.makedirs(out, exist_ok=True)
    for mouth in MOUTHS:
        gmms, _, _ = models[mouth]
        data = model_floats(gmms, models[mouth + "_stay"]).tobytes()
        assert len(data) == 15292, len(data)
        with open(os.path.join(out, mouth + ".bin"), "wb") as f:
            f.write(data)
    data = bigram_floats(bigram).tobytes()
    assert len(data) == 444
    with open(os.path.join(out, "bigram.bin"), "wb") as f:
        f.write(data)


# --- command line ---------------------------------------------------------

# --- evaluation ------------------------------------------------------------

def frame_energies(samples):
    """Log energy (dB) of every analysis frame: the 25 ms window, 10 ms apart."""
    n = frame_count(len(samples))
    x = samples.astype(np.float64)
    e = np.array([np.mean(x[i * 80:i * 80 + 200] ** 2) for i in range(n)])
    return 10.0 * np.log10(e + 1.0)


ENERGY_FIXED_DB = 35.0  # the untuned silence detector: rest more than this under the loudest frame


def evaluate(items, recognised):
    """items: [(wav, track)]; recognised: the folder of decoded tracks. The
    frame accuracy, recall per mouth and confusion of the decoder beside the
    majority baseline and the energy baselines (rest below a level, B above:
    a fixed level and the best level for this very set)."""
    conf = np.zeros((8, 8), dtype=np.int64)
    rel, refs = [], []
    for wav, track in items:
        with open(track) as f:
            ref = f.read().strip()
        with open(os.path.join(recognised, os.path.basename(track))) as f:
            got = f.read().strip()
        for i, r in enumerate(ref):
            if i < len(got):
                conf[MOUTHS.index(r), MOUTHS.index(got[i])] += 1
        _rate, y = read_wave(wav)
        e = frame_energies(y)[:len(ref)]
        rel.append(e - e.max())
        refs.append(np.array([MOUTHS.index(r) for r in ref[:len(e)]]))
    frames = sum(len(r) for r in refs)
    rel, refs = np.concatenate(rel), np.concatenate(refs)
    X, B = MOUTHS.index("X"), MOUTHS.index("B")

    def energy_acc(level):
        guess = np.where(rel < level, X, B)
        return float(np.mean(guess == refs))

    tuned = max(energy_acc(-l) for l in np.arange(5.0, 60.5, 0.5))
    counts = np.bincount(refs, minlength=8)
    totals = conf.sum(axis=1)
    return {
        "frames": frames,
        "accuracy": float(np.trace(conf)) / frames,
        "majority": float(counts.max()) / frames,
        "energy": energy_acc(-ENERGY_FIXED_DB),
        "energy_tuned": tuned,
        "recall": [float(conf[i, i]) / totals[i] if totals[i] else float("nan") for i in range(8)],
        "confusion": conf,
    }


def format_result(name, r):
    lines = ["%s: frames %d accuracy %.3f majority %.3f energy %.3f energy-tuned %.3f" % (
        name, r["frames"], r["accuracy"], r["majority"], r["energy"], r["energy_tuned"])]
    lines.append("  recall " + " ".join("%s %.2f" % (m, v) for m, v in zip(MOUTHS, r["recall"])))
    lines.append("  track\\recognised " + " ".join("%6s" % m for m in MOUTHS))
    for i, m in enumerate(MOUTHS):
        lines.append("  %-17s " % m + " ".join("%6d" % v for v in r["confusion"][i]))
    return "\n".join(lines)


def items_of(plan, corpus, set_name, family):
    out = []
    for uid, s, fam, *_ in plan:
        if s == set_name and fam == family and os.path.exists(os.path.join(corpus, uid + ".mouths")):
            out.append((os.path.join(corpus, uid + ".wav"), os.path.join(corpus, uid + ".mouths")))
    return out


def human_list(corpus, part=None):
    """The human set; part "letters" or "testdata": the letters or the
    pocketsphinx recordings alone."""
    keep = {None: lambda uid: True, "letters": lambda uid: uid.startswith(LETTERS_PREFIX),
            "testdata": lambda uid: not uid.startswith(LETTERS_PREFIX)}[part]
    return [(os.path.join(corpus, uid + ".wav"), os.path.join(corpus, uid + ".mouths"))
            for uid, *_ in human_items() if keep(uid) and os.path.exists(os.path.join(corpus, uid + ".mouths"))]


def write_list(items, path):
    with open(path, "w") as f:
        for wav, track in items:
            f.write("%s %s\n" % (wav, track))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("step", choices=["plan", "synth", "human", "prepare", "train", "fixture", "lists", "report"])
    ap.add_argument("--work", required=True, help="the work folder (corpus/, features/)")
    ap.add_argument("--limit", type=int, default=0, help="texts per set (0: all), for a quick run")
    ap.add_argument("--passes", type=int, default=3, help="Viterbi realignment passes")
    ap.add_argument("--exclude", default="", help="train: a synthesiser family left out")
    ap.add_argument("--realign", type=int, default=0,
                    help="train: forced realignments of the tracks' mouth boundaries, each followed by new mixtures")
    ap.add_argument("--realign-width", type=int, default=4,
                    help="train: frames each boundary may move in a realignment")
    ap.add_argument("--discriminative", type=int, default=DISCRIMINATIVE_PASSES,
                    help="train: frame-level discriminative passes over the means")
    ap.add_argument("--variety", default="",
                    help="the further training material made and used (%s, comma separated)" % ", ".join(VARIETIES))
    ap.add_argument("--recognised", help="report: the decoded tracks' folder")
    ap.add_argument("--sets", default="", help="report: name=list,... of the sets to score")
    ap.add_argument("--out", help="train: the data folder; fixture: the fixture's base path")
    args = ap.parse_args()
    corpus = os.path.join(args.work, "corpus")
    features = os.path.join(args.work, "features")
    variety = tuple(x for x in args.variety.split(",") if x)
    for v in variety:
        if v not in VARIETIES:
            raise SystemExit("unknown variety %r" % v)
    plan = make_plan(os.path.join(HERE, "texts"), args.limit or None, variety)
    log = lambda s: print(s, flush=True)
    if args.step == "plan":
        os.makedirs(corpus, exist_ok=True)
        write_plan(plan, os.path.join(args.work, "plan.tsv"), ("train", "held"))
        # Separately: the tool keeps a flite voice's pitch once set.
        write_plan(plan, os.path.join(args.work, "plan-voices.tsv"), ("voice",))
        with open(os.path.join(args.work, "utterances.txt"), "w") as f:
            f.write("".join(u[0] + "\n" for u in plan))
    elif args.step == "synth":
        synth_festival(plan, corpus)
        aligner = Aligner(args.work)
        synth_pico(plan, corpus, aligner, log)
        take_prompts(plan, corpus, aligner, log)
    elif args.step == "human":
        make_human(corpus, Aligner(args.work), load_phone_table(), log)
    elif args.step == "prepare":
        prepare(plan, corpus, load_phone_table())
        with open(os.path.join(args.work, "features.txt"), "w") as f:
            for uid, *_ in plan:
                if os.path.exists(os.path.join(corpus, uid + ".mouths")):
                    f.write(uid + "\n")
    elif args.step == "lists":
        for fam in FAMILIES + (("prompts",) if "prompts" in variety else ()):
            write_list(items_of(plan, corpus, "held", fam), os.path.join(args.work, "held-%s.list" % fam))
            write_list(items_of(plan, corpus, "train", fam), os.path.join(args.work, "train-%s.list" % fam))
        write_list(human_list(corpus), os.path.join(args.work, "human.list"))
        for part in ("testdata", "letters"):
            write_list(human_list(corpus, part), os.path.join(args.work, "human-%s.list" % part))
    elif args.step == "train":
        exclude = tuple(x for x in args.exclude.split(",") if x)
        models, bigram = train(plan, corpus, features, args.passes, log, exclude, realign=args.realign,
                               width=args.realign_width, mmi=(args.discriminative, DISCRIMINATIVE_SCALE, 2.0, 100.0),
                               variety=variety)
        write_data(models, bigram, args.out)
    elif args.step == "report":
        for entry in args.sets.split(","):
            name, path = entry.split("=")
            with open(path) as f:
                items = [tuple(l.split()) for l in f if l.strip()]
            print(format_result(name, evaluate(items, args.recognised)), flush=True)
    elif args.step == "fixture":
        # Human speech the models never saw, holding every mouth.
        uid = FIXTURE_UTTERANCE
        with open(os.path.join(corpus, uid + ".wav"), "rb") as f:
            wav = f.read()
        with open(args.out + ".wav", "wb") as f:
            f.write(wav)
        with open(os.path.join(corpus, uid + ".mouths")) as f:
            track = f.read()
        with open(args.out + ".mouths", "w") as f:
            f.write(track)


FIXTURE_UTTERANCE = "human-cards-005"


if __name__ == "__main__":
    sys.exit(main())
