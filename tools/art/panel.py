"""The one-channel front panel painted behind the knobs, switches and meter."""

import math

import numpy as np

import common
import layout

W, H = layout.BACKGROUND_SIZE
EAR = 100  # width of the rack ears at both ends

PANEL = np.array([0.165, 0.172, 0.185], np.float32)
EAR_COLOUR = np.array([0.118, 0.121, 0.128], np.float32)
LEGEND = 0xE6E4DE
LEGEND_DIM = 0xB4B3AD
ACCENT = 0xD9822B


def _base():
    xs, ys = common.grid(W, H)
    grain = common.brushed_noise(W, H, seed=11, streak=90)
    fine = common.fine_noise(W, H, seed=12)
    shade = 1.0 + 0.10 * (1.0 - ys / H) - 0.05 * ((xs - W / 2) / (W / 2)) ** 2
    ear = ((xs < EAR) | (xs >= W - EAR)).astype(np.float32)
    colour = PANEL[None, None, :] * (1 - ear[..., None]) + EAR_COLOUR[None, None, :] * ear[..., None]
    rgb = colour * shade[..., None] * (1.0 + 0.045 * grain[..., None] + 0.012 * fine[..., None])
    alpha = np.ones((H, W, 1), np.float32)
    return np.concatenate([np.clip(rgb, 0, 1), alpha], -1)


def _grooves(layer):
    """Edges of the panel and the seams between the ears and the main plate."""
    layer.rect(0, 0, W, 1, (255, 255, 255, 40))
    layer.rect(0, H - 2, W, H, (0, 0, 0, 150))
    for x in (EAR, W - EAR):
        layer.rect(x - 1, 0, x, H, (0, 0, 0, 170))
        layer.rect(x, 0, x + 1, H, (255, 255, 255, 28))
    # Engraved lines between the groups of controls.
    for x in (371, 598, 1002, 1229):
        layer.rect(x, 22, x + 1, H - 22, (0, 0, 0, 120))
        layer.rect(x + 1, 22, x + 2, H - 22, (255, 255, 255, 18))


def _rack_slot(layer, cx, cy):
    layer.rounded_rect(cx - 19, cy - 7, cx + 19, cy + 7, 7, fill=(5, 5, 6, 255))
    layer.rounded_rect(cx - 19, cy - 6, cx + 19, cy + 8, 7, outline=(255, 255, 255, 22), width=0.8)
    _screw(layer, cx - 6, cy, 9.5)


def _screw(layer, cx, cy, r):
    """A pan-head screw with a washer and a hex socket, lit from above."""
    layer.circle(cx + 0.5, cy + 1.5, r + 1.0, fill=(0, 0, 0, 140))
    layer.circle(cx, cy, r, fill=(96, 97, 101, 255))
    steps = 16
    for i in range(steps):
        t = i / (steps - 1)
        layer.circle(cx, cy - 0.6 * (1 - t), (r - 1.4) * (1 - 0.12 * t),
                     fill=common.mix((186, 187, 192), (128, 129, 134), t))
    layer.circle(cx, cy, r, outline=(30, 30, 32, 200), width=0.6)
    pts = [(cx + math.cos(math.radians(60 * k)) * r * 0.38,
            cy + math.sin(math.radians(60 * k)) * r * 0.38) for k in range(6)]
    layer.polygon(pts, (34, 34, 37, 255))
    layer.line(pts[3:5], (0, 0, 0, 255), 0.6)


def _knob_scale(layer, cx, cy, kind):
    if kind == "positions":
        for i in range(11):
            a = layout.knob_angle(i / 10)
            x, y = layout.polar(cx, cy, a, (layout.SCALE_INNER_RADIUS + layout.SCALE_MAJOR_OUTER) / 2)
            layer.circle(x, y, 1.7, fill=LEGEND)
        labels = [(i / 10, str(i)) for i in range(11)]
    else:
        layer.arc(cx, cy, layout.SCALE_INNER_RADIUS, layout.KNOB_START, layout.KNOB_END,
                  (LEGEND_DIM >> 16, (LEGEND_DIM >> 8) & 255, LEGEND_DIM & 255, 150), 0.7)
        for i in range(21):
            a = layout.knob_angle(i / 20)
            major = i % 2 == 0
            outer = layout.SCALE_MAJOR_OUTER if major else layout.SCALE_MINOR_OUTER
            layer.line([layout.polar(cx, cy, a, layout.SCALE_INNER_RADIUS),
                        layout.polar(cx, cy, a, outer)], LEGEND if major else LEGEND_DIM,
                       1.25 if major else 0.8)
        if kind == "mix":
            labels = [(i / 5, str(i * 20)) for i in range(6)]
        else:
            labels = [(i / 10, str(i)) for i in range(11)]
    for fraction, text in labels:
        x, y = layout.polar(cx, cy, layout.knob_angle(fraction), layout.SCALE_LABEL_RADIUS)
        layer.text(x, y + 0.3, text, "sans-semibold", 8.6, LEGEND_DIM)


def _knob_seat(layer, cx, cy):
    layer.circle(cx, cy + 1.5, layout.KNOB_SKIRT_RADIUS + 2.0, fill=(0, 0, 0, 60))
    layer.circle(cx, cy, layout.KNOB_SKIRT_RADIUS + 1.2, outline=(0, 0, 0, 110), width=1.0)


def _switch_surround(layer, cx, cy, size):
    r = size / 2.0
    layer.circle(cx, cy + 1.5, r + 7.5, fill=(0, 0, 0, 110))
    steps = 20
    for i in range(steps):
        t = i / (steps - 1)
        level = int(175 - 120 * t)
        layer.circle(cx, cy - (1 - t) * 1.5, r + 6.0 - t * 1.0, fill=(level, level, level + 3, 255))
    layer.circle(cx, cy, r + 5.0, fill=(54, 55, 58, 255))
    layer.circle(cx, cy, r + 3.6, fill=(10, 10, 11, 255))
    # A blank plug fills the seat, so the second channel's copy of the panel, which has
    # no switch in it, shows a covered seat rather than a hole.
    _blank_plug(layer, cx, cy, r + 1.0)
    layer.circle(cx, cy, r + 6.0, outline=(0, 0, 0, 160), width=0.8)


def _blank_plug(layer, cx, cy, radius):
    """A domed blank cap, lit from above, that closes an unused seat."""
    for i in range(16):
        t = i / 15
        layer.circle(cx, cy - 0.12 * (radius - 1.0) * (1 - t), radius * (1 - 0.25 * t),
                     fill=common.mix((30, 31, 33), (62, 63, 67), t))


def _meter_bay(layer):
    x, y, w, h = layout.METER_BOUNDS
    y -= layout.BACKGROUND_TOP
    m = 10
    layer.rounded_rect(x - m - 1, y - m + 2, x + w + m + 1, y + h + m + 3, 9, fill=(0, 0, 0, 120))
    steps = 14
    for i in range(steps):
        t = i / (steps - 1)
        level = int(92 - 62 * t)
        d = m - t * 4
        layer.rounded_rect(x - d, y - d - (1 - t), x + w + d, y + h + d - (1 - t), 8,
                           fill=(level, level, level + 3, 255))
    layer.rounded_rect(x - 6, y - 6, x + w + 6, y + h + 6, 6, fill=(24, 24, 26, 255))
    layer.rounded_rect(x - 3, y - 3, x + w + 3, y + h + 3, 4, fill=(6, 6, 7, 255))
    layer.rect(x, y, x + w, y + h, (0, 0, 0, 255))
    for sx in (x - 5.5, x + w + 5.5):
        for sy in (y - 5.5, y + h + 5.5):
            layer.circle(sx, sy, 2.2, fill=(120, 120, 124, 255))
            layer.circle(sx, sy, 2.2, outline=(0, 0, 0, 200), width=0.5)
    layer.text(x + w / 2, y - 21, "GAIN  REDUCTION", "sans-semibold", 10.5, LEGEND, tracking=2.2)


def _brand(layer):
    x0, x1 = 724, 958
    cx = (x0 + x1) / 2
    layer.text(cx, 339, "ZENTRAVOX", "sans-light", 31, LEGEND, tracking=5.2)
    layer.rect(x0 + 12, 362, x1 - 12, 363, (ACCENT >> 16, (ACCENT >> 8) & 255, ACCENT & 255, 230))
    layer.text(cx, 376, "TWO-CHANNEL  COMPRESSOR", "sans-semibold", 8.8, LEGEND_DIM, tracking=2.4)
    layer.text(cx, 393, "RAVOLT TONWERKE", "sans-semibold", 7.6, 0x8A8984, tracking=3.0)


def background():
    ss = 3
    layer = common.Layer(W, H, ss)
    _grooves(layer)
    for cx in (EAR / 2, W - EAR / 2):
        for cy in (36, H - 36):
            _rack_slot(layer, cx, cy)
    for caption, x, y, kind in layout.KNOBS:
        cx, cy = layout.knob_centre_on_background(x, y)
        _knob_seat(layer, cx, cy)
        if caption in layout.SHARED_KNOBS:
            _blank_plug(layer, cx, cy, layout.KNOB_SKIRT_RADIUS - 1.0)
        _knob_scale(layer, cx, cy, kind)
        layer.text(cx, y - layout.BACKGROUND_TOP - 10, caption, "sans-semibold", 11, LEGEND,
                   tracking=1.8)
    for caption, x, y, size in layout.BUTTONS:
        cx, cy = x + size / 2, y - layout.BACKGROUND_TOP + size / 2
        _switch_surround(layer, cx, cy, size)
        if caption:
            layer.text(cx, cy - size / 2 - 16, caption, "sans-semibold", 10, LEGEND, tracking=1.8)
    _meter_bay(layer)
    _brand(layer)
    art = common.to_array(layer.result())
    return common.from_array(common.over(_base(), art)).convert("RGB")
