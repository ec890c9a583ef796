"""The logo and the loading animation."""

import numpy as np
from PIL import Image

import common

INK = 0xE8E6E0
DIM = 0x9C9B96
ACCENT = 0xD9822B


def _dark_plate(width, height, seed):
    xs, ys = common.grid(width, height)
    d = np.hypot((xs - width / 2) / (width * 0.7), (ys - height / 2) / (height * 0.9))
    level = 0.13 - 0.06 * common.smoothstep(0.2, 1.2, d)
    grain = common.brushed_noise(width, height, seed=seed, streak=80)
    rgb = np.stack([level, level * 1.02, level * 1.08], -1) * (1 + 0.05 * grain[..., None])
    return np.concatenate([np.clip(rgb, 0, 1), np.ones((height, width, 1), np.float32)], -1)


def _wordmark(layer, cx, cy, scale):
    layer.text(cx, cy, "ZENTRAVOX", "sans-light", 120 * scale, INK, tracking=22 * scale)
    layer.rect(cx - 330 * scale, cy + 72 * scale, cx + 330 * scale, cy + 76 * scale, ACCENT)
    layer.text(cx, cy + 110 * scale, "RAVOLT  TONWERKE", "sans-semibold", 30 * scale, DIM,
               tracking=12 * scale)


def logo():
    """The About window shows the logo about a sixth of its size, so both lines
    fill the picture: the lower one stays legible there."""
    width, height = 1200, 300
    layer = common.Layer(width, height, 2)
    cx = width / 2
    layer.text(cx, 100, "ZENTRAVOX", "sans-light", 150, INK, tracking=24)
    layer.rect(cx - 450, 186, cx + 450, 192, ACCENT)
    layer.text(cx, 242, "RAVOLT  TONWERKE", "sans-semibold", 66, DIM, tracking=16)
    art = common.to_array(layer.result())
    return common.from_array(common.over(_dark_plate(width, height, 41), art)).convert("RGB")


def load_screen(frames=17, width=496, frame_height=497):
    """A strip of frames: the wordmark over a ring whose lit segment runs
    once around."""
    strip = Image.new("RGB", (width, frame_height * frames))
    plate = _dark_plate(width, frame_height, 43)
    cx, cy, radius = width / 2, frame_height * 0.42, 120
    segments = 34
    for f in range(frames):
        layer = common.Layer(width, frame_height, 2)
        head = f / frames * segments
        for s in range(segments):
            a0 = 360.0 * s / segments
            lag = (head - s) % segments
            glow = max(0.0, 1.0 - lag / 10.0)
            colour = common.mix(0x34363B, ACCENT, glow)
            layer.arc(cx, cy, radius, a0 + 1.6, a0 + 360.0 / segments - 1.6, colour, 14)
        _wordmark(layer, cx, frame_height * 0.80, 0.30)
        layer.text(cx, cy, f"{int(round(100 * f / (frames - 1)))}%", "sans-light", 44, INK)
        art = common.to_array(layer.result())
        frame = common.from_array(common.over(plate, art)).convert("RGB")
        strip.paste(frame, (0, f * frame_height))
    return strip
