#!/usr/bin/env python3
"""Draws the game's sprites and backgrounds as SVG into assets/art/.

The game rasterises them with SDL_image's nanosvg, so every file keeps to
what it draws correctly: rect, circle, ellipse, path and polygon elements,
solid fills, strokes, opacity and linear or radial gradients. No text, no
filters, no masks, no clip paths, no <use>. One palette for everything keeps
the look consistent. Output is deterministic: run it again and the bytes are
the same.
"""
import math
import os
import random
import sys

# Palette: a dusk-violet sky, teal water and glass, warm gold, cream paper.
INK = "#2b1b4a"
VIOLET_D = "#3a2466"
VIOLET = "#5b3fa0"
VIOLET_L = "#8c6fd6"
TEAL_D = "#0f6c78"
TEAL = "#1fa3a3"
TEAL_L = "#7fdcd2"
GOLD_D = "#c26a00"
GOLD = "#f5a623"
GOLD_L = "#ffd66b"
CREAM = "#fff6e0"
CREAM_D = "#eedcb5"
RED = "#e5484d"
RED_D = "#a8262b"
GREEN = "#3dbe6b"
GREEN_D = "#1f8a47"
BLUE = "#3a8dde"
BLUE_D = "#1f5ea8"
WOOD = "#9a6331"
WOOD_D = "#5e3a17"
SKIN = "#f2c199"
SKIN_D = "#d99a6c"
WHITE = "#ffffff"


class Svg:
    """One SVG document with its own gradient ids."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs = []
        self.body = []
        self.n = 0

    def _id(self):
        self.n += 1
        return "g%d" % self.n

    def linear(self, stops, x1=0, y1=0, x2=0, y2=1):
        gid = self._id()
        s = "".join(
            '<stop offset="%g" stop-color="%s" stop-opacity="%g"/>' % (o, c, a)
            for o, c, a in [(st + (1,))[:3] for st in stops])
        # Percentages: nanosvg scales only those to the shape's bounding box.
        self.defs.append('<linearGradient id="%s" x1="%g%%" y1="%g%%" x2="%g%%" y2="%g%%">%s</linearGradient>'
                         % (gid, x1 * 100, y1 * 100, x2 * 100, y2 * 100, s))
        return "url(#%s)" % gid

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
        gid = self._id()
        s = "".join(
            '<stop offset="%g" stop-color="%s" stop-opacity="%g"/>' % (o, c, a)
            for o, c, a in [(st + (1,))[:3] for st in stops])
        f = ""
        if fx is not None:
            f = ' fx="%g%%" fy="%g%%"' % (fx * 100, fy * 100)
        self.defs.append('<radialGradient id="%s" cx="%g%%" cy="%g%%" r="%g%%"%s>%s</radialGradient>'
                         % (gid, cx * 100, cy * 100, r * 100, f, s))
        return "url(#%s)" % gid

    def add(self, s):
        self.body.append(s)

    def text(self):
        d = "<defs>%s</defs>" % "".join(self.defs) if self.defs else ""
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
                '%s\n%s\n</svg>\n' % (self.w, self.h, self.w, self.h, d, "\n".join(self.body)))


def attrs(fill=None, stroke=None, sw=None, op=None, extra=""):
    a = ""
    a += ' fill="%s"' % (fill if fill else "none")
    if stroke:
        a += ' stroke="%s" stroke-width="%g" stroke-linejoin="round" stroke-linecap="round"' % (stroke, sw or 1)
    if op is not None:
        a += ' opacity="%g"' % op
    return a + extra


def rect(s, x, y, w, h, r=0, **k):
    s.add('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" ry="%g"%s/>' % (x, y, w, h, r, r, attrs(**k)))


def circle(s, cx, cy, r, **k):
    s.add('<circle cx="%g" cy="%g" r="%g"%s/>' % (cx, cy, r, attrs(**k)))


def ellipse(s, cx, cy, rx, ry, **k):
    s.add('<ellipse cx="%g" cy="%g" rx="%g" ry="%g"%s/>' % (cx, cy, rx, ry, attrs(**k)))


def path(s, d, **k):
    s.add('<path d="%s"%s/>' % (d, attrs(**k)))


def poly(s, pts, **k):
    s.add('<polygon points="%s"%s/>' % (" ".join("%g,%g" % p for p in pts), attrs(**k)))


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append((round(cx + r * math.cos(a), 2), round(cy + r * math.sin(a), 2)))
    return pts


def gloss(s, x, y, w, h, r, shine=0.55):
    """The soft light on the upper half of every raised shape."""
    g = s.linear([(0, WHITE, shine), (1, WHITE, 0)])
    rect(s, x + w * 0.06, y + h * 0.06, w * 0.88, h * 0.42, r * 0.8, fill=g)


def raised_rect(s, x, y, w, h, r, top, bottom, edge, outline=INK, sw=6, shine=0.55):
    """A pressable slab: darker lip below, gradient face, gloss, outline."""
    rect(s, x, y + h * 0.08, w, h * 0.92, r, fill=edge)
    face = s.linear([(0, top), (1, bottom)])
    rect(s, x, y, w, h * 0.9, r, fill=face)
    gloss(s, x, y, w, h * 0.9, r, shine)
    rect(s, x, y, w, h, r, stroke=outline, sw=sw)


# ---------------------------------------------------------------- pieces

def coin(s, cx, cy, r):
    circle(s, cx, cy + r * 0.08, r, fill=GOLD_D)
    circle(s, cx, cy, r, fill=s.radial([(0, GOLD_L), (0.7, GOLD), (1, GOLD_D)], cx=0.4, cy=0.35, r=0.7))
    circle(s, cx, cy, r * 0.72, stroke=GOLD_D, sw=r * 0.08)
    poly(s, star_points(cx, cy, r * 0.42, r * 0.18), fill=GOLD_D, op=0.8)
    path(s, "M%g %g A%g %g 0 0 1 %g %g" % (cx - r * 0.6, cy - r * 0.3, r * 0.7, r * 0.7, cx - r * 0.1, cy - r * 0.68),
         stroke=WHITE, sw=r * 0.1, op=0.7)
    circle(s, cx, cy, r, stroke=INK, sw=max(2, r * 0.08))


def star(s, cx, cy, r, filled=True):
    pts = star_points(cx, cy, r, r * 0.48)
    if filled:
        poly(s, [(x, y + r * 0.08) for x, y in pts], fill=GOLD_D)
        poly(s, pts, fill=s.radial([(0, GOLD_L), (0.6, GOLD), (1, GOLD_D)], cx=0.45, cy=0.4, r=0.7))
        poly(s, star_points(cx - r * 0.12, cy - r * 0.14, r * 0.45, r * 0.2), fill=WHITE, op=0.35)
    else:
        poly(s, pts, fill=VIOLET_D, op=0.9)
    poly(s, pts, stroke=INK, sw=max(2, r * 0.1))


def bulb(s, cx, cy, r):
    circle(s, cx, cy - r * 0.2, r * 0.95, fill=GOLD_L, op=0.35)
    path(s, "M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g Z" % (
        cx - r * 0.3, cy + r * 0.45,
        cx - r * 0.95, cy - r * 0.1, cx - r * 0.6, cy - r * 0.95, cx, cy - r * 0.95,
        cx + r * 0.6, cy - r * 0.95, cx + r * 0.95, cy - r * 0.1, cx + r * 0.3, cy + r * 0.45),
        fill=s.radial([(0, WHITE), (0.5, GOLD_L), (1, GOLD)], cx=0.45, cy=0.4, r=0.6), stroke=INK, sw=r * 0.1)
    rect(s, cx - r * 0.32, cy + r * 0.45, r * 0.64, r * 0.42, r * 0.1, fill="#b9b9c8", stroke=INK, sw=r * 0.08)
    path(s, "M%g %g L%g %g" % (cx - r * 0.3, cy + r * 0.66, cx + r * 0.3, cy + r * 0.66), stroke=INK, sw=r * 0.06)
    path(s, "M%g %g L%g %g L%g %g" % (cx - r * 0.15, cy + r * 0.35, cx, cy - r * 0.15, cx + r * 0.15, cy + r * 0.35),
         stroke=GOLD_D, sw=r * 0.07)


def shuffle_arrows(s, cx, cy, r, color=WHITE):
    sw = r * 0.2
    path(s, "M%g %g C%g %g %g %g %g %g" % (cx - r * 0.8, cy + r * 0.45, cx - r * 0.2, cy + r * 0.45,
                                            cx + r * 0.1, cy - r * 0.45, cx + r * 0.6, cy - r * 0.45), stroke=color, sw=sw)
    path(s, "M%g %g C%g %g %g %g %g %g" % (cx - r * 0.8, cy - r * 0.45, cx - r * 0.2, cy - r * 0.45,
                                            cx + r * 0.1, cy + r * 0.45, cx + r * 0.6, cy + r * 0.45), stroke=color, sw=sw)
    for dy in (-0.45, 0.45):
        poly(s, [(cx + r * 0.5, cy + r * (dy - 0.3)), (cx + r * 0.95, cy + r * dy), (cx + r * 0.5, cy + r * (dy + 0.3))],
             fill=color)


def round_button(s, cx, cy, r, top, bottom, edge, shine=0.55):
    circle(s, cx, cy + r * 0.1, r, fill=edge)
    circle(s, cx, cy, r, fill=s.linear([(0, top), (1, bottom)]))
    ellipse(s, cx, cy - r * 0.45, r * 0.7, r * 0.38, fill=s.linear([(0, WHITE, shine), (1, WHITE, 0)]))
    circle(s, cx, cy + r * 0.05, r * 1.03, stroke=INK, sw=r * 0.1)


def icon_file(name, draw, size=256, color=(TEAL_L, TEAL, TEAL_D), shine=0.55):
    s = Svg(size, size)
    c = size / 2
    round_button(s, c, c - size * 0.02, size * 0.42, *color, shine=shine)
    draw(s, c, c - size * 0.03, size * 0.26)
    return name, s


# ---------------------------------------------------------------- scenery

def hill(s, y, amp, color, w=1080, h=1920, seed=0, waves=3):
    rnd = random.Random(seed)
    pts = ["M0 %g" % h, "L0 %g" % y]
    step = w / (waves * 2)
    x = 0
    up = True
    while x < w:
        nx = x + step
        cy = y - amp * (rnd.uniform(0.6, 1.0) if up else -rnd.uniform(0.1, 0.4))
        pts.append("Q%g %g %g %g" % (x + step / 2, cy, nx, y + rnd.uniform(-amp * 0.2, amp * 0.2)))
        x = nx
        up = not up
    pts.append("L%g %g Z" % (w, h))
    path(s, " ".join(pts), fill=color)


def tree(s, x, y, h, leaf=GREEN, leaf_d=GREEN_D):
    rect(s, x - h * 0.06, y - h * 0.35, h * 0.12, h * 0.35, h * 0.03, fill=WOOD_D)
    poly(s, [(x, y - h), (x - h * 0.32, y - h * 0.3), (x + h * 0.32, y - h * 0.3)], fill=leaf_d)
    poly(s, [(x, y - h), (x - h * 0.32, y - h * 0.3), (x, y - h * 0.36)], fill=leaf)
    poly(s, [(x, y - h * 1.0), (x - h * 0.32, y - h * 0.3), (x + h * 0.32, y - h * 0.3)], stroke=INK, sw=h * 0.025, op=0.5)


def bush(s, x, y, r, c=GREEN, cd=GREEN_D):
    for dx, rr in ((-0.6, 0.7), (0.6, 0.7), (0, 1.0)):
        circle(s, x + dx * r, y - rr * r * 0.6, rr * r, fill=cd)
    for dx, rr in ((-0.6, 0.55), (0.6, 0.55), (0, 0.8)):
        circle(s, x + dx * r - r * 0.1, y - rr * r * 0.7, rr * r, fill=c)


def cloud(s, x, y, w, color=WHITE):
    # Opaque puffs: nanosvg has no group opacity, and see-through puffs
    # would show their overlaps.
    for dx, dy, r in ((0, 0, 0.28), (0.3, -0.12, 0.3), (0.62, 0, 0.26), (0.32, 0.08, 0.3)):
        ellipse(s, x + dx * w, y + dy * w, r * w, r * w * 0.7, fill=color)


def sparkles(s, w, h, n, seed, color=WHITE, rmax=5):
    rnd = random.Random(seed)
    for _ in range(n):
        circle(s, round(rnd.uniform(0, w), 1), round(rnd.uniform(0, h), 1), round(rnd.uniform(1, rmax), 1),
               fill=color, op=round(rnd.uniform(0.3, 0.9), 2))


def mountain(s, x, base, w, h, c, snow=True):
    poly(s, [(x - w / 2, base), (x, base - h), (x + w / 2, base)], fill=c)
    poly(s, [(x, base - h), (x + w / 2, base), (x + w * 0.1, base)], fill=INK, op=0.18)
    if snow:
        poly(s, [(x - w * 0.12, base - h * 0.76), (x, base - h), (x + w * 0.12, base - h * 0.76),
                 (x + w * 0.04, base - h * 0.7), (x - w * 0.03, base - h * 0.78)], fill=WHITE)


def palm(s, x, y, h):
    path(s, "M%g %g Q%g %g %g %g" % (x, y, x + h * 0.15, y - h * 0.5, x + h * 0.05, y - h), stroke=WOOD, sw=h * 0.07)
    for a in (-160, -120, -60, -20, -90):
        r = math.radians(a)
        ex, ey = x + h * 0.05 + math.cos(r) * h * 0.45, y - h + math.sin(r) * h * 0.25 + h * 0.12
        path(s, "M%g %g Q%g %g %g %g" % (x + h * 0.05, y - h, (x + h * 0.05 + ex) / 2, y - h - h * 0.15, ex, ey),
             stroke=GREEN_D, sw=h * 0.07)


# ---------------------------------------------------------------- files

def bg_intro():
    s = Svg(1080, 1920)
    rect(s, 0, 0, 1080, 1920, fill=s.linear([(0, "#1d1240"), (0.5, VIOLET), (1, "#e58a5c")]))
    sparkles(s, 1080, 900, 90, 11)
    # The sun sits low on the right, clear of the name and its subtitle at
    # every text size.
    circle(s, 830, 480, 110, fill=s.radial([(0, "#fff4c2"), (1, GOLD_L)]))
    circle(s, 880, 450, 100, fill="#3a2a70", op=0.0)
    for i, (x, y, w) in enumerate(((80, 620, 300), (650, 760, 360), (300, 980, 260))):
        cloud(s, x, y, w, color="#8a73cf")
    mountain(s, 250, 1500, 700, 520, VIOLET_L)
    mountain(s, 820, 1500, 760, 620, "#7a5cc4")
    hill(s, 1450, 80, "#4a3290", seed=3)
    hill(s, 1600, 60, "#35226e", seed=4)
    hill(s, 1760, 50, INK, seed=5)
    # A quill over an open book: the game's emblem, drawn where a title would go.
    s.add('<g transform="translate(540 1180)">')
    path(s, "M-300 40 Q-150 -30 0 30 Q150 -30 300 40 L300 120 Q150 50 0 110 Q-150 50 -300 120 Z", fill=CREAM, stroke=INK, sw=8)
    path(s, "M0 30 L0 110", stroke=INK, sw=6)
    for k in range(1, 5):
        path(s, "M%g %g Q%g %g %g %g" % (-270, 40 + k * 14, -140, -20 + k * 14, -30, 35 + k * 14), stroke=CREAM_D, sw=4)
        path(s, "M%g %g Q%g %g %g %g" % (270, 40 + k * 14, 140, -20 + k * 14, 30, 35 + k * 14), stroke=CREAM_D, sw=4)
    path(s, "M40 20 C120 -160 240 -330 330 -420 C300 -300 220 -140 70 30 Z",
         fill=s.linear([(0, WHITE), (1, TEAL_L)], 0, 0, 1, 1), stroke=INK, sw=7)
    path(s, "M60 20 L300 -390", stroke=TEAL_D, sw=5)
    path(s, "M40 20 L20 60", stroke=INK, sw=8)
    s.add('</g>')
    return s


# The level road: each map part holds 60 levels on a serpentine of 12 runs of
# 5 stops, bottom run first; parts stack upwards (part 1 at the bottom) and
# the road crosses each seam at the left edge.
MAP_W, MAP_H = 1080, 1920
ROAD_ROWS, ROAD_STOPS = 12, 5
ROAD_X0, ROAD_DX = 190, 175
ROAD_DY = 160


def road_row_y(k):
    return MAP_H - 80 - k * ROAD_DY


def road_stops(part):
    """(level number, x, y) of every stop in a part, in level order."""
    out = []
    for k in range(ROAD_ROWS):
        for j in range(ROAD_STOPS):
            x = ROAD_X0 + ROAD_DX * j if k % 2 == 0 else ROAD_X0 + ROAD_DX * (ROAD_STOPS - 1 - j)
            out.append((part * ROAD_ROWS * ROAD_STOPS + k * ROAD_STOPS + j + 1, x, road_row_y(k)))
    return out


def road_path():
    x_left, x_right = ROAD_X0, ROAD_X0 + ROAD_DX * (ROAD_STOPS - 1)
    r = ROAD_DY / 2
    d = "M%g %g A%g %g 0 0 1 %g %g" % (x_left - r, MAP_H, r, r, x_left, MAP_H - 80)
    for k in range(ROAD_ROWS):
        y = road_row_y(k)
        if k % 2 == 0:
            d += " L%g %g" % (x_right, y)
            if k + 1 < ROAD_ROWS:
                d += " A%g %g 0 0 0 %g %g" % (r, r, x_right, y - ROAD_DY)
        else:
            d += " L%g %g" % (x_left, y)
            if k + 1 < ROAD_ROWS:
                d += " A%g %g 0 0 1 %g %g" % (r, r, x_left, y - ROAD_DY)
    d += " A%g %g 0 0 0 %g %g" % (r, r, x_left - r, 0)
    return d


def draw_road(s, edge):
    d = road_path()
    path(s, d, stroke=edge, sw=92)
    path(s, d, stroke=CREAM_D, sw=76)
    path(s, d, stroke=CREAM, sw=62)
    s.add('<path d="%s" fill="none" stroke="%s" stroke-width="6" stroke-linecap="round" '
          'stroke-dasharray="16 26" opacity="0.8"/>' % (d, WOOD))


MAP_THEMES = [
    # name, sky/ground top, ground bottom, accent
    ("meadow", "#9be07a", "#5cbf5a", "trees"),
    ("orchard", "#b6e38a", "#7ac46a", "bushes"),
    ("desert", "#f6d79a", "#e8b565", "palms"),
    ("mountains", "#b9c7e8", "#8d9fd0", "peaks"),
    ("coast", "#7fd6e0", "#3fb1c8", "waves"),
    ("snow", "#eef4ff", "#c9d8f2", "pines"),
    ("night", "#4a3a8a", "#2b1b4a", "stars"),
]


def map_feature(s, accent, x, y, h, rnd):
    """One piece of a part's scenery standing on (x, y), about h tall."""
    if accent == "trees":
        tree(s, x, y, h)
    elif accent == "bushes":
        bush(s, x, y, h * 0.35)
        circle(s, x - h * 0.1, y - h * 0.35, h * 0.06, fill=RED)
        circle(s, x + h * 0.15, y - h * 0.25, h * 0.06, fill=RED)
    elif accent == "palms":
        palm(s, x, y, h)
    elif accent == "peaks":
        mountain(s, x, y, h * 1.4, h, "#6c7bbb")
    elif accent == "waves":
        palm(s, x, y, h * 0.9)
    elif accent == "pines":
        tree(s, x, y, h, leaf="#3e8f7a", leaf_d="#246b5a")
    else:
        circle(s, x, y - h * 0.5, h * 0.3, fill=GOLD_L)
        circle(s, x + h * 0.14, y - h * 0.58, h * 0.26, fill="#3a2a78")


def bg_map_part(i):
    name, top, bottom, accent = MAP_THEMES[i]
    s = Svg(MAP_W, MAP_H)
    rect(s, 0, 0, MAP_W, MAP_H, fill=s.linear([(0, top), (1, bottom)]))
    rnd = random.Random(100 + i)
    # Soft patches so the ground is not flat; kept away from the top and
    # bottom edges, so parts stack without a seam.
    for _ in range(14):
        ellipse(s, rnd.randint(0, 1080), rnd.randint(200, 1720), rnd.randint(90, 220), rnd.randint(40, 90),
                fill=WHITE if i >= 5 else INK, op=0.06)
    if accent == "waves":
        for y in range(160, 1800, 180):
            path(s, "M%d %d q30 -18 60 0 t60 0" % (rnd.randint(40, 900), y), stroke=WHITE, sw=6, op=0.6)
    elif accent == "stars":
        sparkles(s, 1080, 1920, 160, 300 + i, color=GOLD_L, rmax=5)
    elif accent == "pines":
        sparkles(s, 1080, 1920, 120, 200 + i, rmax=4)
    edge = {"meadow": GREEN_D, "orchard": GREEN_D, "desert": GOLD_D, "mountains": "#5d6aa8",
            "coast": TEAL_D, "snow": "#8ea3c9", "night": INK}[name]
    # Small things in the strips between the runs, then the road over them.
    for k in range(ROAD_ROWS - 1):
        ymid = road_row_y(k) - ROAD_DY / 2
        for _ in range(4):
            x = rnd.randint(220, 860)
            c = [RED, GOLD_L, WHITE, VIOLET_L][rnd.randint(0, 3)] if i < 3 else WHITE
            circle(s, x, ymid + rnd.randint(-12, 12), 6, fill=c, op=0.85)
    draw_road(s, edge)
    # Scenery in the pockets at the sides, where the road does not turn.
    for k in range(ROAD_ROWS - 1):
        ybase = road_row_y(k) - 30
        if k % 2 == 0:
            map_feature(s, accent, 70, ybase, 120, rnd)
        else:
            map_feature(s, accent, 1010, ybase, 120, rnd)
    for x in (40, 1040):
        map_feature(s, accent, x, 1900 if x == 1040 else 1100, 90, rnd)
    return s


def story_scene(i):
    """One picture per story part: the quill-bird crossing the land of the
    map part the story stands in."""
    name, top, bottom, accent = MAP_THEMES[i]
    s = Svg(960, 640)
    sky = {"night": ("#1d1240", VIOLET), "snow": ("#9fb6e6", "#e6eeff"), "desert": ("#f7b267", "#ffe3a3"),
           "coast": ("#5ec8e5", "#c7f0f7")}.get(name, ("#7cc6f0", "#d9f3ff"))
    rect(s, 0, 0, 960, 640, 36, fill=s.linear([(0, sky[0]), (1, sky[1])]))
    rnd = random.Random(500 + i)
    if name == "night":
        sparkles(s, 960, 360, 60, 600 + i, color=GOLD_L, rmax=4)
        circle(s, 780, 120, 56, fill=GOLD_L)
        circle(s, 804, 108, 50, fill=sky[0])
    else:
        circle(s, 800, 120, 60, fill=s.radial([(0, "#fffbe0"), (1, GOLD_L)]))
        cloud(s, 120, 110, 180)
        cloud(s, 480, 70, 140)
    if accent == "peaks":
        mountain(s, 260, 470, 520, 380, "#7d8cc7")
        mountain(s, 640, 470, 600, 420, "#6c7bbb")
    hill(s, 430, 40, top, w=960, h=640, seed=700 + i)
    hill(s, 500, 30, bottom, w=960, h=640, seed=710 + i)
    for x in (90, 870):
        map_feature(s, accent, x, 520, 170, rnd)
    if accent == "waves":
        rect(s, 0, 540, 960, 100, 0, fill=TEAL_D)
        for x in range(40, 960, 140):
            path(s, "M%d 570 q30 -18 60 0 t60 0" % x, stroke=WHITE, sw=6, op=0.7)
    # The mascot, a little bird with a quill crest, walking the road.
    path(s, "M120 600 Q480 480 840 600", stroke=CREAM_D, sw=70)
    path(s, "M120 600 Q480 480 840 600", stroke=CREAM, sw=54)
    bx, by = 300 + i * 60, 470
    ellipse(s, bx, by + 70, 60, 12, fill=INK, op=0.25)
    ellipse(s, bx, by, 62, 54, fill=s.radial([(0, "#ff8a8e"), (1, RED)], cx=0.4, cy=0.35, r=0.7), stroke=INK, sw=6)
    ellipse(s, bx - 10, by + 12, 30, 22, fill=CREAM, stroke=INK, sw=4)
    circle(s, bx + 22, by - 14, 8, fill=INK)
    circle(s, bx + 25, by - 17, 3, fill=WHITE)
    poly(s, [(bx + 52, by - 6), (bx + 80, by + 2), (bx + 52, by + 12)], fill=GOLD, stroke=INK, sw=4)
    path(s, "M%g %g C%g %g %g %g %g %g" % (bx - 6, by - 50, bx + 10, by - 110, bx + 40, by - 130, bx + 60, by - 140),
         fill=TEAL_L, stroke=INK, sw=5)
    path(s, "M%g %g L%g %g" % (bx - 20, by + 50, bx - 26, by + 70), stroke=GOLD_D, sw=7)
    path(s, "M%g %g L%g %g" % (bx + 14, by + 50, bx + 18, by + 70), stroke=GOLD_D, sw=7)
    rect(s, 0, 0, 960, 640, 36, stroke=WOOD, sw=14)
    return s


def map_path_json():
    import json
    nodes = []
    for part in range(len(MAP_THEMES)):
        for level, x, y in road_stops(part):
            nodes.append({"level": level, "part": part + 1, "x": x, "y": y})
    return json.dumps({"partWidth": MAP_W, "partHeight": MAP_H, "parts": len(MAP_THEMES),
                       "note": "part 1 is the bottom of the map; x, y in part pixels from its top-left",
                       "nodes": nodes}, indent=1) + "\n"


def bg_puzzle():
    s = Svg(1080, 1920)
    rect(s, 0, 0, 1080, 1920, fill=s.linear([(0, "#23155a"), (0.55, VIOLET), (1, TEAL_D)]))
    sparkles(s, 1080, 1100, 70, 21)
    circle(s, 540, 1500, 460, fill=s.radial([(0, TEAL_L, 0.45), (1, TEAL_L, 0)]))
    hill(s, 1780, 40, "#1a4f66", seed=8)
    # Board panel: a frosted pane behind the rows.
    rect(s, 30, 300, 1020, 780, 40, fill=WHITE, op=0.08)
    rect(s, 30, 300, 1020, 780, 40, stroke=WHITE, sw=4, op=0.25)
    return s


def bg_wordstack():
    s = Svg(1080, 1920)
    rect(s, 0, 0, 1080, 1920, fill=s.linear([(0, "#0b5661"), (0.6, "#164e74"), (1, INK)]))
    rnd = random.Random(31)
    for _ in range(36):
        x, y, w = rnd.randint(-40, 1040), rnd.randint(0, 1900), rnd.randint(40, 110)
        rect(s, x, y, w, w, w * 0.18, fill=WHITE, op=0.05)
    sparkles(s, 1080, 1920, 60, 32)
    return s


def bg_story():
    s = Svg(1080, 1920)
    rect(s, 0, 0, 1080, 1920, fill=s.linear([(0, "#f3e2bd"), (1, "#dcbf88")]))
    rect(s, 40, 40, 1000, 1840, 30, stroke=WOOD, sw=14)
    rect(s, 70, 70, 940, 1780, 20, stroke=WOOD_D, sw=4, op=0.5)
    for cx, cy in ((70, 70), (1010, 70), (70, 1850), (1010, 1850)):
        poly(s, star_points(cx, cy, 40, 16, n=8), fill=GOLD, stroke=WOOD_D, sw=4)
    return s


def wheel():
    s = Svg(640, 640)
    c = 320
    circle(s, c, c + 10, 300, fill=INK, op=0.35)
    circle(s, c, c, 300, fill=s.radial([(0, "#fffaf0"), (0.8, CREAM), (1, CREAM_D)]))
    circle(s, c, c, 300, stroke=GOLD, sw=16)
    circle(s, c, c, 300, stroke=INK, sw=6)
    circle(s, c, c, 270, stroke=GOLD_L, sw=4, op=0.8)
    for k in range(12):
        a = math.radians(k * 30)
        circle(s, round(c + 300 * math.cos(a), 2), round(c + 300 * math.sin(a), 2), 7, fill=GOLD_L, stroke=GOLD_D, sw=2)
    return s


def letter_tile(selected):
    s = Svg(160, 160)
    if selected:
        circle(s, 80, 84, 70, fill=GOLD_D)
        circle(s, 80, 80, 70, fill=s.radial([(0, GOLD_L), (1, GOLD)], cx=0.45, cy=0.35, r=0.7))
    else:
        circle(s, 80, 84, 70, fill=VIOLET_D)
        circle(s, 80, 80, 70, fill=s.radial([(0, VIOLET_L), (1, VIOLET)], cx=0.45, cy=0.35, r=0.7))
    ellipse(s, 80, 48, 46, 22, fill=s.linear([(0, WHITE, 0.5), (1, WHITE, 0)]))
    circle(s, 80, 82, 72, stroke=INK, sw=6)
    return s


def cell(filled):
    s = Svg(128, 128)
    if filled:
        raised_rect(s, 6, 6, 116, 116, 20, "#fffdf5", CREAM, CREAM_D, sw=5)
    else:
        rect(s, 6, 6, 116, 116, 20, fill=WHITE, op=0.18)
        rect(s, 6, 6, 116, 116, 20, stroke=WHITE, sw=5, op=0.55)
    return s


def stack_tile(selected):
    s = Svg(128, 128)
    if selected:
        raised_rect(s, 4, 4, 120, 120, 22, GOLD_L, GOLD, GOLD_D, sw=5)
    else:
        raised_rect(s, 4, 4, 120, 120, 22, "#fffdf5", CREAM, CREAM_D, sw=5)
    return s


def button(top, bottom, edge, shine=0.55, outline=INK):
    # White labels sit on these faces: deep enough, and a faint enough gloss,
    # for the label to read at 4.5:1 (the orange one carries a dark label).
    s = Svg(480, 160)
    raised_rect(s, 8, 8, 464, 144, 60, top, bottom, edge, outline=outline, sw=7, shine=shine)
    return s


def dialog_frame():
    s = Svg(900, 1100)
    rect(s, 20, 40, 860, 1040, 56, fill=INK, op=0.4)
    rect(s, 20, 20, 860, 1040, 56, fill=s.linear([(0, CREAM), (1, CREAM_D)]))
    rect(s, 20, 20, 860, 1040, 56, stroke=WOOD, sw=16)
    rect(s, 46, 46, 808, 988, 40, stroke=GOLD, sw=5, op=0.8)
    # Header ribbon for the dialog's title.
    # Deep enough for the white title, under its highlight too.
    path(s, "M110 30 L790 30 L830 110 L790 190 L110 190 L70 110 Z", fill=s.linear([(0, "#5e3ac0"), (1, VIOLET)]), stroke=INK, sw=7)
    path(s, "M130 50 L770 50 L800 100 L100 100 Z", fill=WHITE, op=0.2)
    return s


def panel():
    s = Svg(600, 400)
    rect(s, 10, 14, 580, 376, 40, fill=INK, op=0.35)
    rect(s, 10, 10, 580, 370, 40, fill=s.linear([(0, VIOLET), (1, VIOLET_D)]))
    rect(s, 10, 10, 580, 370, 40, stroke=GOLD_L, sw=6)
    return s


def bar_bg():
    s = Svg(600, 64)
    rect(s, 4, 6, 592, 54, 27, fill=INK, op=0.6)
    rect(s, 4, 4, 592, 54, 27, fill=s.linear([(0, "#1a1033"), (1, VIOLET_D)]), stroke=INK, sw=5)
    return s


def bar_fill(top, bottom):
    s = Svg(600, 64)
    rect(s, 8, 8, 584, 46, 23, fill=s.linear([(0, top), (1, bottom)]))
    rect(s, 20, 12, 560, 14, 7, fill=WHITE, op=0.45)
    return s


def spin_wheel():
    s = Svg(800, 800)
    c, r = 400, 370
    circle(s, c, c + 12, r + 20, fill=INK, op=0.4)
    circle(s, c, c, r + 20, fill=s.linear([(0, GOLD_L), (1, GOLD_D)]), stroke=INK, sw=8)
    colors = [RED, GOLD, TEAL, VIOLET_L, GREEN, BLUE, "#ff7eb6", "#ff9f43"]
    for k in range(8):
        a0, a1 = math.radians(-90 - 22.5 + k * 45), math.radians(-90 + 22.5 + k * 45)
        x0, y0 = c + r * math.cos(a0), c + r * math.sin(a0)
        x1, y1 = c + r * math.cos(a1), c + r * math.sin(a1)
        path(s, "M%g %g L%.2f %.2f A%g %g 0 0 1 %.2f %.2f Z" % (c, c, x0, y0, r, r, x1, y1), fill=colors[k], stroke=INK, sw=5)
        path(s, "M%g %g L%.2f %.2f A%g %g 0 0 1 %.2f %.2f Z" % (
            c, c, c + r * 0.96 * math.cos(a0 + 0.05), c + r * 0.96 * math.sin(a0 + 0.05), r * 0.96, r * 0.96,
            c + r * 0.96 * math.cos(a1 - 0.3), c + r * 0.96 * math.sin(a1 - 0.3)), fill=WHITE, op=0.15)
    for k in range(16):
        a = math.radians(k * 22.5)
        circle(s, round(c + (r + 10) * math.cos(a), 2), round(c + (r + 10) * math.sin(a), 2), 9, fill=CREAM, stroke=INK, sw=3)
    circle(s, c, c, 70, fill=s.radial([(0, GOLD_L), (1, GOLD_D)]), stroke=INK, sw=7)
    poly(s, star_points(c, c, 40, 18), fill=CREAM)
    return s


def spin_pointer():
    s = Svg(160, 200)
    path(s, "M80 190 L20 60 A64 64 0 1 1 140 60 Z", fill=s.linear([(0, RED), (1, RED_D)]), stroke=INK, sw=8)
    circle(s, 80, 66, 26, fill=CREAM, stroke=INK, sw=5)
    return s


def prize_bag():
    s = Svg(400, 440)
    path(s, "M120 150 C20 230 30 420 200 420 C370 420 380 230 280 150 Z", fill=s.radial([(0, "#d8a060"), (1, WOOD)], cx=0.4, cy=0.4, r=0.7), stroke=INK, sw=9)
    path(s, "M140 150 L110 70 L160 95 L200 50 L240 95 L290 70 L260 150 Z", fill="#c08448", stroke=INK, sw=8)
    rect(s, 120, 135, 160, 34, 16, fill=RED, stroke=INK, sw=7)
    coin(s, 200, 300, 62)
    ellipse(s, 130, 260, 24, 50, fill=WHITE, op=0.2)
    return s


def lamp():
    s = Svg(440, 300)
    path(s, "M70 200 C40 200 20 170 40 150 C60 130 90 150 100 170", stroke=GOLD_D, sw=18)
    path(s, "M90 170 C100 240 330 240 340 170 Z", fill=s.linear([(0, GOLD_L), (1, GOLD_D)]), stroke=INK, sw=8)
    path(s, "M330 175 C380 160 400 130 430 110 C420 150 390 190 340 200 Z", fill=GOLD, stroke=INK, sw=7)
    path(s, "M140 170 C150 120 280 120 290 170 Z", fill=GOLD, stroke=INK, sw=7)
    ellipse(s, 215, 112, 26, 14, fill=GOLD_D, stroke=INK, sw=6)
    circle(s, 215, 92, 12, fill=GOLD_L, stroke=INK, sw=5)
    path(s, "M150 250 L280 250 L300 275 L130 275 Z", fill=GOLD_D, stroke=INK, sw=7)
    ellipse(s, 170, 185, 40, 12, fill=WHITE, op=0.35)
    return s


def chest(opened):
    s = Svg(480, 400)
    if opened:
        circle(s, 240, 170, 150, fill=s.radial([(0, GOLD_L, 0.9), (1, GOLD_L, 0)]))
        path(s, "M60 170 L90 40 L390 40 L420 170 Z", fill=s.linear([(0, "#b97a3d"), (1, WOOD)]), stroke=INK, sw=9)
        for x in (150, 240, 330):
            coin(s, x, 200, 44)
    else:
        path(s, "M60 190 C60 70 420 70 420 190 Z", fill=s.linear([(0, "#c98a48"), (1, WOOD)]), stroke=INK, sw=9)
        rect(s, 220, 80, 40, 110, 6, fill=GOLD, stroke=INK, sw=6)
    rect(s, 60, 190, 360, 180, 20, fill=s.linear([(0, WOOD), (1, WOOD_D)]), stroke=INK, sw=9)
    rect(s, 220, 190, 40, 180, 6, fill=GOLD, stroke=INK, sw=6)
    rect(s, 60, 240, 360, 26, 0, fill=GOLD_D, op=0.8)
    rect(s, 205, 220, 70, 70, 14, fill=GOLD_L, stroke=INK, sw=6)
    circle(s, 240, 248, 10, fill=INK)
    rect(s, 236, 250, 8, 24, 3, fill=INK)
    return s


def avatar(k):
    shirts = [(RED, RED_D), (BLUE, BLUE_D), (GREEN, GREEN_D), (VIOLET_L, VIOLET)]
    hairs = ["#4a2a12", "#1e1e2e", "#b5651d", "#2b1b4a"]
    bgs = [TEAL_L, GOLD_L, "#ffb3c7", "#bfe3ff"]
    s = Svg(256, 256)
    circle(s, 128, 128, 124, fill=bgs[k], stroke=INK, sw=8)
    shirt, shirt_d = shirts[k]
    path(s, "M38 236 C50 170 206 170 218 236 A124 124 0 0 1 38 236 Z", fill=shirt, stroke=INK, sw=6)
    rect(s, 110, 150, 36, 34, 10, fill=SKIN_D)
    circle(s, 128, 112, 58, fill=SKIN, stroke=INK, sw=6)
    hair = hairs[k]
    if k == 0:
        path(s, "M70 110 C70 40 186 40 186 110 C170 80 100 76 70 110 Z", fill=hair, stroke=INK, sw=5)
    elif k == 1:
        path(s, "M66 120 C56 30 200 30 190 120 L178 96 C150 70 110 70 80 96 Z", fill=hair, stroke=INK, sw=5)
        path(s, "M66 118 L60 200 L84 170 Z M190 118 L196 200 L172 170 Z", fill=hair, stroke=INK, sw=5)
    elif k == 2:
        for x in range(76, 190, 22):
            circle(s, x, 70 + abs(x - 128) * 0.3, 20, fill=hair)
    else:
        path(s, "M62 118 C62 40 194 40 194 118 L184 112 C160 60 96 60 72 112 Z", fill=hair, stroke=INK, sw=5)
        path(s, "M56 112 L200 112 L196 96 L60 96 Z", fill=RED, stroke=INK, sw=4)
    circle(s, 106, 116, 7, fill=INK)
    circle(s, 150, 116, 7, fill=INK)
    circle(s, 96, 136, 9, fill="#ff8a80", op=0.5)
    circle(s, 160, 136, 9, fill="#ff8a80", op=0.5)
    path(s, "M108 140 Q128 158 148 140", stroke=INK, sw=5)
    return s


def medal(kind):
    cols = {"gold": (GOLD_L, GOLD, GOLD_D), "silver": ("#ffffff", "#c9ccd6", "#8a8f9e"), "bronze": ("#f3c08a", "#cd7f32", "#8a4f1d")}
    hi, mid, lo = cols[kind]
    s = Svg(200, 260)
    poly(s, [(60, 0), (100, 0), (110, 110), (70, 110)], fill=RED, stroke=INK, sw=5)
    poly(s, [(100, 0), (140, 0), (130, 110), (90, 110)], fill=BLUE, stroke=INK, sw=5)
    circle(s, 100, 170, 78, fill=lo)
    circle(s, 100, 164, 78, fill=s.radial([(0, hi), (0.7, mid), (1, lo)], cx=0.4, cy=0.35, r=0.7), stroke=INK, sw=6)
    circle(s, 100, 164, 56, stroke=lo, sw=5)
    poly(s, star_points(100, 164, 38, 17), fill=hi, stroke=lo, sw=3)
    return s


def hand():
    s = Svg(240, 300)
    path(s, "M96 24 C96 8 124 8 124 24 L124 128 L128 128 C130 110 156 110 156 128 L158 140 C160 124 186 124 186 142 "
            "L188 152 C190 138 214 138 214 156 L214 210 C214 262 180 290 136 290 C96 290 74 268 56 236 L22 176 "
            "C12 160 32 144 46 156 L96 196 Z", fill=s.linear([(0, "#fff1e6"), (1, SKIN)]), stroke=INK, sw=8)
    path(s, "M124 130 L124 176 M156 140 L156 180 M186 152 L186 186", stroke=SKIN_D, sw=5)
    ellipse(s, 110, 30, 8, 12, fill=WHITE, op=0.6)
    return s


def lock():
    s = Svg(160, 200)
    path(s, "M40 90 L40 60 C40 10 120 10 120 60 L120 90", stroke="#8a8f9e", sw=20)
    path(s, "M40 90 L40 60 C40 10 120 10 120 60 L120 90", stroke=INK, sw=4, op=0.6)
    rect(s, 16, 84, 128, 104, 22, fill=s.linear([(0, GOLD_L), (1, GOLD_D)]), stroke=INK, sw=7)
    circle(s, 80, 128, 14, fill=INK)
    rect(s, 74, 130, 12, 30, 5, fill=INK)
    return s


def map_node(state, high_contrast=False):
    s = Svg(200, 200)
    # Light faces under the dark number, every stop of them; the
    # high-contrast copies are deep under a white one, with a fainter gloss.
    if high_contrast:
        face = {"locked": ("#4e4866", "#403b55", "#2c283c"),
                "current": ("#8a5200", "#704200", "#4d2e00"),
                "solved": ("#0c5a62", "#0a4d54", "#06353a")}[state]
    else:
        face = {"locked": ("#c4c0d4", "#a39dba", "#5a5475"), "current": (GOLD_L, GOLD, GOLD_D),
                "solved": (TEAL_L, "#30b4ae", TEAL_D)}[state]
    ellipse(s, 100, 170, 80, 22, fill=INK, op=0.3)
    circle(s, 100, 100 + 8, 80, fill=face[2])
    circle(s, 100, 100, 80, fill=s.radial([(0, face[0]), (1, face[1])], cx=0.45, cy=0.35, r=0.7))
    circle(s, 100, 100, 62, stroke=WHITE, sw=5, op=0.6)
    ellipse(s, 100, 60, 50, 22, fill=s.linear([(0, WHITE, 0.1 if high_contrast else 0.5), (1, WHITE, 0)]))
    circle(s, 100, 104, 82, stroke=INK, sw=7)
    return s


def character():
    s = Svg(200, 280)
    ellipse(s, 100, 262, 60, 14, fill=INK, op=0.3)
    path(s, "M100 250 C40 170 30 130 30 100 A70 70 0 0 1 170 100 C170 130 160 170 100 250 Z",
         fill=s.linear([(0, RED), (1, RED_D)]), stroke=INK, sw=8)
    circle(s, 100, 100, 46, fill=CREAM, stroke=INK, sw=6)
    # The little quill-bird mascot's face in the marker.
    circle(s, 86, 94, 7, fill=INK)
    circle(s, 114, 94, 7, fill=INK)
    poly(s, [(92, 110), (108, 110), (100, 124)], fill=GOLD, stroke=INK, sw=3)
    path(s, "M100 54 C110 30 130 24 140 20 C132 36 118 48 104 56", fill=TEAL_L, stroke=INK, sw=4)
    return s


def story_paper(opened):
    s = Svg(220, 220)
    if opened:
        rect(s, 30, 40, 160, 150, 10, fill=CREAM, stroke=INK, sw=6)
        path(s, "M30 40 C60 20 80 60 110 40 C140 20 160 60 190 40", stroke=INK, sw=6)
        for y in (80, 108, 136, 164):
            path(s, "M55 %d L165 %d" % (y, y), stroke=WOOD, sw=5, op=0.7)
        poly(s, star_points(170, 56, 26, 11), fill=GOLD, stroke=INK, sw=4)
    else:
        rect(s, 40, 50, 140, 130, 12, fill=CREAM_D, stroke=INK, sw=6)
        ellipse(s, 40, 115, 22, 68, fill=CREAM, stroke=INK, sw=6)
        ellipse(s, 180, 115, 22, 68, fill=CREAM, stroke=INK, sw=6)
        rect(s, 90, 50, 40, 130, 4, fill=RED, stroke=INK, sw=4)
        circle(s, 110, 115, 22, fill=RED_D, stroke=INK, sw=5)
    return s


def icon_draw_play(s, cx, cy, r):
    poly(s, [(cx - r * 0.45, cy - r * 0.7), (cx + r * 0.75, cy), (cx - r * 0.45, cy + r * 0.7)], fill=WHITE, stroke=INK, sw=r * 0.12)


def icon_draw_back(s, cx, cy, r):
    path(s, "M%g %g L%g %g L%g %g" % (cx + r * 0.3, cy - r * 0.7, cx - r * 0.4, cy, cx + r * 0.3, cy + r * 0.7), stroke=WHITE, sw=r * 0.32)


def icon_draw_close(s, cx, cy, r):
    path(s, "M%g %g L%g %g M%g %g L%g %g" % (cx - r * 0.55, cy - r * 0.55, cx + r * 0.55, cy + r * 0.55,
                                            cx + r * 0.55, cy - r * 0.55, cx - r * 0.55, cy + r * 0.55), stroke=WHITE, sw=r * 0.32)


def icon_draw_settings(s, cx, cy, r):
    pts = []
    for i in range(16):
        rr = r * (0.85 if i % 2 == 0 else 0.62)
        a = math.radians(i * 22.5)
        pts.append((round(cx + rr * math.cos(a), 2), round(cy + rr * math.sin(a), 2)))
    poly(s, pts, fill=WHITE, stroke=INK, sw=r * 0.08)
    circle(s, cx, cy, r * 0.28, fill=TEAL_D)


def icon_draw_sound(on):
    def d(s, cx, cy, r):
        poly(s, [(cx - r * 0.8, cy - r * 0.3), (cx - r * 0.4, cy - r * 0.3), (cx + r * 0.1, cy - r * 0.75),
                 (cx + r * 0.1, cy + r * 0.75), (cx - r * 0.4, cy + r * 0.3), (cx - r * 0.8, cy + r * 0.3)], fill=WHITE, stroke=INK, sw=r * 0.08)
        if on:
            path(s, "M%g %g Q%g %g %g %g" % (cx + r * 0.35, cy - r * 0.4, cx + r * 0.6, cy, cx + r * 0.35, cy + r * 0.4), stroke=WHITE, sw=r * 0.16)
            path(s, "M%g %g Q%g %g %g %g" % (cx + r * 0.55, cy - r * 0.7, cx + r * 1.0, cy, cx + r * 0.55, cy + r * 0.7), stroke=WHITE, sw=r * 0.16)
        else:
            path(s, "M%g %g L%g %g M%g %g L%g %g" % (cx + r * 0.35, cy - r * 0.35, cx + r * 0.85, cy + r * 0.35,
                                                    cx + r * 0.85, cy - r * 0.35, cx + r * 0.35, cy + r * 0.35), stroke=RED, sw=r * 0.2)
    return d


def icon_draw_music(on):
    def d(s, cx, cy, r):
        path(s, "M%g %g L%g %g L%g %g L%g %g" % (cx - r * 0.3, cy + r * 0.5, cx - r * 0.3, cy - r * 0.6, cx + r * 0.6, cy - r * 0.8, cx + r * 0.6, cy + r * 0.3),
             stroke=WHITE, sw=r * 0.16)
        ellipse(s, cx - r * 0.5, cy + r * 0.55, r * 0.26, r * 0.2, fill=WHITE)
        ellipse(s, cx + r * 0.4, cy + r * 0.35, r * 0.26, r * 0.2, fill=WHITE)
        if not on:
            path(s, "M%g %g L%g %g" % (cx - r * 0.8, cy - r * 0.8, cx + r * 0.8, cy + r * 0.8), stroke=RED, sw=r * 0.2)
    return d


def icon_draw_locate(s, cx, cy, r):
    circle(s, cx, cy, r * 0.6, stroke=WHITE, sw=r * 0.16)
    circle(s, cx, cy, r * 0.22, fill=WHITE)
    for dx, dy in ((0, -1), (0, 1), (-1, 0), (1, 0)):
        path(s, "M%g %g L%g %g" % (cx + dx * r * 0.6, cy + dy * r * 0.6, cx + dx * r * 0.95, cy + dy * r * 0.95), stroke=WHITE, sw=r * 0.16)


def icon_draw_video(s, cx, cy, r):
    rect(s, cx - r * 0.85, cy - r * 0.5, r * 1.2, r * 1.0, r * 0.18, fill=WHITE, stroke=INK, sw=r * 0.08)
    poly(s, [(cx + r * 0.4, cy - r * 0.15), (cx + r * 0.9, cy - r * 0.45), (cx + r * 0.9, cy + r * 0.45), (cx + r * 0.4, cy + r * 0.15)], fill=WHITE, stroke=INK, sw=r * 0.08)
    poly(s, [(cx - r * 0.4, cy - r * 0.25), (cx + r * 0.05, cy), (cx - r * 0.4, cy + r * 0.25)], fill=RED)


def icon_draw_leaderboard(s, cx, cy, r):
    for x, h, c in ((-0.6, 0.8, "#c9ccd6"), (0, 1.2, GOLD_L), (0.6, 0.55, "#f3c08a")):
        rect(s, cx + (x - 0.27) * r, cy + r * 0.7 - h * r, r * 0.54, h * r, r * 0.06, fill=c, stroke=INK, sw=r * 0.08)


def icon_draw_share(s, cx, cy, r):
    pts = [(cx + r * 0.5, cy - r * 0.55), (cx - r * 0.5, cy), (cx + r * 0.5, cy + r * 0.55)]
    path(s, "M%g %g L%g %g L%g %g" % (pts[0] + pts[1] + pts[2]), stroke=WHITE, sw=r * 0.14)
    for x, y in pts:
        circle(s, x, y, r * 0.26, fill=WHITE, stroke=INK, sw=r * 0.06)


def icon_draw_tile_hint(s, cx, cy, r):
    rect(s, cx - r * 0.7, cy - r * 0.7, r * 1.4, r * 1.4, r * 0.25, fill=CREAM, stroke=INK, sw=r * 0.1)
    poly(s, star_points(cx, cy, r * 0.5, r * 0.22), fill=GOLD, stroke=INK, sw=r * 0.06)


def icon_draw_letter_hint(s, cx, cy, r):
    rect(s, cx - r * 0.8, cy - r * 0.35, r * 0.7, r * 0.7, r * 0.12, fill=CREAM, stroke=INK, sw=r * 0.08)
    rect(s, cx + r * 0.1, cy - r * 0.35, r * 0.7, r * 0.7, r * 0.12, fill=GOLD_L, stroke=INK, sw=r * 0.08)
    path(s, "M%g %g L%g %g" % (cx + r * 0.45, cy - r * 0.6, cx + r * 0.45, cy - r * 0.9), stroke=WHITE, sw=r * 0.12)


def icon_draw_coin_plus(s, cx, cy, r):
    coin(s, cx - r * 0.15, cy, r * 0.65)
    circle(s, cx + r * 0.6, cy + r * 0.55, r * 0.32, fill=GREEN, stroke=INK, sw=r * 0.06)
    path(s, "M%g %g L%g %g M%g %g L%g %g" % (cx + r * 0.45, cy + r * 0.55, cx + r * 0.75, cy + r * 0.55,
                                            cx + r * 0.6, cy + r * 0.4, cx + r * 0.6, cy + r * 0.7), stroke=WHITE, sw=r * 0.1)


def standalone(draw, size=256):
    s = Svg(size, size)
    draw(s, size / 2, size / 2, size * 0.44)
    return s


def build():
    art = {}
    art["bg_intro"] = bg_intro()
    for i in range(7):
        art["bg_map_part%d" % (i + 1)] = bg_map_part(i)
    art["bg_puzzle"] = bg_puzzle()
    art["bg_wordstack"] = bg_wordstack()
    art["bg_story"] = bg_story()
    art["wheel"] = wheel()
    art["letter_tile"] = letter_tile(False)
    art["letter_tile_selected"] = letter_tile(True)
    art["cell_empty"] = cell(False)
    art["cell_filled"] = cell(True)
    art["stack_tile"] = stack_tile(False)
    art["stack_tile_selected"] = stack_tile(True)
    art["button_green"] = button("#216b3c", "#1c5e34", "#113d21", 0.15)
    art["button_blue"] = button("#1b60a4", "#185590", "#0f3a66", 0.15)
    art["button_orange"] = button(GOLD_L, GOLD, GOLD_D)
    art["button_red"] = button("#c81e24", "#b0181d", "#7a1014", 0.15)
    art["button_violet"] = button("#6a48c4", VIOLET, VIOLET_D, 0.15)
    # Deeper copies for high contrast (the exam's answer bars show them),
    # outlined in white to stand out from the dimmed scene.
    art["button_green_hc"] = button("#16592c", "#124a25", "#0b2f17", 0.1, WHITE)
    art["button_red_hc"] = button("#8c1d22", "#74171c", "#4d0f12", 0.1, WHITE)
    art["button_violet_hc"] = button("#3f2878", "#33205f", "#231542", 0.1, WHITE)
    art["coin"] = standalone(lambda s, cx, cy, r: coin(s, cx, cy, r))
    art["star"] = standalone(lambda s, cx, cy, r: star(s, cx, cy, r))
    art["star_empty"] = standalone(lambda s, cx, cy, r: star(s, cx, cy, r, False))
    for name, draw, color in (
            ("icon_hint", lambda s, cx, cy, r: bulb(s, cx, cy, r), (GOLD_L, GOLD, GOLD_D)),
            ("icon_shuffle", shuffle_arrows, (TEAL_L, TEAL, TEAL_D)),
            ("icon_play", icon_draw_play, ("#6fe08f", GREEN, GREEN_D)),
            ("icon_back", icon_draw_back, (TEAL_L, TEAL, TEAL_D)),
            ("icon_close", icon_draw_close, ("#ff8a8e", RED, RED_D)),
            ("icon_settings", icon_draw_settings, (VIOLET_L, VIOLET, VIOLET_D)),
            ("icon_sound_on", icon_draw_sound(True), (TEAL_L, TEAL, TEAL_D)),
            ("icon_sound_off", icon_draw_sound(False), ("#b7b2c9", "#7d7797", "#5a5475")),
            ("icon_music_on", icon_draw_music(True), (TEAL_L, TEAL, TEAL_D)),
            ("icon_music_off", icon_draw_music(False), ("#b7b2c9", "#7d7797", "#5a5475")),
            ("icon_locate", icon_draw_locate, (TEAL_L, TEAL, TEAL_D)),
            ("icon_video", icon_draw_video, (VIOLET_L, VIOLET, VIOLET_D)),
            ("icon_leaderboard", icon_draw_leaderboard, (VIOLET_L, VIOLET, VIOLET_D)),
            ("icon_share", icon_draw_share, ("#74b6f2", BLUE, BLUE_D)),
            ("icon_tile_hint", icon_draw_tile_hint, (GOLD_L, GOLD, GOLD_D)),
            ("icon_letter_hint", icon_draw_letter_hint, (GOLD_L, GOLD, GOLD_D)),
            ("icon_coin_plus", icon_draw_coin_plus, (VIOLET_L, VIOLET, VIOLET_D)),
    ):
        # The face is deep enough under its gloss for the light symbol to
        # stand out at 3:1, as a graphic must.
        art[name] = icon_file(name, draw, color=ICON_FACES[color[1]], shine=0.25)[1]
        # The high-contrast copy: a deep face and a faint gloss under the
        # light symbol.
        art[name + "_hc"] = icon_file(name, draw, color=HC_ICON_FACES[color[1]], shine=0.1)[1]
    art["dialog_frame"] = dialog_frame()
    art["panel"] = panel()
    art["progress_bar_bg"] = bar_bg()
    art["progress_bar_fill"] = bar_fill("#8af0a8", GREEN)
    art["progress_bar_fill_gold"] = bar_fill(GOLD_L, GOLD)
    art["spin_wheel"] = spin_wheel()
    art["spin_wheel_pointer"] = spin_pointer()
    art["prize_bag"] = prize_bag()
    art["lamp"] = lamp()
    art["treasure_chest"] = chest(False)
    art["treasure_chest_open"] = chest(True)
    for k in range(4):
        art["avatar_%d" % (k + 1)] = avatar(k)
    for m in ("gold", "silver", "bronze"):
        art["medal_" + m] = medal(m)
    art["hand"] = hand()
    art["lock"] = lock()
    for st in ("locked", "current", "solved"):
        art["map_node_" + st] = map_node(st)
        art["map_node_" + st + "_hc"] = map_node(st, True)
    art["map_character"] = character()
    art["story_paper_closed"] = story_paper(False)
    art["story_paper_open"] = story_paper(True)
    for i in range(len(MAP_THEMES)):
        art["story_scene_%d" % (i + 1)] = story_scene(i)
    return art


# Deep faces for the icons' high-contrast copies, by the normal face's middle colour.
ICON_FACES = {
    TEAL: ("#187e7e", TEAL_D, "#0a4d54"),
    VIOLET: (VIOLET, VIOLET_D, "#281848"),
    GOLD: ("#9b6407", "#7a4300", "#4d2e00"),
    GREEN: ("#297f48", "#166333", "#0e3d1e"),
    RED: ("#e2363b", RED_D, "#5e1216"),
    BLUE: ("#2172c2", BLUE_D, "#10345e"),
    "#7d7797": ("#716a8b", "#5a5475", "#3c3752"),
}

HC_ICON_FACES = {
    TEAL: ("#0c5a62", "#0a4d54", "#06353a"),
    VIOLET: ("#4a2f8a", "#3a2466", "#281848"),
    GOLD: ("#8a5200", "#704200", "#4d2e00"),
    GREEN: ("#1c6b36", "#16592c", "#0e3d1e"),
    RED: ("#a8262b", "#8c1d22", "#5e1216"),
    BLUE: ("#1f5ea8", "#184d8a", "#10345e"),
    "#7d7797": ("#4e4866", "#403b55", "#2c283c"),
}

DIMMED_BACKDROPS = ("bg_intro", "bg_puzzle", "bg_wordstack")
DIM_VEIL = ("#0c0720", 0.62)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets", "art")
    os.makedirs(out, exist_ok=True)
    art = build()
    for name, svg in sorted(art.items()):
        with open(os.path.join(out, name + ".svg"), "w", encoding="utf-8", newline="\n") as f:
            f.write(svg.text())
    # The scene pictures again, dimmed for high contrast: a dark veil drawn
    # into the picture costs nothing per frame, where tinting it would.
    dimmed = 0
    for name in DIMMED_BACKDROPS:
        text = art[name].text().replace(
            "</svg>", '<rect x="0" y="0" width="1080" height="1920" fill="%s" opacity="%g"/>\n</svg>'
            % DIM_VEIL)
        with open(os.path.join(out, name + "_dim.svg"), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        dimmed += 1
    with open(os.path.join(out, "map_path.json"), "w", encoding="utf-8", newline="\n") as f:
        f.write(map_path_json())
    print("make_art: wrote %d SVG files and map_path.json to %s" % (len(art) + dimmed, out))


if __name__ == "__main__":
    main()
