"""Drawing helpers shared by the art generators.

Everything here is deterministic: no clocks, no unseeded randomness, and the
same fonts from the system's packages, so running the generator twice gives
byte-identical PNG files.
"""

import math
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

OPEN_SANS_DIR = "/usr/share/fonts/truetype/open-sans"
URW_DIR = "/usr/share/fonts/opentype/urw-base35"

FONT_FILES = {
    "sans": os.path.join(OPEN_SANS_DIR, "OpenSans-Regular.ttf"),
    "sans-semibold": os.path.join(OPEN_SANS_DIR, "OpenSans-Semibold.ttf"),
    "sans-bold": os.path.join(OPEN_SANS_DIR, "OpenSans-Bold.ttf"),
    "sans-extrabold": os.path.join(OPEN_SANS_DIR, "OpenSans-ExtraBold.ttf"),
    "sans-light": os.path.join(OPEN_SANS_DIR, "OpenSans-Light.ttf"),
    "sans-cond-bold": os.path.join(OPEN_SANS_DIR, "OpenSans-CondBold.ttf"),
    "sans-cond-light": os.path.join(OPEN_SANS_DIR, "OpenSans-CondLight.ttf"),
    "serif": os.path.join(URW_DIR, "C059-Roman.otf"),
    "serif-bold": os.path.join(URW_DIR, "C059-Bold.otf"),
    "serif-italic": os.path.join(URW_DIR, "C059-Italic.otf"),
    "gothic": os.path.join(URW_DIR, "URWGothic-Book.otf"),
    "gothic-demi": os.path.join(URW_DIR, "URWGothic-Demi.otf"),
    "narrow": os.path.join(URW_DIR, "NimbusSansNarrow-Regular.otf"),
    "narrow-bold": os.path.join(URW_DIR, "NimbusSansNarrow-Bold.otf"),
    "grotesk": os.path.join(URW_DIR, "NimbusSans-Regular.otf"),
    "grotesk-bold": os.path.join(URW_DIR, "NimbusSans-Bold.otf"),
    "bookman": os.path.join(URW_DIR, "URWBookman-Light.otf"),
    "bookman-demi": os.path.join(URW_DIR, "URWBookman-Demi.otf"),
    "palatino": os.path.join(URW_DIR, "P052-Roman.otf"),
    "palatino-bold": os.path.join(URW_DIR, "P052-Bold.otf"),
}

_font_cache = {}


def font(name, size):
    key = (name, int(round(size)))
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(FONT_FILES[name], key[1],
                                              layout_engine=ImageFont.Layout.BASIC)
    return _font_cache[key]


def rgba(colour, alpha=255):
    """Accepts 0xRRGGBB or an (r, g, b[, a]) tuple."""
    if isinstance(colour, int):
        return ((colour >> 16) & 255, (colour >> 8) & 255, colour & 255, alpha)
    if len(colour) == 3:
        return tuple(colour) + (alpha,)
    return tuple(colour)


def mix(a, b, t):
    a, b = rgba(a), rgba(b)
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


class Layer:
    """A transparent RGBA layer drawn at `ss` times its final size, so that
    shapes and text come out anti-aliased when it is reduced. Each shape is
    drawn on a scratch image around it and composited, so translucent
    shapes blend with what lies below instead of replacing it."""

    def __init__(self, width, height, ss=4):
        self.width, self.height, self.ss = width, height, ss
        self.image = Image.new("RGBA", (width * ss, height * ss), (0, 0, 0, 0))

    def _blit(self, xs, ys, pad, paint):
        x0 = max(int(math.floor(min(xs) - pad)), 0)
        y0 = max(int(math.floor(min(ys) - pad)), 0)
        x1 = min(int(math.ceil(max(xs) + pad)) + 1, self.image.width)
        y1 = min(int(math.ceil(max(ys) + pad)) + 1, self.image.height)
        if x1 <= x0 or y1 <= y0:
            return
        scratch = Image.new("RGBA", (x1 - x0, y1 - y0), (0, 0, 0, 0))
        paint(ImageDraw.Draw(scratch), -x0, -y0)
        self.image.alpha_composite(scratch, (x0, y0))

    def _width(self, width):
        return max(1, int(round(width * self.ss)))

    def line(self, points, colour, width):
        pts = [(x * self.ss, y * self.ss) for x, y in points]
        w = self._width(width)
        self._blit([p[0] for p in pts], [p[1] for p in pts], w,
                   lambda d, ox, oy: d.line([(x + ox, y + oy) for x, y in pts], fill=rgba(colour),
                                            width=w, joint="curve"))

    def polygon(self, points, colour):
        pts = [(x * self.ss, y * self.ss) for x, y in points]
        self._blit([p[0] for p in pts], [p[1] for p in pts], 2,
                   lambda d, ox, oy: d.polygon([(x + ox, y + oy) for x, y in pts], fill=rgba(colour)))

    def _box(self, x0, y0, x1, y1, paint):
        ss = self.ss
        box = [x0 * ss, y0 * ss, x1 * ss, y1 * ss]
        self._blit([box[0], box[2]], [box[1], box[3]], 2,
                   lambda d, ox, oy: paint(d, [box[0] + ox, box[1] + oy, box[2] + ox, box[3] + oy]))

    def ellipse(self, cx, cy, rx, ry, fill=None, outline=None, width=1.0):
        w = self._width(width)
        self._box(cx - rx, cy - ry, cx + rx, cy + ry,
                  lambda d, b: d.ellipse(b, fill=rgba(fill) if fill is not None else None,
                                         outline=rgba(outline) if outline is not None else None,
                                         width=w))

    def circle(self, cx, cy, r, fill=None, outline=None, width=1.0):
        self.ellipse(cx, cy, r, r, fill, outline, width)

    def rounded_rect(self, x0, y0, x1, y1, radius, fill=None, outline=None, width=1.0):
        w = self._width(width)
        self._box(x0, y0, x1, y1,
                  lambda d, b: d.rounded_rectangle(b, radius=radius * self.ss,
                                                   fill=rgba(fill) if fill is not None else None,
                                                   outline=rgba(outline) if outline is not None else None,
                                                   width=w))

    def rect(self, x0, y0, x1, y1, fill):
        self._box(x0, y0, x1, y1,
                  lambda d, b: d.rectangle([b[0], b[1], b[2] - 1, b[3] - 1], fill=rgba(fill)))

    def arc(self, cx, cy, r, start_deg, end_deg, colour, width):
        """Arc in the knob convention: 0 degrees up, clockwise positive."""
        w = self._width(width)
        self._box(cx - r, cy - r, cx + r, cy + r,
                  lambda d, b: d.arc(b, start_deg - 90, end_deg - 90, fill=rgba(colour), width=w))

    def text(self, x, y, string, font_name, size, colour, anchor="mm", tracking=0.0):
        """Draws text with its anchor at (x, y); `tracking` adds space between
        letters, in final pixels."""
        f = font(font_name, size * self.ss)
        pieces = []
        if tracking == 0.0:
            pieces.append((x * self.ss, y * self.ss, string, anchor))
        else:
            advances = [f.getlength(ch) for ch in string]
            total = sum(advances) + tracking * self.ss * (len(string) - 1)
            left = {"m": x * self.ss - total / 2, "r": x * self.ss - total}.get(anchor[0], x * self.ss)
            for ch, adv in zip(string, advances):
                pieces.append((left, y * self.ss, ch, "l" + anchor[1]))
                left += adv + tracking * self.ss
        xs, ys = [], []
        for px, py, s, a in pieces:
            b = f.getbbox(s, anchor=a)
            xs += [px + b[0], px + b[2]]
            ys += [py + b[1], py + b[3]]

        def paint(d, ox, oy):
            for px, py, s, a in pieces:
                d.text((px + ox, py + oy), s, font=f, fill=rgba(colour), anchor=a)
        self._blit(xs, ys, 2, paint)

    def result(self):
        if self.ss == 1:
            return self.image
        return self.image.resize((self.width, self.height), Image.LANCZOS)


def to_array(image):
    return np.asarray(image.convert("RGBA"), dtype=np.float32) / 255.0


def from_array(array):
    return Image.fromarray(np.clip(array * 255.0 + 0.5, 0, 255).astype(np.uint8), "RGBA")


def over(base, top):
    """Composites `top` over `base`; both float RGBA arrays, straight alpha."""
    ta = top[..., 3:4]
    ba = base[..., 3:4]
    out_a = ta + ba * (1.0 - ta)
    safe = np.where(out_a > 0, out_a, 1.0)
    rgb = (top[..., :3] * ta + base[..., :3] * ba * (1.0 - ta)) / safe
    return np.concatenate([rgb, out_a], axis=-1)


def grid(width, height, cx=0.0, cy=0.0, sx=1.0, sy=1.0):
    """Pixel-centre coordinates relative to (cx, cy), scaled per axis."""
    ys, xs = np.mgrid[0:height, 0:width].astype(np.float32)
    return (xs + 0.5 - cx) * sx, (ys + 0.5 - cy) * sy


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def brushed_noise(width, height, seed, streak=60, vertical=False):
    """Directional noise like brushed aluminium: random rows, smeared along
    the grain direction. Values roughly in -1 .. 1."""
    rng = np.random.default_rng(seed)
    if vertical:
        return brushed_noise(height, width, seed, streak).T
    noise = rng.standard_normal((height, width + streak)).astype(np.float32)
    c = np.cumsum(noise, axis=1)
    smeared = (c[:, streak:] - c[:, :-streak]) / math.sqrt(streak)
    row = rng.standard_normal((height, 1)).astype(np.float32) * 0.6
    return np.clip((smeared * 0.7 + row) / 1.6, -1.5, 1.5)


def fine_noise(width, height, seed):
    rng = np.random.default_rng(seed)
    return rng.standard_normal((height, width)).astype(np.float32)


def blur(image, radius):
    return image.filter(ImageFilter.GaussianBlur(radius))


# --- PNG writers, one per colour type --------------------------------------

def _quantize_rgb(image, colours=256, dither=True):
    return image.convert("RGB").quantize(colours, method=Image.Quantize.MEDIANCUT,
                                         dither=Image.Dither.FLOYDSTEINBERG if dither
                                         else Image.Dither.NONE)


def save_palette(image, path, dither=True):
    """8-bit indexed PNG without transparency (colour type 3)."""
    _quantize_rgb(image, dither=dither).save(path, format="PNG", bits=8, compress_level=9)


def save_palette_alpha(image, path):
    """8-bit indexed PNG whose palette carries a transparency table."""
    image = image.convert("RGBA")
    quantized = image.quantize(256, method=Image.Quantize.FASTOCTREE,
                               dither=Image.Dither.NONE)
    # Fully transparent pixels of any colour share one palette entry, so the
    # transparency table stays meaningful and the PNG compresses well.
    alpha = np.asarray(image.getchannel("A"))
    indices = np.asarray(quantized).copy()
    palette = quantized.getpalette("RGBA")
    entries = len(palette) // 4
    clear = [i for i in range(entries) if palette[i * 4 + 3] == 0]
    if clear:
        indices[alpha == 0] = clear[0]
        quantized = Image.fromarray(indices, "P")
        quantized.putpalette(palette, "RGBA")
    if not any(palette[i * 4 + 3] < 255 for i in range(entries)):
        raise ValueError(f"{path}: image has no transparency")
    quantized.save(path, format="PNG", bits=8, compress_level=9)


def save_rgba(image, path):
    image.convert("RGBA").save(path, format="PNG", compress_level=9)


def save_rgb(image, path):
    image.convert("RGB").save(path, format="PNG", compress_level=9)
