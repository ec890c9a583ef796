"""The 21 VU-meter faces and their previews.

A face is drawn for the needle the editor paints over it: the needle turns
about a pivot at half the width and 1.3 times the height of the 310 x 183
meter, below the picture, and its tip is 1.13 heights from the pivot. The
face picture is 800 x 480 and is stretched onto the meter, so every mark is
placed through `point`, which maps meter geometry into picture pixels.
"""

import math

import numpy as np
from PIL import Image

import common

IMAGE_W, IMAGE_H = 800, 480
METER_W, METER_H = 310, 183
PIVOT_Y = 1.3  # in meter heights, from the top
TIP = 1.13  # needle length in meter heights

ARC = 1.05  # scale baseline
MINOR_OUT = 1.155
MAJOR_OUT = 1.175
NUMBERS = 1.235

# Above the status strip the editor lays over the lower 30 of the 183 rows.
VISIBLE_BOTTOM = IMAGE_H * (METER_H - 30) / METER_H


def reading_to_angle(reading):
    """Needle angle in radians (0 up, clockwise positive) for a scale
    reading in dB from -20 to 0; beyond 0 the red zone continues the scale
    at a steady spacing the needle never reaches."""
    if reading > 0:
        return reading_to_angle(0.0) + reading * math.radians(4.4)
    x = max(reading, -20.0)
    if x <= -9:
        p = 0.15 * min(max((x + 20) / 11.0, 0.0), 1.0)
    elif x <= -4:
        p = 0.15 + 0.2 * (x + 9) / 5.0
    else:
        p = 0.35 + 0.65 * ((x + 4) / 4.0) ** 1.5
    return p * 1.01876688 - 0.615998566


def point(angle, radius):
    """Picture pixel of the point at `radius` meter heights from the pivot
    in direction `angle`."""
    sx = IMAGE_W / METER_W
    x = IMAGE_W / 2 + math.sin(angle) * radius * METER_H * sx
    y = IMAGE_H * PIVOT_Y - math.cos(angle) * radius * IMAGE_H
    return x, y


# The needle law packs -20 to -9 into the first 15 % of the sweep, so no mark is
# printed at -9: it would sit 0.8 degrees from the -10 mark.
MAJORS = [-20, -10, -7, -5, -3, -2, -1, 0, 1, 2, 3]
MINORS = [-15, -8, -6, -4, -2.5, -1.5, -0.5, 0.5, 1.5, 2.5]
PERCENT = [20, 40, 60, 80, 100]


def _paper(style):
    kind = style["paper"][0]
    xs, ys = common.grid(IMAGE_W, IMAGE_H)
    if kind == "flat":
        c = np.array(common.rgba(style["paper"][1])[:3], np.float32) / 255
        rgb = np.broadcast_to(c, (IMAGE_H, IMAGE_W, 3)).copy()
    elif kind == "vgrad":
        a = np.array(common.rgba(style["paper"][1])[:3], np.float32) / 255
        b = np.array(common.rgba(style["paper"][2])[:3], np.float32) / 255
        t = (ys / IMAGE_H)[..., None]
        rgb = a * (1 - t) + b * t
    else:  # radial glow from behind the scale, as a lamp-lit face
        a = np.array(common.rgba(style["paper"][1])[:3], np.float32) / 255
        b = np.array(common.rgba(style["paper"][2])[:3], np.float32) / 255
        d = np.hypot((xs - IMAGE_W / 2) / (IMAGE_W * 0.62), (ys - IMAGE_H * 0.62) / (IMAGE_H * 0.95))
        t = common.smoothstep(0.0, 1.0, d)[..., None]
        rgb = a * (1 - t) + b * t
    if style.get("brushed"):
        rgb = rgb * (1 + 0.06 * common.brushed_noise(IMAGE_W, IMAGE_H, seed=style["seed"], streak=120)[..., None])
    grain = style.get("grain", 0.01)
    rgb = rgb * (1 + grain * common.fine_noise(IMAGE_W, IMAGE_H, seed=style["seed"])[..., None])
    vignette = style.get("vignette", 0.2)
    d = np.hypot((xs - IMAGE_W / 2) / (IMAGE_W / 2), (ys - IMAGE_H * 0.45) / (IMAGE_H * 0.75))
    rgb = rgb * (1 - vignette * common.smoothstep(0.55, 1.25, d))[..., None]
    return np.concatenate([np.clip(rgb, 0, 1), np.ones((IMAGE_H, IMAGE_W, 1), np.float32)], -1)


def _arc_points(r, a0, a1, steps=120):
    return [point(a0 + (a1 - a0) * i / steps, r) for i in range(steps + 1)]


def _band(layer, r0, r1, a0, a1, colour, steps=120):
    outer = _arc_points(r1, a0, a1, steps)
    inner = _arc_points(r0, a0, a1, steps)
    layer.polygon(outer + inner[::-1], colour)


def _tick(layer, style, reading, major):
    a = reading_to_angle(reading)
    red = reading > 0
    colour = style["red"] if red and style.get("red_ticks", True) else style["ink"]
    kind = style.get("ticks", "line")
    inner = style.get("tick_in", ARC)
    outer = MAJOR_OUT if major else MINOR_OUT
    width = style.get("tick_w", 4.2) * (1.0 if major else 0.7)
    if kind == "dot" and not major:
        x, y = point(a, TIP)
        layer.circle(x, y, 3.8, fill=colour)
    elif kind == "wedge" and major:
        half = math.radians(0.32)
        pts = [point(a - half * 0.35, inner), point(a - half, outer),
               point(a + half, outer), point(a + half * 0.35, inner)]
        layer.polygon(pts, colour)
    else:
        layer.line([point(a, inner), point(a, outer)], colour, width)


def _label_text(style, reading):
    if reading > 0:
        return "+" + str(reading)
    if reading == 0:
        return "0"
    return ("-" if style.get("signed") else "") + str(-reading)


def _numbers(layer, style):
    f = style.get("font", "sans-semibold")
    size = style.get("num_size", 37)
    for reading in MAJORS:
        a = reading_to_angle(reading)
        x, y = point(a, NUMBERS)
        colour = style["red"] if reading > 0 else style.get("num_ink", style["ink"])
        s = size * (0.85 if abs(reading) >= 10 or reading > 0 else 1.0)
        layer.text(x, y, _label_text(style, reading), f, s, colour)


def _percent_scale(layer, style):
    r = 0.955
    a0, a1 = reading_to_angle(-20), reading_to_angle(0)
    layer.line(_arc_points(r, a0, a1), style.get("ink2", style["ink"]), 2.2)
    for pct in range(10, 101, 10):
        a = reading_to_angle(20 * math.log10(pct / 100.0))
        major = pct in PERCENT
        layer.line([point(a, r), point(a, r - (0.04 if major else 0.025))],
                   style.get("ink2", style["ink"]), 3.0 if major else 2.0)
        if major:
            x, y = point(a, r - 0.085)
            layer.text(x, y, str(pct), style.get("font", "sans-semibold"), 22,
                       style.get("ink2", style["ink"]))
    x, y = point(reading_to_angle(-20) + 0.015, r - 0.085)
    layer.text(x - 6, y, "%", style.get("font", "sans-semibold"), 22, style.get("ink2", style["ink"]))


def _scale(layer, style):
    a0, a1 = reading_to_angle(-20), reading_to_angle(0)
    a3 = reading_to_angle(3)
    arc = style.get("arc", "line")
    ink = style["ink"]
    red = style["red"]
    if arc == "segments":
        steps = 34
        for i in range(steps):
            t0 = i / steps
            t1 = (i + 0.72) / steps
            aa, ab = a0 + (a3 - a0) * t0, a0 + (a3 - a0) * t1
            mid = (t0 + t1) / 2
            colour = common.mix(0x3CCB5A, 0xF2C230, min(mid / 0.55, 1)) if mid < 0.55 else \
                common.mix(0xF2C230, 0xF0442E, min((mid - 0.55) / 0.3, 1))
            _band(layer, ARC, ARC + 0.045, aa, ab, colour, 6)
    elif arc == "band":
        _band(layer, ARC, ARC + 0.04, a0, a1, ink)
        _band(layer, ARC, ARC + 0.04, a1, a3, red)
    elif arc == "double":
        layer.line(_arc_points(ARC, a0, a3), ink, 2.6)
        layer.line(_arc_points(ARC + 0.03, a0, a1), ink, 1.8)
        _band(layer, ARC, ARC + 0.03, a1, a3, red)
    elif arc == "line":
        layer.line(_arc_points(ARC, a0, a1), ink, style.get("arc_w", 3.2))
        if style.get("red_zone", "band") == "band":
            _band(layer, ARC - 0.004, ARC + 0.028, a1, a3, red)
        else:
            layer.line(_arc_points(ARC, a1, a3), red, style.get("arc_w", 3.2))
    if style.get("red_zone") == "sector":
        _band(layer, ARC, ARC + 0.05, a1, a3, common.rgba(red, 150))
    for reading in MAJORS:
        _tick(layer, style, reading, True)
    for reading in MINORS:
        _tick(layer, style, reading, False)
    _numbers(layer, style)
    if style.get("percent"):
        _percent_scale(layer, style)


def _labels(layer, style):
    x = IMAGE_W / 2
    text, f, size = style["label"]
    layer.text(x, style.get("label_y", 300), text, f, size, style.get("label_ink", style["ink"]),
               tracking=style.get("label_tracking", 0.0))
    if "sublabel" in style:
        text, f, size = style["sublabel"]
        layer.text(x, style.get("sublabel_y", 362), text, f, size,
                   style.get("sub_ink", style.get("ink2", style["ink"])), tracking=size * 0.18)
    # The unit of the scale, inside its left end, where no percent scale runs.
    if style.get("percent"):
        return
    lx, ly = point(reading_to_angle(-20) + 0.035, ARC - 0.075)
    layer.text(lx, ly, "dB", style.get("font", "sans-semibold"), 24, style.get("ink2", style["ink"]))


def _glass(style):
    """A faint reflection of the meter window's glass, upper left."""
    strength = style.get("glass", 0.0)
    xs, ys = common.grid(IMAGE_W, IMAGE_H)
    t = (xs * 0.35 + ys) / IMAGE_H
    sheen = strength * (1 - common.smoothstep(0.25, 0.55, t)) * common.smoothstep(-0.2, 0.2, t)
    out = np.zeros((IMAGE_H, IMAGE_W, 4), np.float32)
    out[..., :3] = 1.0
    out[..., 3] = sheen
    return out


def _inner_shadow():
    xs, ys = common.grid(IMAGE_W, IMAGE_H)
    edge = np.minimum.reduce([xs, ys, IMAGE_W - xs, IMAGE_H - ys])
    out = np.zeros((IMAGE_H, IMAGE_W, 4), np.float32)
    out[..., 3] = 0.55 * (1 - common.smoothstep(0, 26, edge)) + 0.25 * (1 - common.smoothstep(0, 8, ys))
    return out


def face(style):
    layer = common.Layer(IMAGE_W, IMAGE_H, 2)
    if "border" in style:
        layer.rounded_rect(18, 16, IMAGE_W - 18, VISIBLE_BOTTOM + 40, 14, outline=style["border"],
                           width=2.0)
    _scale(layer, style)
    _labels(layer, style)
    art = common.to_array(layer.result())
    if style.get("glow"):
        glow = common.to_array(common.blur(layer.result(), 6))
        glow[..., 3] *= style["glow"]
        art = common.over(glow, art)
    out = common.over(_paper(style), art)
    out = common.over(out, _glass(style))
    out = common.over(out, _inner_shadow())
    return common.from_array(out).convert("RGB")


def preview(large):
    return large.resize((200, 120), Image.LANCZOS)


STYLES = [
    dict(paper=("vgrad", 0xDCCDA4, 0xC9B483), ink=0x1C1A17, red=0xC1231C, font="serif",
         label=("VU", "serif", 92), sublabel=("ZENTRAVOX", "serif", 22), vignette=0.3, grain=0.02,
         glass=0.10),
    dict(paper=("radial", 0xF0BC68, 0xB5601A), ink=0x2A1405, red=0x8E1208, arc="double",
         font="gothic-demi", label=("GR", "gothic-demi", 96), sublabel=("GAIN REDUCTION", "gothic", 22),
         vignette=0.35, glass=0.08),
    dict(paper=("flat", 0x141517), ink=0xEDEDE8, ink2=0x9A9A96, red=0xFF4B3A, font="sans-semibold",
         label=("GAIN REDUCTION", "sans-semibold", 26), label_tracking=7, label_y=310, signed=True,
         vignette=0.1, glass=0.05),
    dict(paper=("vgrad", 0xD3D5D7, 0xBFC2C5), ink=0x222222, red=0xE03C31, arc="none", font="sans-light",
         num_size=41, tick_w=3.0, label=("dB", "sans-light", 80), vignette=0.15, glass=0.0),
    dict(paper=("radial", 0xD9C088, 0xA08148), ink=0x3A2A18, ink2=0x5A452B, red=0x8E2A1C,
         font="serif-italic", label=("VU", "serif-italic", 84), sublabel=("RAVOLT TONWERKE", "serif", 20),
         percent=True, label_y=318, sublabel_y=372, vignette=0.55, grain=0.05),
    dict(paper=("radial", 0xB6D3F0, 0x4A7FC0), ink=0x0C2242, red=0xB3261E, font="gothic-demi",
         label=("GR", "gothic-demi", 90), sublabel=("dB COMPRESSION", "gothic", 20), vignette=0.3,
         glass=0.12),
    dict(paper=("radial", 0x1B4225, 0x06140A), ink=0x86FFA0, ink2=0x4FBF6A, red=0xFF6B4A,
         font="narrow-bold", label=("COMP", "narrow-bold", 70), label_tracking=10, glow=0.9,
         vignette=0.3, grain=0.02),
    dict(paper=("vgrad", 0xB3D0B8, 0x94B79C), ink=0x1D2F22, ink2=0x3B5A44, red=0xB02A2A, font="bookman",
         label=("VU", "bookman-demi", 88), percent=True, label_y=318, vignette=0.3, glass=0.1),
    dict(paper=("flat", 0xB8BBC0), shade=0.22, brushed=True, ink=0x111214, red=0xB8141A, font="grotesk-bold",
         label=("GR", "grotesk-bold", 86), sublabel=("ZENTRAVOX", "grotesk-bold", 20),
         arc_w=4.0, vignette=0.25, glass=0.08),
    dict(paper=("vgrad", 0x1D2B4C, 0x0E172E), ink=0xE5C678, ink2=0xB89A55, red=0xFF6A4F, font="palatino",
         label=("VU", "palatino-bold", 86), sublabel=("GAIN REDUCTION", "palatino", 20),
         vignette=0.3, glass=0.06),
    dict(paper=("flat", 0x0C0C0C), ink=0xFFB347, ink2=0xC98A30, red=0xFF4F2E, font="narrow",
         label=("dB GR", "narrow", 64), label_tracking=6, glow=0.7, vignette=0.1),
    dict(paper=("flat", 0xA9D6D0), ink=0x222222, red=0xC62E23, arc="double", ticks="wedge",
         font="serif-bold", label=("VU", "serif-bold", 80), percent=True, label_y=322,
         sublabel=("ZENTRAVOX", "serif-bold", 18), sublabel_y=376, vignette=0.25, grain=0.02,
         glass=0.08),
    dict(paper=("vgrad", 0xE3AE92, 0xCC8A6B), ink=0x3B1A12, red=0x6E0A0A, arc="band", font="sans-bold",
         label=("GR", "sans-extrabold", 84), vignette=0.3, glass=0.1),
    dict(paper=("flat", 0xC3BFD6), ink=0x1B2E4D, red=0xC23B22, font="grotesk",
         label=("VU", "grotesk", 90), sublabel=("GAIN REDUCTION", "grotesk", 20), vignette=0.2,
         glass=0.12, border=0x1B2E4D),
    dict(paper=("flat", 0x1B1B1D), ink=0xD8D8D8, ink2=0x8E8E8E, red=0xFF5A4A, ticks="dot", arc="none",
         font="gothic", label=("GR", "gothic", 88), vignette=0.15),
    dict(paper=("flat", 0xD3CFC7), ink=0x101010, red=0xD8231B, arc="band", font="sans-extrabold",
         num_size=39, label=("VU", "sans-extrabold", 96), vignette=0.12, glass=0.06),
    dict(paper=("vgrad", 0x2E3034, 0x1B1C1F), ink=0xF08A24, num_ink=0xD0D0D0, ink2=0x9C9C9C,
         red=0xFF5533, font="sans-cond-bold", label=("COMPRESSION", "sans-cond-bold", 36),
         label_tracking=8, signed=True, vignette=0.2, glass=0.05),
    dict(paper=("radial", 0xCCA674, 0x85603A), shade=0.24, ink=0x2B1A0C, ink2=0x4E3520, red=0x7C1F12,
         font="bookman-demi", label=("VU", "bookman-demi", 86), sublabel=("RAVOLT", "bookman", 22),
         vignette=0.45, grain=0.045),
    dict(paper=("vgrad", 0xC2D5EA, 0xA6BEDA), ink=0x1F4E8C, red=0xD0342C, red_zone="sector",
         font="sans-light", label=("dB", "sans", 74), sublabel=("GAIN REDUCTION", "sans", 20),
         vignette=0.15, glass=0.1),
    dict(paper=("flat", 0xE7BF48), ink=0x151515, red=0x8A1010, font="grotesk-bold", arc_w=5.0,
         tick_w=5.0, label=("GR", "grotesk-bold", 100), vignette=0.3, grain=0.02, glass=0.08),
    dict(paper=("flat", 0x101214), ink=0xCFD3D6, ink2=0x8A8F94, red=0xF0442E, arc="segments",
         tick_in=1.11, font="sans-cond-light", num_size=39,
         label=("GAIN REDUCTION", "sans-cond-light", 34), label_tracking=9, signed=True, vignette=0.1),
]



def luminance(colour):
    """Relative luminance of an sRGB colour, as contrast ratios are reckoned."""
    def linear(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = common.rgba(colour)[:3]
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b)


LIGHT_PAPER = 0.2  # luminance above which the white needle would not stand out
SHADE = 0.34  # a light paper's colour times this is its dark dial, unless the style says
LABEL_FADE = 0.5  # how far the dial's name fades towards the paper
RICHNESS = 2.0  # how much more saturated the dark shade is, to keep the dials apart


def _deepened(colour, shade):
    rgb = np.array(common.rgba(colour)[:3], np.float32) * shade
    grey = rgb.mean()
    return tuple(int(round(v)) for v in np.clip(grey + (rgb - grey) * RICHNESS, 0, 255))


def dark_dial(style):
    """The white needle needs a dark dial under its whole sweep. A style given
    with a light paper is drawn as a deep shade of that paper, printed in the
    paper's own colour; its red zone is lifted to read on the dark ground."""
    papers = style["paper"][1:]
    if max(luminance(c) for c in papers) <= LIGHT_PAPER:
        return style
    shade = [_deepened(c, style.get("shade", SHADE)) for c in papers]
    print_colour = common.rgba(papers[0])[:3]
    dial = dict(style)
    dial["paper"] = (style["paper"][0],) + tuple(shade)
    dial["ink"] = print_colour
    dial["ink2"] = common.mix(print_colour, shade[0], 0.25)[:3]
    dial["red"] = common.mix(style["red"], 0xFF6A50, 0.6)[:3]
    for key in ("num_ink", "label_ink", "sub_ink"):
        dial.pop(key, None)
    # The large name in the middle is printed faintly, so the needle still stands out
    # where it crosses it.
    dial["label_ink"] = common.mix(print_colour, shade[0], LABEL_FADE)[:3]
    dial["sub_ink"] = dial["label_ink"]
    if "border" in dial:
        dial["border"] = dial["ink2"]
    return dial


STYLES = [dark_dial(_s) for _s in STYLES]

for _i, _s in enumerate(STYLES):
    _s.setdefault("seed", 100 + _i)
