"""Rotary knobs: the main filmstrip and the small knob pictures.

A knob is rendered analytically per pixel (a knurled skirt, a spun-metal cap
and a pointer) on a supersampled grid and then reduced. Light comes from the
upper left and does not turn with the knob; the knurling and the pointer do.
"""

import math

import numpy as np
from PIL import Image

import common
import layout

ALUMINIUM = {
    "skirt": (0.105, 0.107, 0.115),
    "cap": (0.80, 0.815, 0.84),
    "cap_sheen": 0.20,
    "cap_base": 0.56,
    "pointer": (0.98, 0.97, 0.93),
    "pointer_on_skirt": True,
}

BLACK = {
    "skirt": (0.07, 0.07, 0.075),
    "cap": (0.30, 0.30, 0.32),
    "cap_sheen": 0.10,
    "cap_base": 0.30,
    "pointer": (0.97, 0.97, 0.97),
    "pointer_on_skirt": False,
}

LIGHT_DEG = -40.0  # direction the light comes from, clockwise from up


def _ring_noise(seed, count=2048):
    rng = np.random.default_rng(seed)
    n = rng.standard_normal(count).astype(np.float32)
    kernel = np.ones(3, np.float32) / 3
    return np.convolve(n, kernel, mode="same")


_RING_NOISE = _ring_noise(7)


def render_knob(width, height, cx, cy, unit, angle_deg, style=ALUMINIUM, pointer=True, shadow=True):
    """Returns a float RGBA array of size (height, width) with a knob whose
    centre is at (cx, cy) in pixels; `unit` pixels make one window pixel of
    the knob geometry in `layout`. `angle_deg` turns knurl and pointer."""
    xs, ys = common.grid(width, height, cx, cy, 1.0 / unit, 1.0 / unit)
    r = np.hypot(xs, ys)
    theta = np.arctan2(xs, -ys)  # 0 up, clockwise positive
    aa = 1.0 / unit  # one output pixel, in knob units

    rs = layout.KNOB_SKIRT_RADIUS
    rc = layout.KNOB_CAP_RADIUS
    light = math.radians(LIGHT_DEG)
    facing = np.cos(theta - light)  # 1 where a surface normal points at the light
    rot = math.radians(angle_deg)

    out = np.zeros((height, width, 4), np.float32)

    if shadow:
        sx, sy = xs - 1.0, ys - 3.5
        sr = np.hypot(sx, sy)
        shade = 1.0 - common.smoothstep(rs - 4.0, rs + 5.0, sr)
        out[..., 3] = shade * 0.65

    skirt_alpha = 1.0 - common.smoothstep(rs - aa, rs + aa, r)

    # Skirt: dark anodised ring with knurled grip that turns with the knob.
    ridges = np.cos((theta - rot) * 40.0)
    knurl_zone = common.smoothstep(rc + 2.0, rc + 3.0, r)
    base = np.array(style["skirt"], np.float32)
    edge_light = 0.10 * facing * common.smoothstep(rs - 4.0, rs - 0.5, r)
    ridge = 0.07 * ridges * knurl_zone
    skirt = base[None, None, :] * (1.0 + 1.6 * (edge_light + ridge)[..., None]) + \
        (0.05 * np.clip(edge_light, 0, None))[..., None]
    # Top bevel of the skirt just outside the cap.
    bevel = common.smoothstep(rc, rc + 1.2, r) * (1.0 - common.smoothstep(rc + 1.2, rc + 3.0, r))
    skirt = skirt + (0.10 * bevel * facing)[..., None]

    # Cap: spun metal, its "bow tie" sheen along the light direction.
    ring = _RING_NOISE[np.clip((r * 40.0).astype(np.int32), 0, len(_RING_NOISE) - 1)]
    sheen = style["cap_sheen"] * np.cos(2.0 * (theta - light)) + 0.03 * ring
    dome = 1.0 - 0.18 * (r / rc) ** 2
    cap_level = (style["cap_base"] + sheen) * dome
    chamfer = common.smoothstep(rc - 2.2, rc - 1.0, r)
    cap_level = cap_level * (1.0 - chamfer) + chamfer * (0.45 + 0.45 * facing) * style["cap_base"] * 1.6
    cap_tint = np.array(style["cap"], np.float32) / max(style["cap"])
    cap = cap_level[..., None] * cap_tint[None, None, :]
    cap_alpha = 1.0 - common.smoothstep(rc - aa, rc + aa, r)
    body_rgb = skirt * (1.0 - cap_alpha[..., None]) + cap * cap_alpha[..., None]

    if pointer:
        along = xs * math.sin(rot) - ys * math.cos(rot)
        across = np.abs(xs * math.cos(rot) + ys * math.sin(rot))
        half = 1.25
        line = (1.0 - common.smoothstep(half - aa, half + aa, across)) * \
            common.smoothstep(7.0 - aa, 7.0 + aa, along) * \
            (1.0 - common.smoothstep(rc - 3.0 - aa, rc - 3.0 + aa, along))
        if style["pointer_on_skirt"]:
            notch = (1.0 - common.smoothstep(1.0 - aa, 1.0 + aa, across)) * \
                common.smoothstep(rc + 2.5 - aa, rc + 2.5 + aa, along) * \
                (1.0 - common.smoothstep(rs - 1.0 - aa, rs - 1.0 + aa, along))
            line = np.maximum(line, notch)
        pointer_rgb = np.array(style["pointer"], np.float32)
        # An engraved line: slightly darker rim below the paint.
        groove = (1.0 - common.smoothstep(half + 0.3, half + 0.9 + aa, across)) * \
            common.smoothstep(6.5, 7.0, along) * (1.0 - common.smoothstep(rc - 3.0, rc - 2.5, along))
        body_rgb = body_rgb * (1.0 - 0.35 * groove * (1.0 - line))[..., None]
        body_rgb = body_rgb * (1.0 - line[..., None]) + pointer_rgb[None, None, :] * line[..., None]

    out = common.over(out, np.concatenate([np.clip(body_rgb, 0, 1), skirt_alpha[..., None]], -1))

    return out


def filmstrip_frame(angle_deg):
    """One 250 x 250 frame of the knob filmstrip. The frame is drawn into
    the 128 x 113 knob bounds stretched, so it is rendered in window
    geometry and squeezed into the square here."""
    ss = 4
    w, h = layout.KNOB_SIZE
    arr = render_knob(w * ss, h * ss, w * ss / 2.0, h * ss / 2.0, ss, angle_deg)
    image = common.from_array(arr)
    return image.resize((layout.FILMSTRIP_FRAME, layout.FILMSTRIP_FRAME), Image.LANCZOS)


def filmstrip():
    size = layout.FILMSTRIP_FRAME
    strip = Image.new("RGBA", (size, size * layout.KNOB_FRAMES), (0, 0, 0, 0))
    for i in range(layout.KNOB_FRAMES):
        fraction = i / (layout.KNOB_FRAMES - 1)
        strip.paste(filmstrip_frame(layout.knob_angle(fraction)), (0, i * size))
    return strip


def square_knob(size, angle_deg, style, pointer=True, shadow=True):
    ss = 2
    unit = size * ss / 84.0
    arr = render_knob(size * ss, size * ss, size * ss / 2.0, size * ss / 2.0 - unit * 1.5, unit,
                      angle_deg, style, pointer, shadow)
    return common.from_array(arr).resize((size, size), Image.LANCZOS)


def knob_body():
    """A round knob body without pointer, 250 x 250."""
    return square_knob(250, 0.0, ALUMINIUM, pointer=False)


def pointer_mask(size=250):
    """The pointer alone, pointing up, as an overlay for a knob body."""
    full = square_knob(size, 0.0, ALUMINIUM, pointer=True, shadow=False)
    plain = square_knob(size, 0.0, ALUMINIUM, pointer=False, shadow=False)
    a = np.asarray(full, np.int16)
    b = np.asarray(plain, np.int16)
    differs = np.abs(a[..., :3] - b[..., :3]).max(axis=-1)
    alpha = np.clip(differs * 4, 0, 255).astype(np.uint8)
    rgba = np.asarray(full).copy()
    rgba[..., 3] = alpha
    return Image.fromarray(rgba, "RGBA")


def small_filmstrip(frames=66, size=124):
    strip = Image.new("RGBA", (size, size * frames), (0, 0, 0, 0))
    for i in range(frames):
        angle = layout.KNOB_START + (layout.KNOB_END - layout.KNOB_START) * i / (frames - 1)
        strip.paste(square_knob(size, angle, BLACK), (0, i * size))
    return strip
