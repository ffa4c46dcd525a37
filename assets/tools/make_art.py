#!/usr/bin/env python3
"""Writes every SVG under assets/art/ from code, so sizes and colours stay consistent.

Run from anywhere: python3 assets/tools/make_art.py. Standard library only. The output is
committed; re-run after changing anything here and commit both.

The SVGs stay inside what small loaders render: path, rect, circle, ellipse, polygon, line and
linear gradients, colours as attributes, no text, filters, masks, CSS or external references.

Palette (every colour used below comes from here):
  NAVY      #142033  night background, dark outlines, glyphs on light pieces
  BLUE      #1F3A5F  card back, dark panels
  SKY       #2E6DA4  card back pattern, gradients
  TEAL      #2BB3A3  "on" state, progress, accents
  GOLD      #F2B33D  crowns, stars, coins
  AMBER     #D98E04  gold shading
  RED       #D7263D  red suits, king's robe
  CORAL     #F27A6B  warm accents, cheeks
  PURPLE    #7B5EA7  queen, accents
  GREEN     #5BB55F  joker, frog
  INK       #1E1E24  black suits, eyes
  CREAM     #FFFDF7  card face, panels
  MIST      #E6E9EF  light fills, empty star
  SLATE     #9AA3B2  "off" state, outlines
  WHITE     #FFFFFF  glyphs meant to be tinted, highlights
  SKIN      #F5C9A0  faces
  BROWN     #8B5A3C  hair, fur
  TAN       #D9A066  fur
  ORANGE    #F28C28  fox, cat
"""
import math
import os

NAVY = "#142033"
BLUE = "#1F3A5F"
SKY = "#2E6DA4"
TEAL = "#2BB3A3"
GOLD = "#F2B33D"
AMBER = "#D98E04"
RED = "#D7263D"
CORAL = "#F27A6B"
PURPLE = "#7B5EA7"
GREEN = "#5BB55F"
INK = "#1E1E24"
CREAM = "#FFFDF7"
MIST = "#E6E9EF"
SLATE = "#9AA3B2"
WHITE = "#FFFFFF"
SKIN = "#F5C9A0"
BROWN = "#8B5A3C"
TAN = "#D9A066"
ORANGE = "#F28C28"

# MEMORY_ART_OUT lets a check write a fresh copy elsewhere and compare it with the committed one.
ART = os.environ.get("MEMORY_ART_OUT") or os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                       "..", "art")

# Base sizes (viewBox units); loaders scale them to the rect they fill.
CARD_W, CARD_H = 250, 350
PICTURE = 200   # suit symbols and face-card pictures share one square box
AVATAR = 128
ICON = 96


def svg(w, h, body, defs=""):
    d = f"<defs>{defs}</defs>" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">{d}{body}</svg>\n')


def write(name, text):
    with open(os.path.join(ART, name), "w", encoding="utf-8") as f:
        f.write(text)


def lin_grad(gid, c1, c2, x2=0, y2=1):
    # Percentages, not fractions: some loaders read bare bounding-box numbers as pixels.
    return (f'<linearGradient id="{gid}" x1="0%" y1="0%" x2="{x2 * 100}%" y2="{y2 * 100}%">'
            f'<stop offset="0" stop-color="{c1}"/><stop offset="1" stop-color="{c2}"/>'
            f'</linearGradient>')


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append(f"{cx + r * math.cos(a):.1f},{cy + r * math.sin(a):.1f}")
    return " ".join(pts)


# ---------------------------------------------------------------- suit shapes (200 box)

HEART = ("M100,176 C60,146 18,116 18,72 C18,44 40,24 64,24 C82,24 94,34 100,48 "
         "C106,34 118,24 136,24 C160,24 182,44 182,72 C182,116 140,146 100,176 Z")
DIAMOND = "M100,14 L172,100 L100,186 L28,100 Z"
SPADE = ("M100,16 C130,52 180,78 180,118 C180,144 160,160 138,160 C122,160 110,152 104,142 "
         "L116,184 L84,184 L96,142 C90,152 78,160 62,160 C40,160 20,144 20,118 "
         "C20,78 70,52 100,16 Z")


def club_body():
    return (f'<circle cx="100" cy="60" r="38"/><circle cx="58" cy="116" r="38"/>'
            f'<circle cx="142" cy="116" r="38"/><rect x="86" y="70" width="28" height="60"/>'
            f'<path d="M92,120 L82,184 L118,184 L108,120 Z"/>')


def suits():
    write("suit_heart.svg", svg(PICTURE, PICTURE, f'<path d="{HEART}" fill="{RED}"/>'
          f'<path d="M52,52 C60,42 72,40 80,46" fill="none" stroke="{WHITE}" '
          f'stroke-opacity="0.5" stroke-width="8" stroke-linecap="round"/>'))
    write("suit_diamond.svg", svg(PICTURE, PICTURE, f'<path d="{DIAMOND}" fill="{RED}"/>'
          f'<path d="M100,34 L60,82" stroke="{WHITE}" stroke-opacity="0.5" stroke-width="8" '
          f'stroke-linecap="round"/>'))
    write("suit_spade.svg", svg(PICTURE, PICTURE, f'<path d="{SPADE}" fill="{INK}"/>'))
    write("suit_club.svg", svg(PICTURE, PICTURE, f'<g fill="{INK}">{club_body()}</g>'))


# ---------------------------------------------------------------- cards

def card_face():
    body = (f'<rect x="4" y="4" width="{CARD_W - 8}" height="{CARD_H - 8}" rx="20" '
            f'fill="{CREAM}" stroke="{SLATE}" stroke-width="4"/>'
            f'<rect x="14" y="14" width="{CARD_W - 28}" height="{CARD_H - 28}" rx="12" '
            f'fill="none" stroke="{MIST}" stroke-width="3"/>')
    write("card_face.svg", svg(CARD_W, CARD_H, body))


def card_back():
    # Diamond lattice, clipped by hand to the inner panel (no clip paths in small loaders).
    lattice = []
    x0, y0, x1, y1 = 26, 26, CARD_W - 26, CARD_H - 26
    step = 33
    for i in range(-12, 20):
        # Two families of diagonals, clipped by hand to the panel rectangle.
        for sign in (1, -1):
            # Inset so the lattice ends inside the panel's rounded corners and border.
            pts = clip_line(x0 + 5, y0 + 5, x1 - 5, y1 - 5, x0 + 5 + i * step, y0 + 5, sign)
            if pts:
                (ax, ay), (bx, by) = pts
                lattice.append(f'<line x1="{ax:.1f}" y1="{ay:.1f}" x2="{bx:.1f}" y2="{by:.1f}"/>')
    cx, cy = CARD_W / 2, CARD_H / 2
    body = (f'<rect x="4" y="4" width="{CARD_W - 8}" height="{CARD_H - 8}" rx="20" '
            f'fill="{WHITE}" stroke="{SLATE}" stroke-width="3"/>'
            f'<rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" rx="10" fill="url(#bk)"/>'
            f'<g stroke="{SKY}" stroke-width="5">{"".join(lattice)}</g>'
            f'<rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" rx="10" fill="none" '
            f'stroke="{GOLD}" stroke-width="4"/>'
            f'<circle cx="{cx}" cy="{cy}" r="52" fill="{BLUE}" stroke="{GOLD}" stroke-width="6"/>'
            f'<polygon points="{star_points(cx, cy, 34, 15)}" fill="{GOLD}"/>')
    write("card_back.svg", svg(CARD_W, CARD_H, body, lin_grad("bk", BLUE, NAVY)))


def clip_line(x0, y0, x1, y1, sx, sy, sign):
    """Clips the 45-degree line through (sx, sy) with slope `sign` to the box; None if outside."""
    # Parametric: x = sx + t, y = sy + sign * t (sign -1 goes up, so start at the bottom edge).
    if sign < 0:
        sy = y1
    ts = []
    for t in (x0 - sx, x1 - sx, (y0 - sy) / sign, (y1 - sy) / sign):
        x, y = sx + t, sy + sign * t
        if x0 - 1e-6 <= x <= x1 + 1e-6 and y0 - 1e-6 <= y <= y1 + 1e-6:
            ts.append(t)
    if len(ts) < 2:
        return None
    ta, tb = min(ts), max(ts)
    if tb - ta < 1:
        return None
    return (sx + ta, sy + sign * ta), (sx + tb, sy + sign * tb)


# ---------------------------------------------------------------- face-card pictures (200 box)

def face(cx, cy, beard=None, blush=True):
    parts = [f'<ellipse cx="{cx}" cy="{cy}" rx="34" ry="40" fill="{SKIN}"/>']
    if beard:
        parts.append(f'<path d="M{cx - 34},{cy} C{cx - 34},{cy + 58} {cx + 34},{cy + 58} '
                     f'{cx + 34},{cy} C{cx + 22},{cy + 22} {cx - 22},{cy + 22} {cx - 34},{cy} Z" '
                     f'fill="{beard}"/>')
    parts.append(f'<circle cx="{cx - 13}" cy="{cy - 6}" r="5" fill="{INK}"/>'
                 f'<circle cx="{cx + 13}" cy="{cy - 6}" r="5" fill="{INK}"/>')
    if blush:
        parts.append(f'<circle cx="{cx - 22}" cy="{cy + 10}" r="6" fill="{CORAL}" fill-opacity="0.6"/>'
                     f'<circle cx="{cx + 22}" cy="{cy + 10}" r="6" fill="{CORAL}" fill-opacity="0.6"/>')
    parts.append(f'<path d="M{cx - 11},{cy + 14} Q{cx},{cy + 24} {cx + 11},{cy + 14}" fill="none" '
                 f'stroke="{INK}" stroke-width="4" stroke-linecap="round"/>')
    return "".join(parts)


def shoulders(color, trim):
    return (f'<path d="M30,196 C30,150 60,132 100,132 C140,132 170,150 170,196 Z" fill="{color}"/>'
            f'<path d="M100,132 L100,196" stroke="{trim}" stroke-width="10"/>')


def king():
    crown = (f'<path d="M56,70 L56,26 L78,48 L100,18 L122,48 L144,26 L144,70 Z" fill="{GOLD}" '
             f'stroke="{AMBER}" stroke-width="4" stroke-linejoin="round"/>'
             f'<rect x="54" y="62" width="92" height="14" rx="4" fill="{AMBER}"/>'
             f'<circle cx="100" cy="69" r="5" fill="{RED}"/><circle cx="76" cy="69" r="4" fill="{TEAL}"/>'
             f'<circle cx="124" cy="69" r="4" fill="{TEAL}"/>'
             f'<circle cx="56" cy="24" r="5" fill="{GOLD}"/><circle cx="100" cy="16" r="5" fill="{GOLD}"/>'
             f'<circle cx="144" cy="24" r="5" fill="{GOLD}"/>')
    robe = (shoulders(RED, GOLD) +
            f'<path d="M44,150 C70,166 130,166 156,150" fill="none" stroke="{WHITE}" stroke-width="12" '
            f'stroke-linecap="round"/>')
    body = robe + face(100, 108, beard=BROWN) + crown
    write("king.svg", svg(PICTURE, PICTURE, body))


def queen():
    hair = (f'<path d="M58,112 C52,64 70,60 100,60 C130,60 148,64 142,112 C150,140 146,160 132,170 '
            f'L68,170 C54,160 50,140 58,112 Z" fill="{GOLD}"/>')
    tiara = (f'<path d="M64,72 Q100,40 136,72 L128,78 Q100,60 72,78 Z" fill="{MIST}" stroke="{SLATE}" '
             f'stroke-width="3"/>'
             f'<circle cx="100" cy="44" r="9" fill="{PURPLE}" stroke="{WHITE}" stroke-width="3"/>'
             f'<circle cx="78" cy="56" r="5" fill="{WHITE}"/><circle cx="122" cy="56" r="5" fill="{WHITE}"/>')
    dress = (shoulders(PURPLE, WHITE) +
             f'<circle cx="100" cy="150" r="9" fill="{CORAL}"/><circle cx="100" cy="150" r="4" fill="{GOLD}"/>')
    body = hair + dress + face(100, 106) + tiara
    write("queen.svg", svg(PICTURE, PICTURE, body))


def jack():
    tunic = (shoulders(TEAL, GOLD) +
             f'<path d="M70,136 L100,162 L130,136" fill="none" stroke="{WHITE}" stroke-width="8" '
             f'stroke-linejoin="round"/>')
    hair = f'<path d="M64,100 C62,70 78,62 100,62 C122,62 138,70 136,100 Z" fill="{BROWN}"/>'
    hat = (f'<path d="M52,82 C56,46 144,46 148,82 Z" fill="{BLUE}"/>'
           f'<rect x="50" y="76" width="100" height="12" rx="6" fill="{SKY}"/>'
           f'<path d="M130,58 C150,30 172,22 184,18 C172,40 158,56 136,70 Z" fill="{RED}"/>')
    body = tunic + hair + face(100, 112) + hat
    write("jack.svg", svg(PICTURE, PICTURE, body))


def joker():
    # Three-pointed hat with bells, a zig-zag collar, a wide smile.
    hat = (f'<path d="M62,90 C50,70 34,54 16,46 C44,42 76,56 98,88 Z" fill="{GREEN}"/>'
           f'<path d="M138,90 C150,70 166,54 184,46 C156,42 124,56 102,88 Z" fill="{PURPLE}"/>'
           f'<path d="M68,90 C68,52 84,26 100,12 C116,26 132,52 132,90 Z" fill="{RED}"/>'
           f'<path d="M100,12 C116,26 132,52 132,90 L100,90 Z" fill="{GOLD}"/>'
           f'<circle cx="16" cy="48" r="9" fill="{GOLD}"/><circle cx="184" cy="48" r="9" fill="{GOLD}"/>'
           f'<circle cx="100" cy="12" r="9" fill="{GOLD}"/>'
           f'<rect x="58" y="82" width="84" height="14" rx="7" fill="{INK}"/>')
    collar_pts = []
    for i in range(9):
        x = 34 + i * 16.5
        collar_pts.append(f"{x:.1f},{150 if i % 2 == 0 else 176}")
    collar = (f'<path d="M30,196 C30,156 60,140 100,140 C140,140 170,156 170,196 Z" fill="{GREEN}"/>'
              f'<path d="M100,140 C140,140 170,156 170,196 L100,196 Z" fill="{PURPLE}"/>'
              f'<polyline points="30,150 {" ".join(collar_pts)} 170,150" fill="{WHITE}" stroke="{INK}" '
              f'stroke-width="3" stroke-linejoin="round"/>')
    mask = (f'<ellipse cx="100" cy="118" rx="34" ry="38" fill="{WHITE}"/>'
            f'<polygon points="{star_points(86, 110, 11, 5, 4)}" fill="{INK}"/>'
            f'<polygon points="{star_points(114, 110, 11, 5, 4)}" fill="{INK}"/>'
            f'<path d="M80,126 Q100,150 120,126" fill="{RED}" stroke="{INK}" stroke-width="3" '
            f'stroke-linejoin="round"/>'
            f'<circle cx="100" cy="120" r="6" fill="{RED}"/>')
    body = collar + mask + hat
    write("joker.svg", svg(PICTURE, PICTURE, body))


# ---------------------------------------------------------------- avatars (128 box)

def avatar_frame(bg, inner):
    return svg(AVATAR, AVATAR, f'<circle cx="64" cy="64" r="62" fill="{bg}"/>{inner}')


def eyes(y, dx=16, r=6, color=INK, cx=64):
    return (f'<circle cx="{cx - dx}" cy="{y}" r="{r}" fill="{color}"/>'
            f'<circle cx="{cx + dx}" cy="{y}" r="{r}" fill="{color}"/>'
            f'<circle cx="{cx - dx + 2}" cy="{y - 2}" r="{max(1.5, r / 3):.1f}" fill="{WHITE}"/>'
            f'<circle cx="{cx + dx + 2}" cy="{y - 2}" r="{max(1.5, r / 3):.1f}" fill="{WHITE}"/>')


def smile(y, w=10, color=INK, cx=64):
    return (f'<path d="M{cx - w},{y} Q{cx},{y + w * 0.8:.1f} {cx + w},{y}" fill="none" stroke="{color}" '
            f'stroke-width="4" stroke-linecap="round"/>')


def avatars():
    cat = (f'<polygon points="30,52 36,16 60,38" fill="{ORANGE}"/><polygon points="98,52 92,16 68,38" fill="{ORANGE}"/>'
           f'<polygon points="38,44 40,26 52,38" fill="{CORAL}"/><polygon points="90,44 88,26 76,38" fill="{CORAL}"/>'
           f'<ellipse cx="64" cy="70" rx="42" ry="36" fill="{ORANGE}"/>'
           f'<ellipse cx="64" cy="84" rx="20" ry="14" fill="{CREAM}"/>'
           + eyes(64) + f'<polygon points="58,76 70,76 64,82" fill="{CORAL}"/>'
           + f'<g stroke="{NAVY}" stroke-width="2.5" stroke-linecap="round">'
             f'<line x1="22" y1="78" x2="44" y2="82"/><line x1="22" y1="90" x2="44" y2="88"/>'
             f'<line x1="106" y1="78" x2="84" y2="82"/><line x1="106" y1="90" x2="84" y2="88"/></g>'
           + smile(86, 6))
    dog = (f'<ellipse cx="64" cy="68" rx="38" ry="40" fill="{TAN}"/>'
           f'<ellipse cx="26" cy="66" rx="14" ry="30" fill="{BROWN}" transform="rotate(15 26 66)"/>'
           f'<ellipse cx="102" cy="66" rx="14" ry="30" fill="{BROWN}" transform="rotate(-15 102 66)"/>'
           f'<ellipse cx="64" cy="88" rx="22" ry="16" fill="{CREAM}"/>'
           + eyes(60) + f'<ellipse cx="64" cy="80" rx="9" ry="7" fill="{INK}"/>'
           + smile(92, 8) + f'<ellipse cx="64" cy="102" rx="6" ry="7" fill="{CORAL}"/>')
    bear = (f'<circle cx="32" cy="34" r="16" fill="{BROWN}"/><circle cx="96" cy="34" r="16" fill="{BROWN}"/>'
            f'<circle cx="32" cy="34" r="8" fill="{TAN}"/><circle cx="96" cy="34" r="8" fill="{TAN}"/>'
            f'<circle cx="64" cy="70" r="42" fill="{BROWN}"/>'
            f'<ellipse cx="64" cy="86" rx="20" ry="15" fill="{TAN}"/>'
            + eyes(62) + f'<ellipse cx="64" cy="79" rx="8" ry="6" fill="{INK}"/>' + smile(90, 7))
    fox = (f'<polygon points="22,60 30,14 58,40" fill="{ORANGE}"/><polygon points="106,60 98,14 70,40" fill="{ORANGE}"/>'
           f'<polygon points="32,44 34,26 48,38" fill="{INK}"/><polygon points="96,44 94,26 80,38" fill="{INK}"/>'
           f'<path d="M20,54 C20,36 108,36 108,54 C108,80 84,108 64,112 C44,108 20,80 20,54 Z" fill="{ORANGE}"/>'
           f'<path d="M26,66 C40,70 56,82 64,112 C44,108 28,88 26,66 Z" fill="{CREAM}"/>'
           f'<path d="M102,66 C88,70 72,82 64,112 C84,108 100,88 102,66 Z" fill="{CREAM}"/>'
           + eyes(62, 18) + f'<ellipse cx="64" cy="100" rx="7" ry="5" fill="{INK}"/>')
    owl = (f'<polygon points="28,34 40,20 48,40" fill="{BROWN}"/><polygon points="100,34 88,20 80,40" fill="{BROWN}"/>'
           f'<ellipse cx="64" cy="70" rx="42" ry="44" fill="{BROWN}"/>'
           f'<ellipse cx="64" cy="92" rx="26" ry="20" fill="{TAN}"/>'
           f'<circle cx="44" cy="60" r="18" fill="{CREAM}"/><circle cx="84" cy="60" r="18" fill="{CREAM}"/>'
           + eyes(60, 20, 8) + f'<polygon points="58,72 70,72 64,84" fill="{GOLD}"/>'
           + f'<path d="M50,96 Q54,100 58,96 M62,100 Q66,104 70,100 M74,96 Q78,100 82,96" fill="none" '
             f'stroke="{BROWN}" stroke-width="3" stroke-linecap="round"/>')
    frog = (f'<circle cx="40" cy="40" r="18" fill="{GREEN}"/><circle cx="88" cy="40" r="18" fill="{GREEN}"/>'
            f'<ellipse cx="64" cy="76" rx="48" ry="36" fill="{GREEN}"/>'
            f'<circle cx="40" cy="40" r="11" fill="{WHITE}"/><circle cx="88" cy="40" r="11" fill="{WHITE}"/>'
            + eyes(41, 24, 6) + f'<path d="M34,80 Q64,106 94,80" fill="none" stroke="{INK}" stroke-width="4" '
              f'stroke-linecap="round"/>'
            f'<circle cx="30" cy="84" r="7" fill="{CORAL}" fill-opacity="0.6"/>'
            f'<circle cx="98" cy="84" r="7" fill="{CORAL}" fill-opacity="0.6"/>')
    panda = (f'<circle cx="30" cy="32" r="16" fill="{INK}"/><circle cx="98" cy="32" r="16" fill="{INK}"/>'
             f'<ellipse cx="64" cy="70" rx="44" ry="40" fill="{WHITE}"/>'
             f'<ellipse cx="44" cy="64" rx="12" ry="15" fill="{INK}" transform="rotate(25 44 64)"/>'
             f'<ellipse cx="84" cy="64" rx="12" ry="15" fill="{INK}" transform="rotate(-25 84 64)"/>'
             f'<circle cx="46" cy="63" r="5" fill="{WHITE}"/><circle cx="82" cy="63" r="5" fill="{WHITE}"/>'
             f'<circle cx="47" cy="63" r="3" fill="{INK}"/><circle cx="81" cy="63" r="3" fill="{INK}"/>'
             f'<ellipse cx="64" cy="80" rx="7" ry="5" fill="{INK}"/>' + smile(88, 7))
    bunny = (f'<ellipse cx="44" cy="30" rx="12" ry="30" fill="{MIST}"/><ellipse cx="84" cy="30" rx="12" ry="30" fill="{MIST}"/>'
             f'<ellipse cx="44" cy="32" rx="6" ry="22" fill="{CORAL}" fill-opacity="0.7"/>'
             f'<ellipse cx="84" cy="32" rx="6" ry="22" fill="{CORAL}" fill-opacity="0.7"/>'
             f'<ellipse cx="64" cy="80" rx="40" ry="36" fill="{MIST}"/>'
             + eyes(74, 16) + f'<ellipse cx="64" cy="88" rx="6" ry="4" fill="{CORAL}"/>'
             + f'<path d="M64,92 L64,98 M64,98 Q58,104 54,100 M64,98 Q70,104 74,100" fill="none" '
               f'stroke="{INK}" stroke-width="3" stroke-linecap="round"/>'
             f'<circle cx="38" cy="92" r="7" fill="{CORAL}" fill-opacity="0.5"/>'
             f'<circle cx="90" cy="92" r="7" fill="{CORAL}" fill-opacity="0.5"/>')
    faces = [(TEAL, cat), (GOLD, dog), (SKY, bear), (PURPLE, fox),
             (GREEN, owl), (CORAL, frog), (RED, panda), (BLUE, bunny)]
    for i, (bg, inner) in enumerate(faces):
        write(f"avatar_{i}.svg", avatar_frame(bg, inner))


# ---------------------------------------------------------------- interface pieces

def stars():
    pts = star_points(50, 53, 46, 19)
    write("star.svg", svg(100, 100, f'<polygon points="{pts}" fill="{GOLD}" stroke="{AMBER}" '
          f'stroke-width="5" stroke-linejoin="round"/>'
          f'<polygon points="{star_points(50, 53, 24, 10)}" fill="{WHITE}" fill-opacity="0.25"/>'))
    write("star_empty.svg", svg(100, 100, f'<polygon points="{pts}" fill="{MIST}" stroke="{SLATE}" '
          f'stroke-width="5" stroke-linejoin="round"/>'))


def pieces():
    write("panel.svg", svg(600, 800,
          f'<rect x="4" y="8" width="592" height="788" rx="40" fill="{NAVY}" fill-opacity="0.25"/>'
          f'<rect x="4" y="4" width="592" height="784" rx="40" fill="{CREAM}" stroke="{SLATE}" stroke-width="4"/>'
          f'<rect x="24" y="24" width="552" height="744" rx="28" fill="none" stroke="{MIST}" stroke-width="4"/>'))
    # Light greys only, so a tint colours the whole button.
    write("button.svg", svg(320, 100,
          f'<rect x="2" y="10" width="316" height="88" rx="44" fill="{SLATE}"/>'
          f'<rect x="2" y="2" width="316" height="88" rx="44" fill="{WHITE}"/>'
          f'<rect x="20" y="10" width="280" height="30" rx="15" fill="{MIST}" fill-opacity="0.6"/>'))
    write("button_round.svg", svg(100, 100,
          f'<circle cx="50" cy="54" r="46" fill="{SLATE}"/><circle cx="50" cy="48" r="46" fill="{WHITE}"/>'
          f'<ellipse cx="50" cy="26" rx="28" ry="12" fill="{MIST}" fill-opacity="0.6"/>'))
    write("timer_bar_bg.svg", svg(600, 40,
          f'<rect x="0" y="0" width="600" height="40" rx="20" fill="{NAVY}"/>'
          f'<rect x="3" y="3" width="594" height="34" rx="17" fill="{BLUE}"/>'))
    write("timer_bar_fill.svg", svg(600, 40,
          f'<rect x="3" y="3" width="594" height="34" rx="17" fill="url(#tf)"/>'
          f'<rect x="18" y="8" width="564" height="9" rx="4.5" fill="{WHITE}" fill-opacity="0.35"/>',
          lin_grad("tf", TEAL, GOLD, 1, 0)))
    dots = []
    for i in range(12):
        a = math.radians(i * 30 - 90)
        op = 0.15 + 0.85 * (i / 11)
        dots.append(f'<circle cx="{50 + 36 * math.cos(a):.1f}" cy="{50 + 36 * math.sin(a):.1f}" '
                    f'r="{5 + 3 * i / 11:.1f}" fill="{WHITE}" fill-opacity="{op:.2f}"/>')
    write("loading_wheel.svg", svg(100, 100, "".join(dots)))
    write("toggle_on.svg", svg(120, 64,
          f'<rect x="2" y="2" width="116" height="60" rx="30" fill="{TEAL}"/>'
          f'<circle cx="88" cy="32" r="24" fill="{WHITE}"/>'
          f'<path d="M24,32 L32,40 L46,24" fill="none" stroke="{WHITE}" stroke-width="6" '
          f'stroke-linecap="round" stroke-linejoin="round"/>'))
    write("toggle_off.svg", svg(120, 64,
          f'<rect x="2" y="2" width="116" height="60" rx="30" fill="{SLATE}"/>'
          f'<circle cx="32" cy="32" r="24" fill="{WHITE}"/>'
          f'<path d="M80,24 L96,40 M96,24 L80,40" fill="none" stroke="{WHITE}" stroke-width="6" '
          f'stroke-linecap="round"/>'))
    write("tick.svg", svg(ICON, ICON,
          f'<path d="M16,50 L38,72 L80,24" fill="none" stroke="{NAVY}" stroke-width="20" '
          f'stroke-linecap="round" stroke-linejoin="round"/>'
          f'<path d="M16,50 L38,72 L80,24" fill="none" stroke="{TEAL}" stroke-width="12" '
          f'stroke-linecap="round" stroke-linejoin="round"/>'))
    # Heads-up pieces: a gold coin, a trophy, and the level ring (a track and its fill) drawn
    # around the avatar.
    write("coin.svg", svg(100, 100,
          f'<circle cx="50" cy="54" r="44" fill="{AMBER}"/><circle cx="50" cy="48" r="44" fill="{GOLD}"/>'
          f'<circle cx="50" cy="48" r="32" fill="none" stroke="{AMBER}" stroke-width="5"/>'
          f'<rect x="44" y="30" width="12" height="36" rx="4" fill="{AMBER}"/>'))
    write("trophy.svg", svg(100, 100,
          f'<path d="M26,22 Q8,22 12,40 Q16,54 34,54" fill="none" stroke="{AMBER}" stroke-width="7"/>'
          f'<path d="M74,22 Q92,22 88,40 Q84,54 66,54" fill="none" stroke="{AMBER}" stroke-width="7"/>'
          f'<path d="M24,12 L76,12 L72,46 Q68,64 50,66 Q32,64 28,46 Z" fill="{GOLD}" stroke="{AMBER}" '
          f'stroke-width="4" stroke-linejoin="round"/>'
          f'<rect x="44" y="64" width="12" height="14" fill="{AMBER}"/>'
          f'<rect x="28" y="78" width="44" height="12" rx="4" fill="{AMBER}"/>'))
    write("level_ring.svg", svg(100, 100,
          f'<circle cx="50" cy="50" r="44" fill="none" stroke="{WHITE}" stroke-width="12"/>'))
    write("toast.svg", svg(480, 96,
          f'<rect x="0" y="0" width="480" height="96" rx="48" fill="{NAVY}" fill-opacity="0.9"/>'
          f'<rect x="3" y="3" width="474" height="90" rx="45" fill="none" stroke="{SKY}" stroke-width="3"/>'))


def icons():
    # White glyphs on a transparent 96 box: they sit on tinted buttons and can be tinted themselves.
    s = f'fill="none" stroke="{WHITE}" stroke-width="10" stroke-linecap="round" stroke-linejoin="round"'
    icon = {
        # An eye: the peek at every face.
        "icon_peek.svg": f'<path d="M8,48 Q48,8 88,48 Q48,88 8,48 Z" {s}/>'
                         f'<circle cx="48" cy="48" r="14" fill="{WHITE}"/>',
        "icon_pause.svg": f'<rect x="24" y="18" width="16" height="60" rx="5" fill="{WHITE}"/>'
                          f'<rect x="56" y="18" width="16" height="60" rx="5" fill="{WHITE}"/>',
        "icon_restart.svg": f'<path d="M48,20 A30,30 0 1 0 71,31" {s}/>'
                            f'<polygon points="44,6 44,34 64,20" fill="{WHITE}" stroke="{WHITE}" '
                            f'stroke-width="4" stroke-linejoin="round"/>',
        "icon_share.svg": f'<line x1="30" y1="48" x2="66" y2="26" {s}/><line x1="30" y1="48" x2="66" y2="70" {s}/>'
                          f'<circle cx="28" cy="48" r="12" fill="{WHITE}"/><circle cx="68" cy="24" r="12" fill="{WHITE}"/>'
                          f'<circle cx="68" cy="72" r="12" fill="{WHITE}"/>',
        "icon_quit.svg": f'<path d="M44,18 L22,18 L22,78 L44,78" {s}/><line x1="40" y1="48" x2="80" y2="48" {s}/>'
                         f'<path d="M64,30 L82,48 L64,66" {s}/>',
        "icon_close.svg": f'<path d="M24,24 L72,72 M72,24 L24,72" fill="none" stroke="{WHITE}" '
                          f'stroke-width="14" stroke-linecap="round"/>',
        "icon_music.svg": f'<path d="M38,70 L38,22 L78,14 L78,62" {s}/>'
                          f'<ellipse cx="28" cy="72" rx="14" ry="11" fill="{WHITE}"/>'
                          f'<ellipse cx="68" cy="64" rx="14" ry="11" fill="{WHITE}"/>'
                          f'<line x1="38" y1="34" x2="78" y2="26" {s}/>',
        "icon_sfx.svg": f'<polygon points="14,38 32,38 54,18 54,78 32,58 14,58" fill="{WHITE}" '
                        f'stroke="{WHITE}" stroke-width="4" stroke-linejoin="round"/>'
                        f'<path d="M66,36 Q74,48 66,60" {s}/><path d="M76,24 Q92,48 76,72" {s}/>',
        # Three podium steps, the middle one highest.
        "icon_leaderboard.svg": f'<rect x="36" y="26" width="24" height="56" rx="4" fill="{WHITE}"/>'
                                f'<rect x="10" y="46" width="24" height="36" rx="4" fill="{WHITE}"/>'
                                f'<rect x="62" y="56" width="24" height="26" rx="4" fill="{WHITE}"/>'
                                f'<polygon points="{star_points(48, 13, 10, 4.5)}" fill="{WHITE}"/>',
        # A medal on its ribbon.
        "icon_achievements.svg": f'<path d="M30,10 L44,44 M66,10 L52,44" {s}/>'
                                 f'<circle cx="48" cy="62" r="24" fill="{WHITE}"/>'
                                 f'<polygon points="{star_points(48, 63, 13, 6)}" fill="none" '
                                 f'stroke="{SLATE}" stroke-width="3" stroke-linejoin="round"/>',
        # A phone between two pairs of shaking lines.
        "icon_vibration.svg": f'<rect x="32" y="12" width="32" height="72" rx="7" fill="{WHITE}"/>'
                              f'<path d="M20,32 L14,40 L20,48 L14,56 M76,32 L82,40 L76,48 L82,56" '
                              f'fill="none" stroke="{WHITE}" stroke-width="6" stroke-linecap="round" '
                              f'stroke-linejoin="round"/>',
        # A ball with speed lines behind it: movement on screen.
        "icon_motion.svg": f'<circle cx="58" cy="48" r="20" fill="{WHITE}"/>'
                           f'<path d="M12,34 L30,34 M6,48 L30,48 M12,62 L30,62" {s}/>',
        # A speech bubble with lines of words: the game saying what happens.
        "icon_speech.svg": f'<path d="M16,14 L80,14 Q88,14 88,22 L88,60 Q88,68 80,68 L42,68 L24,84 L26,68 '
                           f'L16,68 Q8,68 8,60 L8,22 Q8,14 16,14 Z" {s}/>'
                           f'<path d="M26,34 L70,34 M26,50 L58,50" {s}/>',
        # A calendar page with a star on it: the deal of the day.
        "icon_daily.svg": f'<rect x="14" y="20" width="68" height="64" rx="8" {s}/>'
                          f'<line x1="14" y1="38" x2="82" y2="38" {s}/>'
                          f'<line x1="32" y1="10" x2="32" y2="26" {s}/><line x1="64" y1="10" x2="64" y2="26" {s}/>'
                          f'<polygon points="{star_points(48, 61, 15, 6.5)}" fill="{WHITE}"/>',
        # A rising line over two axes: the player's statistics.
        "icon_statistics.svg": f'<path d="M14,12 L14,82 L84,82" {s}/>'
                               f'<path d="M26,66 L44,46 L58,56 L80,24" {s}/>'
                               f'<circle cx="80" cy="24" r="7" fill="{WHITE}"/>',
        # A globe: its outline, the equator and a meridian: the language.
        "icon_language.svg": f'<circle cx="48" cy="48" r="34" {s}/>'
                             f'<ellipse cx="48" cy="48" rx="14" ry="34" {s}/>'
                             f'<path d="M14,48 L82,48 M20,30 L76,30 M20,66 L76,66" {s}/>',
        # A head and shoulders: the player's account.
        "icon_account.svg": f'<circle cx="48" cy="32" r="17" fill="{WHITE}"/>'
                            f'<path d="M16,84 C16,60 30,54 48,54 C66,54 80,60 80,84 Z" fill="{WHITE}"/>',
        # A cog: eight teeth around a ring.
        "icon_settings.svg": "".join(
            f'<rect x="42" y="8" width="12" height="20" rx="3" fill="{WHITE}" '
            f'transform="rotate({a} 48 48)"/>' for a in range(0, 360, 45))
                             + f'<circle cx="48" cy="48" r="24" fill="none" stroke="{WHITE}" stroke-width="14"/>',
    }
    for name, body in icon.items():
        write(name, svg(ICON, ICON, body))


# ---------------------------------------------------------------- logo, app icon, ads

def mini_card(x, y, w, h, angle, face_up, suit_path=None, suit_color=RED):
    cx, cy = x + w / 2, y + h / 2
    r = w * 0.1
    if face_up:
        inner = (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" fill="{CREAM}" '
                 f'stroke="{SLATE}" stroke-width="{w * 0.03:.1f}"/>')
        if suit_path:
            k = w * 0.6 / PICTURE
            tx, ty = cx - PICTURE * k / 2, cy - PICTURE * k / 2
            inner += (f'<g transform="translate({tx:.1f} {ty:.1f}) scale({k:.3f})" fill="{suit_color}">'
                      f'{suit_path}</g>')
    else:
        m = w * 0.08
        inner = (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" fill="{WHITE}" '
                 f'stroke="{SLATE}" stroke-width="{w * 0.03:.1f}"/>'
                 f'<rect x="{x + m}" y="{y + m}" width="{w - 2 * m}" height="{h - 2 * m}" rx="{r * 0.6:.1f}" '
                 f'fill="{BLUE}" stroke="{GOLD}" stroke-width="{w * 0.025:.1f}"/>'
                 f'<polygon points="{star_points(cx, cy, w * 0.2, w * 0.09)}" fill="{GOLD}"/>')
    return f'<g transform="rotate({angle} {cx} {cy})">{inner}</g>'


def letters(x0, y0, h, gap):
    """Block letters of the game name as stroke paths: M E M O R Y, each `h` high."""
    w = h * 0.78
    out = []
    x = x0
    for ch in "MEMORY":
        t, b, m = y0, y0 + h, y0 + h / 2
        if ch == "M":
            out.append(f'M{x},{b} L{x},{t} L{x + w / 2},{m + h * 0.05} L{x + w},{t} L{x + w},{b}')
        elif ch == "E":
            out.append(f'M{x + w * 0.9},{t} L{x},{t} L{x},{b} L{x + w * 0.9},{b} M{x},{m} L{x + w * 0.7},{m}')
        elif ch == "O":
            out.append(f'M{x + w / 2},{t} A{w / 2},{h / 2} 0 1 1 {x + w / 2},{b} '
                       f'A{w / 2},{h / 2} 0 1 1 {x + w / 2},{t} Z')
        elif ch == "R":
            ry = h * 0.26
            out.append(f'M{x},{b} L{x},{t} L{x + w * 0.5},{t} A{ry},{ry} 0 0 1 {x + w * 0.5},{t + 2 * ry} '
                       f'L{x},{t + 2 * ry} M{x + w * 0.4},{t + 2 * ry} L{x + w},{b}')
        elif ch == "Y":
            out.append(f'M{x},{t} L{x + w / 2},{m} L{x + w},{t} M{x + w / 2},{m} L{x + w / 2},{b}')
        x += w + gap
    return " ".join(out), x - gap - x0


def title_logo():
    W, H = 640, 320
    h, gap = 86, 24
    d, width = letters(0, 0, h, gap)
    ox, oy = (W - width) / 2, 200
    d, _ = letters(ox, oy, h, gap)
    cards = (mini_card(190, 28, 100, 140, -16, False) +
             mini_card(350, 28, 100, 140, 16, True, club_body(), INK) +
             mini_card(270, 14, 100, 140, 0, True, f'<path d="{HEART}"/>', RED))
    body = (cards +
            f'<path d="{d}" transform="translate(0 6)" fill="none" stroke="{AMBER}" stroke-width="20" '
            f'stroke-linecap="round" stroke-linejoin="round"/>'
            f'<path d="{d}" fill="none" stroke="{GOLD}" stroke-width="20" stroke-linecap="round" '
            f'stroke-linejoin="round"/>')
    write("title_logo.svg", svg(W, H, body))


def app_icon():
    body = (f'<rect x="0" y="0" width="512" height="512" rx="112" fill="url(#bg)"/>'
            f'<circle cx="256" cy="256" r="190" fill="{SKY}" fill-opacity="0.35"/>' +
            mini_card(110, 120, 180, 252, -14, False) +
            mini_card(222, 130, 180, 252, 12, True, f'<path d="{HEART}"/>', RED))
    write("app_icon.svg", svg(512, 512, body, lin_grad("bg", BLUE, NAVY)))


def play_button(cx, cy, r):
    return (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{GOLD}" stroke="{WHITE}" stroke-width="{r * 0.12:.1f}"/>'
            f'<polygon points="{cx - r * 0.3:.1f},{cy - r * 0.42:.1f} {cx - r * 0.3:.1f},{cy + r * 0.42:.1f} '
            f'{cx + r * 0.45:.1f},{cy}" fill="{WHITE}" stroke="{WHITE}" stroke-width="{r * 0.1:.1f}" '
            f'stroke-linejoin="round"/>')


def tile_grid(x, y, cols, rows, size, gap, colors):
    out = []
    for r in range(rows):
        for c in range(cols):
            col = colors[(r * 3 + c * 2) % len(colors)]
            out.append(f'<rect x="{x + c * (size + gap)}" y="{y + r * (size + gap)}" width="{size}" '
                       f'height="{size}" rx="{size * 0.2:.1f}" fill="{col}"/>'
                       f'<rect x="{x + c * (size + gap) + size * 0.15:.1f}" y="{y + r * (size + gap) + size * 0.12:.1f}" '
                       f'width="{size * 0.7:.1f}" height="{size * 0.2:.1f}" rx="{size * 0.1:.1f}" fill="{WHITE}" '
                       f'fill-opacity="0.35"/>')
    return "".join(out)


def ads():
    # House ads for our other games: a tile puzzle and a bubble game. Their words are the
    # presenter's labels, laid out beside these pictures for each screen's shape, so the
    # pictures carry no text and the backdrops are plain gradients that stretch to any strip.
    # Piece colours avoid the backdrops' purple and sky so every piece stands out.
    tiles = [TEAL, GOLD, CORAL, GREEN, RED, MIST]
    write("ad_banner.svg", svg(640, 100, '<rect x="0" y="0" width="640" height="100" fill="url(#ab)"/>',
                               lin_grad("ab", PURPLE, SKY, 1, 0)))
    write("ad_interstitial.svg", svg(540, 960, '<rect x="0" y="0" width="540" height="960" fill="url(#ai)"/>',
                                     lin_grad("ai", SKY, PURPLE)))

    puzzle = (f'<rect x="0" y="0" width="436" height="280" rx="40" fill="{NAVY}" fill-opacity="0.35"/>'
              + tile_grid(30, 30, 5, 3, 64, 14, tiles))
    write("ad_tiles.svg", svg(436, 280, puzzle))

    bubbles = [f'<rect x="0" y="0" width="384" height="232" rx="40" fill="{NAVY}" fill-opacity="0.35"/>']
    cols = [CORAL, TEAL, GOLD, GREEN, RED, MIST]
    for r in range(5):
        for c in range(7 - (r % 2)):
            x = 42 + c * 50 + (25 if r % 2 else 0)
            y = 28 + r * 44
            col = cols[(r * 2 + c) % len(cols)]
            bubbles.append(f'<circle cx="{x}" cy="{y}" r="22" fill="{col}"/>'
                           f'<circle cx="{x - 7}" cy="{y - 7}" r="6" fill="{WHITE}" fill-opacity="0.5"/>')
    write("ad_bubbles.svg", svg(384, 232, "".join(bubbles)))
    write("ad_play.svg", svg(100, 100, play_button(50, 50, 44)))


def main():
    os.makedirs(ART, exist_ok=True)
    suits()
    card_face()
    card_back()
    king()
    queen()
    jack()
    joker()
    avatars()
    stars()
    pieces()
    icons()
    title_logo()
    app_icon()
    ads()
    import make_themes  # needs this module's palette, so imported once it is complete
    make_themes.write_themes(ART)


if __name__ == "__main__":
    main()
