"""Switch caps, toggle levers, the menu icon and the gear wheel."""

import math

import numpy as np
from PIL import Image

import common

AMBER = np.array([1.0, 0.62, 0.16], np.float32)


def _dome(size, ss):
    n = size * ss
    xs, ys = common.grid(n, n, n / 2, n / 2, 1.0 / (n / 2), 1.0 / (n / 2))
    r = np.hypot(xs, ys)
    aa = 2.0 / n
    return xs, ys, r, aa


def switch_face(lit, size=236):
    """A round illuminated push-button cap seen from the front: a chrome
    collar around a domed lens that glows amber when lit."""
    ss = 2
    xs, ys, r, aa = _dome(size, ss)
    collar_r, lens_r = 0.97, 0.80
    light = np.array([-0.45, -0.6, 0.66], np.float32)
    light /= np.linalg.norm(light)

    alpha = 1.0 - common.smoothstep(collar_r - aa, collar_r + aa, r)

    # Collar: a polished ring, bright at the top, with a dark seam at the lens.
    facing = np.clip(-(xs * light[0] + ys * light[1]) / np.maximum(r, 1e-6), -1, 1)
    collar = 0.45 + 0.30 * facing + 0.18 * np.cos(6.0 * np.arctan2(xs, -ys)) * 0.25
    collar_rgb = np.stack([collar, collar, collar * 1.02], -1)

    # Lens: a dome; its shading from the surface normal.
    t = np.clip(r / lens_r, 0, 1)
    z = np.sqrt(np.clip(1 - t * t, 0, 1))
    nx, ny = xs / lens_r, ys / lens_r
    diffuse = np.clip(nx * light[0] + ny * light[1] + z * light[2], 0, 1)
    highlight = diffuse ** 40
    if lit:
        core = AMBER[None, None, :] * (1.05 - 0.45 * t[..., None] ** 2)
        hot = (1 - common.smoothstep(0.0, 0.55, t))[..., None] * np.array([0.0, 0.25, 0.35], np.float32)
        lens_rgb = core + hot + 0.15 * diffuse[..., None]
    else:
        base = np.array([0.10, 0.085, 0.07], np.float32)
        lens_rgb = base[None, None, :] * (0.6 + 0.8 * diffuse[..., None])
    lens_rgb = lens_rgb + 0.75 * highlight[..., None]
    # Fine prismatic rings of the lens.
    rings = 0.03 * np.cos(t * 60.0) * (1 - t)
    lens_rgb = lens_rgb * (1 + rings[..., None])

    lens_mask = 1.0 - common.smoothstep(lens_r - aa, lens_r + aa, r)
    seam = common.smoothstep(lens_r - 0.02, lens_r, r) * (1 - common.smoothstep(lens_r + 0.02, lens_r + 0.05, r))
    rgb = collar_rgb * (1 - lens_mask[..., None]) + lens_rgb * lens_mask[..., None]
    rgb = rgb * (1 - 0.75 * seam[..., None])
    out = np.concatenate([np.clip(rgb, 0, 1), alpha[..., None]], -1)
    return common.from_array(out).resize((size, size), Image.LANCZOS)


def toggle_lever(up, size=150):
    """A bat-handle toggle switch from the front: a hex nut with the lever
    thrown up or down."""
    ss = 3
    layer = common.Layer(size, size, ss)
    c = size / 2
    layer.circle(c + 1.5, c + 3, 40, fill=(0, 0, 0, 90))
    hexagon = [(c + math.cos(math.radians(60 * k)) * 38, c + math.sin(math.radians(60 * k)) * 38)
               for k in range(6)]
    layer.polygon(hexagon, (150, 152, 156, 255))
    inner = [(c + math.cos(math.radians(60 * k)) * 33, c + math.sin(math.radians(60 * k)) * 33)
             for k in range(6)]
    layer.polygon(inner, (190, 192, 196, 255))
    layer.circle(c, c, 24, fill=(70, 72, 76, 255))
    layer.circle(c, c, 20, fill=(120, 122, 126, 255))
    direction = -1 if up else 1
    tip = c + direction * 58
    for i in range(12):
        t = i / 11
        w = 12 - 3 * t
        y = c + direction * 58 * t
        level = int(215 - 80 * abs(t - 0.3))
        layer.circle(c, y, w, fill=(level, level, level + 4, 255))
    layer.circle(c - 3, tip - direction * 2 - 3, 4.5, fill=(255, 255, 255, 170))
    image = layer.result()
    return image


def menu_icon(pressed, size=52):
    """Three bars on a small rounded plate; the pressed plate sits lower and
    its bars light amber."""
    ss = 4
    layer = common.Layer(size, size, ss)
    offset = 1.0 if pressed else 0.0
    layer.rounded_rect(3, 4 + offset, size - 3, size - 2 + offset, 9, fill=(0, 0, 0, 110))
    top, bottom = ((40, 41, 45), (28, 29, 32)) if not pressed else ((22, 23, 25), (30, 31, 34))
    for i in range(20):
        t = i / 19
        colour = common.mix(top, bottom, t)
        layer.rounded_rect(3, 3 + offset + t * 0.5, size - 3, size - 4 + offset, 9, fill=colour)
    layer.rounded_rect(3, 3 + offset, size - 3, size - 4 + offset, 9, outline=(255, 255, 255, 30 if not pressed else 12),
                       width=1.0)
    bar = (0xFF, 0xA8, 0x3C, 255) if pressed else (214, 214, 210, 255)
    for k in range(3):
        y = 17 + offset + k * 8.5
        layer.rounded_rect(15, y - 1.6, size - 15, y + 1.6, 1.6, fill=bar)
    return layer.result()


def gear(pressed, size=250):
    ss = 3
    layer = common.Layer(size, size, ss)
    c = size / 2 + (3 if pressed else 0)
    teeth = 10
    outer, root, hole = 108, 88, 34
    points = []
    for k in range(teeth * 4):
        a = 2 * math.pi * k / (teeth * 4)
        r = outer if k % 4 in (1, 2) else root
        points.append((c + math.sin(a) * r, c - math.cos(a) * r))
    layer.polygon([(x + 3, y + 5) for x, y in points], (0, 0, 0, 110))
    body = (92, 94, 99, 255) if pressed else (168, 170, 175, 255)
    layer.polygon(points, body)
    layer.circle(c, c, 70, fill=(126, 128, 133, 255) if not pressed else (70, 72, 76, 255))
    layer.circle(c, c, 62, fill=body)
    layer.circle(c, c, hole, fill=(0, 0, 0, 0))
    image = layer.result()
    if pressed:
        tint = Image.new("RGBA", image.size, (255, 160, 60, 0))
        tint.putalpha(image.getchannel("A").point(lambda v: v * 40 // 255))
        image.alpha_composite(tint)
    # The centre hole stays transparent.
    clear = common.Layer(size, size, ss)
    clear.circle(c, c, hole, fill=(255, 255, 255, 255))
    mask = clear.result().getchannel("A")
    alpha = np.asarray(image.getchannel("A"), np.int32) * (255 - np.asarray(mask, np.int32)) // 255
    image.putalpha(Image.fromarray(alpha.astype(np.uint8), "L"))
    return image
