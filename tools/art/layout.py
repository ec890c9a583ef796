"""Where the editor puts things, and the angles the moving parts sweep.

The knob and button bounds are those of the processor's control tables, in
the editor's 1600-wide design space; the background is painted 50 pixels
below the top of that space, so its own coordinates are shifted up by 50.
"""

import math

BACKGROUND_SIZE = (1600, 437)
BACKGROUND_TOP = 50

KNOB_SIZE = (128, 113)

# (caption, x, y, scale) for the first channel's knobs. The second channel's
# knobs sit at the same places of the second copy of the background.
KNOBS = [
    ("ATTACK", 424, 94, "decade"),
    ("RELEASE", 424, 326, "decade"),
    ("INPUT", 190, 127, "decade"),
    ("OUTPUT", 1282, 127, "decade"),
    ("THRESHOLD", 190, 293, "decade"),
    ("MODE", 1048, 94, "positions"),
    ("SC FILTER", 1048, 327, "decade"),
    ("MIX", 1282, 293, "mix"),
]

# Knobs that serve both channels and have no twin on the second copy of the panel,
# which shows their seat closed by a blank plug; the knob itself covers the plug.
SHARED_KNOBS = {"MODE"}

# (caption or None, x, y, size) of the three switches. The editor writes
# its own captions under the two outer switches.
BUTTONS = [
    ("BYPASS", 643, 385, 60),
    (None, 1510, 223, 80),
    (None, 9, 223, 80),
]

METER_BOUNDS = (645, 103, 310, 183)
STATUS_STRIP_HEIGHT = 30

# The knob pointer sweeps clockwise from KNOB_START to KNOB_END degrees,
# 0 pointing straight up; filmstrip frame 0 shows the start.
KNOB_START = -150.0
KNOB_END = 150.0
KNOB_FRAMES = 180
FILMSTRIP_FRAME = 250

# Knob geometry in window pixels, relative to the centre of the knob bounds.
KNOB_SKIRT_RADIUS = 34.0
KNOB_CAP_RADIUS = 27.0
SCALE_INNER_RADIUS = 38.5
SCALE_MAJOR_OUTER = 44.0
SCALE_MINOR_OUTER = 42.0
SCALE_LABEL_RADIUS = 50.5


def knob_centre_on_background(x, y):
    return (x + KNOB_SIZE[0] / 2.0, y - BACKGROUND_TOP + KNOB_SIZE[1] / 2.0)


def knob_angle(fraction):
    return KNOB_START + (KNOB_END - KNOB_START) * fraction


def polar(cx, cy, angle_deg, radius):
    a = math.radians(angle_deg)
    return cx + math.sin(a) * radius, cy - math.cos(a) * radius
