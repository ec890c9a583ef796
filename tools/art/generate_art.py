#!/usr/bin/python3
"""Draws every picture of the plug-in's resource set and copies its font.

    generate_art.py OUTPUT_DIR [NAME ...]

Writes the files into OUTPUT_DIR (all of them, or only the named ones).
The output is deterministic: the committed resources/ folder is exactly
what this script writes.
"""

import functools
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import brand  # noqa: E402
import buttons  # noqa: E402
import common  # noqa: E402
import knobs  # noqa: E402
import meters  # noqa: E402
import panel  # noqa: E402

FONT_SOURCE = os.path.join(common.OPEN_SANS_DIR, "OpenSans-Regular.ttf")
FONT_LICENCE = "/usr/share/common-licenses/Apache-2.0"
FONT_NAME = "Beatrice-Regular.ttf"
LICENCE_NAME = "Beatrice-Regular-LICENSE.txt"

LICENCE_HEADER = """Beatrice-Regular.ttf is an unmodified copy of OpenSans-Regular.ttf
(Open Sans, from Debian's package fonts-open-sans).

Digitized data copyright (c) 2010-2011, Google Corporation.

Licensed under the Apache License, Version 2.0 (the "License"); you may not
use this file except in compliance with the License. The full text of the
License follows.

"""


@functools.lru_cache(maxsize=None)
def _face(index):
    return meters.face(meters.STYLES[index])


def _meter_jobs():
    jobs = {}
    for index in range(len(meters.STYLES)):
        jobs[f"Meter{index + 1}.png"] = \
            lambda path, i=index: common.save_palette(_face(i), path)
        jobs[f"sMeter{index + 1}.png"] = \
            lambda path, i=index: common.save_palette(meters.preview(_face(i)), path)
    return jobs


def _copy_font(path):
    shutil.copyfile(FONT_SOURCE, path)


def _write_licence(path):
    with open(FONT_LICENCE, encoding="utf-8") as f:
        text = f.read()
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(LICENCE_HEADER + text)


JOBS = {
    "pground.png": lambda p: common.save_palette(panel.background(), p),
    "Potiv2.png": lambda p: common.save_palette_alpha(knobs.filmstrip(), p),
    "KnobOn.png": lambda p: common.save_palette_alpha(buttons.switch_face(True), p),
    "KnobOff.png": lambda p: common.save_palette_alpha(buttons.switch_face(False), p),
    "OnKnob.png": lambda p: common.save_palette_alpha(buttons.toggle_lever(True), p),
    "OffKnob.png": lambda p: common.save_rgba(buttons.toggle_lever(False), p),
    "Menu.png": lambda p: common.save_rgba(buttons.menu_icon(False), p),
    "Menu_Down.png": lambda p: common.save_rgba(buttons.menu_icon(True), p),
    "logo.png": lambda p: common.save_rgb(brand.logo(), p),
    "LoadScreen.png": lambda p: common.save_rgb(brand.load_screen(), p),
    "ZVX_MASK.png": lambda p: common.save_rgba(knobs.pointer_mask(), p),
    "Knopf.png": lambda p: common.save_rgba(knobs.knob_body(), p),
    "Knopf_Poti.png": lambda p: common.save_rgba(knobs.small_filmstrip(), p),
    "Zahnrad.png": lambda p: common.save_rgba(buttons.gear(False), p),
    "zahnraddown2.png": lambda p: common.save_rgba(buttons.gear(True), p),
    FONT_NAME: _copy_font,
    LICENCE_NAME: _write_licence,
    **_meter_jobs(),
}


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out = argv[1]
    names = argv[2:] or sorted(JOBS)
    unknown = [n for n in names if n not in JOBS]
    if unknown:
        print("unknown resource: " + ", ".join(unknown), file=sys.stderr)
        return 2
    os.makedirs(out, exist_ok=True)
    for name in names:
        JOBS[name](os.path.join(out, name))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
