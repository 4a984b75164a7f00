#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# How often glyph13-convert --probe names the right reading of a font hidden inside a real program.
#
# Each font is stored in each byte layout (rows or columns, either bit order) as 96 glyphs (codes
# 32-127), 128 (0-127) or 256, over the bytes of a program of /usr/bin at places drawn from a fixed
# seed (two a host for each font, layout and count, odd and even); the probe's best line is then
# passed to the converter as it stands. (512 is not among the counts: these fonts, read as 8x8
# glyphs, hold at most 256 codes.) An answer is
# right when the font read back is the font stored (its other codes empty), wrong when it is not,
# and none when the probe says nothing is sure (exit 1).
#
# Three sets, each fixed before the probe was tuned on it and not changed since:
#   heldout  the X11 bitmap fonts of at most 8x8 pixels of xfonts-base (misc/), read through
#            pcf2bdf and our BDF reader; no test of the converter uses them.
#   tuning   the Debian 8x8 console fonts of console-setup-linux that draw Latin letters, which the
#            probe's own tests use.
#   fresh    the 8x8 console fonts of console-cyrillic (Cyrillic DOS fonts), pinned after the first
#            two had been looked at while tuning, and measured only after the probe was changed.
# The fonts and the host programs are pinned below by package and file.
#
# Usage: probe_heldout.py [--set heldout|tuning|fresh] [--build BUILD_DIR] [--jobs N] [--show-wrong] [--show-none]
# Needs: xfonts-base, pcf2bdf, console-setup-linux (all in the Makefile's test packages); the fresh
# set needs console-cyrillic too.
import argparse
import concurrent.futures
import glob
import gzip
import os
import subprocess
import sys
import tempfile
from random import Random

# The held-out fonts, package xfonts-base, each /usr/share/fonts/X11/misc/NAME.pcf.gz: every font
# of that folder whose bounding box is at most 8x8 pixels.
HELDOUT_PACKAGE, HELDOUT_FOLDER = "xfonts-base", "/usr/share/fonts/X11/misc"
HELDOUT_FONTS = [
    "4x6-ISO8859-1", "4x6-ISO8859-10", "4x6-ISO8859-13", "4x6-ISO8859-14", "4x6-ISO8859-15",
    "4x6-ISO8859-16", "4x6-ISO8859-2", "4x6-ISO8859-3", "4x6-ISO8859-4", "4x6-ISO8859-5", "4x6-ISO8859-7",
    "4x6-ISO8859-8", "4x6-ISO8859-9", "4x6-KOI8-R", "4x6", "5x7-ISO8859-1", "5x7-ISO8859-10",
    "5x7-ISO8859-13", "5x7-ISO8859-14", "5x7-ISO8859-15", "5x7-ISO8859-16", "5x7-ISO8859-2",
    "5x7-ISO8859-3", "5x7-ISO8859-4", "5x7-ISO8859-5", "5x7-ISO8859-7", "5x7-ISO8859-8", "5x7-ISO8859-9",
    "5x7-KOI8-R", "5x7", "5x8-ISO8859-1", "5x8-ISO8859-10", "5x8-ISO8859-13", "5x8-ISO8859-14",
    "5x8-ISO8859-15", "5x8-ISO8859-16", "5x8-ISO8859-2", "5x8-ISO8859-3", "5x8-ISO8859-4", "5x8-ISO8859-5",
    "5x8-ISO8859-7", "5x8-ISO8859-8", "5x8-ISO8859-9", "5x8-KOI8-R", "5x8", "clB8x8", "clI8x8", "clR4x6",
    "clR5x6", "clR5x8", "clR6x6", "clR6x8", "clR7x8", "clR8x8", "micro", "nil2",
]
# The fresh fonts, package console-cyrillic, each /usr/share/console-cyrillic/NAME.
FRESH_PACKAGE, FRESH_FOLDER = "console-cyrillic", "/usr/share/console-cyrillic"
FRESH_FONTS = ["866_8x8.psf", "Alt-pln-8x8.psf", "CAG-8x8.psf", "Cyr_a8x8.psf", "UniCyr-pln-8x8.psf",
               "UniCyrX-pln-8x8.psf", "UniCyr_8x8.psf", "alt_8x8.psf"]
# The host programs: (package, file).
HOSTS = [("coreutils", "/usr/bin/ls"), ("bash", "/usr/bin/bash"), ("findutils", "/usr/bin/find"),
         ("diffutils", "/usr/bin/diff"), ("gzip", "/usr/bin/gzip"), ("tar", "/usr/bin/tar")]
PLACES_PER_HOST = 2  # places in each host for each font, layout and count, drawn from SEED
SEED = 22
LAYOUTS = [["--bit-order", "msb"], ["--bit-order", "lsb"],
           ["--layout", "column", "--bit-order", "lsb"], ["--layout", "column", "--bit-order", "msb"]]
SETS = [(96, 32), (128, 0), (256, 0)]  # glyph count, first code


def heldout_fonts():
    """(name, BDF text, rows) of each pinned held-out font, read through pcf2bdf."""
    fonts = []
    for name in HELDOUT_FONTS:
        path = os.path.join(HELDOUT_FOLDER, name + ".pcf.gz")
        if not os.path.exists(path):
            sys.exit("missing %s: install %s" % (path, HELDOUT_PACKAGE))
        with gzip.open(path) as f:
            bdf = subprocess.run(["pcf2bdf"], input=f.read(), capture_output=True).stdout
        box = [line for line in bdf.split(b"\n") if line.startswith(b"FONTBOUNDINGBOX")]
        fonts.append((name, bdf, int(box[0].split()[2]) if box else 0, ".bdf"))
    return fonts


def tuning_fonts():
    """(name, PSF bytes, rows) of the Debian 8x8 console fonts that draw Latin letters."""
    fonts = []
    for path in sorted(glob.glob("/usr/share/consolefonts/*.psf.gz")):
        name = os.path.basename(path)
        if name.startswith("brl-"):
            continue
        with gzip.open(path) as f:
            data = f.read()
        if len(data) > 4 and data[0:2] == b"\x36\x04" and data[3] == 8:
            fonts.append((name, data, 8, ".psf"))
    return fonts


def fresh_fonts():
    """(name, PSF bytes, rows) of each pinned fresh font."""
    fonts = []
    for name in FRESH_FONTS:
        path = os.path.join(FRESH_FOLDER, name)
        if not os.path.exists(path):
            sys.exit("missing %s: install %s" % (path, FRESH_PACKAGE))
        with open(path, "rb") as f:
            fonts.append((name, f.read(), 8, ".psf"))
    return fonts


def places(random, size, length):
    """PLACES_PER_HOST places for a font of length bytes in a host of size bytes: most odd, some even."""
    return [random.randrange(0, size - length) | (random.randrange(2)) for _ in range(PLACES_PER_HOST)]


def run(convert, *args):
    return subprocess.run([convert, *args], capture_output=True, text=True)


def prepare(convert, work, font):
    """The font as our 8x8 fnt, and its bytes in each layout: None when the converter refuses it."""
    name, data, rows, ext = font
    source = os.path.join(work, name + ext)
    with open(source, "wb") as f:
        f.write(data)
    fnt = os.path.join(work, name + ".fnt")
    if run(convert, source, fnt).returncode != 0:
        return None
    stored = []
    for i, layout in enumerate(LAYOUTS):
        raw = os.path.join(work, "%s.%d.raw" % (name, i))
        run(convert, fnt, raw, "--to", "raw", *layout)
        with open(raw, "rb") as f:
            stored.append(f.read())
    with open(fnt, "rb") as f:
        return f.read(), stored


def one_case(convert, work, case):
    """'right', 'wrong' or 'none', and the probe's best line."""
    index, fnt, raw, host, at, count, first = case
    with open(host, "rb") as f:
        body = bytearray(f.read())
    part = raw[8 * first:8 * (first + count)]
    body[at:at + len(part)] = part
    blob = os.path.join(work, "blob%d.bin" % index)
    with open(blob, "wb") as f:
        f.write(body)
    probed = run(convert, "--probe", blob)
    best = [l for l in probed.stdout.split("\n") if l.startswith("best: ")]
    line = best[-1] if best else "(no best line)"
    if probed.returncode != 0:
        os.remove(blob)
        return "none", line
    out = os.path.join(work, "out%d.fnt" % index)
    read = run(convert, blob, out, *line[len("best: "):].split())
    expected = bytes(8 * first) + fnt[8 * first:8 * (first + count)] + bytes(2048 - 8 * (first + count))
    got = b""
    if read.returncode == 0:
        with open(out, "rb") as f:
            got = f.read()
        os.remove(out)
    os.remove(blob)
    return ("right" if got == expected else "wrong"), line


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--set", default="heldout", choices=["heldout", "tuning", "fresh"])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build"))
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--show-wrong", action="store_true")
    parser.add_argument("--show-none", action="store_true")
    args = parser.parse_args()
    convert = os.path.join(os.path.abspath(args.build), "tools", "convert", "glyph13-convert")
    fonts = {"heldout": heldout_fonts, "tuning": tuning_fonts, "fresh": fresh_fonts}[args.set]()
    if not fonts:
        sys.exit("no fonts: install xfonts-base, pcf2bdf, console-setup-linux and console-cyrillic")
    for package, host in HOSTS:
        if not os.path.exists(host):
            sys.exit("missing %s: install %s" % (host, package))
    random = Random(SEED)
    with tempfile.TemporaryDirectory() as work:
        cases, labels = [], []
        for font in fonts:
            prepared = prepare(convert, work, font)
            if prepared is None:
                continue
            fnt, stored = prepared
            for li, raw in enumerate(stored):
                for package, host in HOSTS:
                    size = os.path.getsize(host)
                    for count, first in SETS:
                        for at in places(random, size, 8 * count):
                            cases.append((len(cases), fnt, raw, host, at, count, first))
                            labels.append((font[0], font[2], " ".join(LAYOUTS[li]), host, at, count))
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            results = list(pool.map(lambda c: one_case(convert, work, c), cases))
    totals = {}
    for label, (verdict, line) in zip(labels, results):
        group = "8-row fonts" if label[1] == 8 else "fonts of fewer rows"
        for key in (group, "all"):
            totals.setdefault(key, {"right": 0, "wrong": 0, "none": 0})[verdict] += 1
        if (args.show_wrong and verdict == "wrong") or (args.show_none and verdict == "none"):
            print(verdict + ":", *label, line)
    print("%s set: %d fonts, %d blobs" % (args.set, len(fonts), len(cases)))
    for key, t in totals.items():
        n = sum(t.values())
        print("  %-20s %5d blobs: right %5d (%.1f%%), wrong %d, no answer %d"
              % (key, n, t["right"], 100.0 * t["right"] / n, t["wrong"], t["none"]))
    sys.exit(0 if totals["all"]["wrong"] == 0 else 1)


if __name__ == "__main__":
    main()
