"""Card themes for the shop: each theme is 26 pictures (200 box, drawn on the classic card face)
and a card back; card backs are also sold alone. Called by make_art.py, with its palette and
helpers, so one run writes all the art.

Layout under assets/art/: themes/<theme>/00.svg .. 25.svg and themes/<theme>/back.svg, and
backs/<back>.svg. Every picture sits on a round tinted disc so that twins are told apart at a
glance even on the smallest board; the shapes stay flat, without outlines, like the rest.
"""
import math
import os

from make_art import (AMBER, BLUE, BROWN, CARD_H, CARD_W, CORAL, CREAM, GOLD, GREEN, INK, MIST,
                      NAVY, ORANGE, PICTURE, PURPLE, RED, SKIN, SKY, SLATE, TAN, TEAL, WHITE,
                      lin_grad, star_points, svg)

PINK = "#F7A8C4"
MINT = "#9FE0C8"
CHOC = "#6B3E26"
LILAC = "#C7B3EA"
LEMON = "#FFE27A"
GREY = "#7D8799"


def pic(body, disc=None):
    d = f'<circle cx="100" cy="100" r="96" fill="{disc}"/>' if disc else ""
    return svg(PICTURE, PICTURE, d + body)


def eyes(y, dx=22, r=8, cx=100, color=INK):
    return (f'<circle cx="{cx - dx}" cy="{y}" r="{r}" fill="{color}"/>'
            f'<circle cx="{cx + dx}" cy="{y}" r="{r}" fill="{color}"/>'
            f'<circle cx="{cx - dx + 3}" cy="{y - 3}" r="{r / 3:.1f}" fill="{WHITE}"/>'
            f'<circle cx="{cx + dx + 3}" cy="{y - 3}" r="{r / 3:.1f}" fill="{WHITE}"/>')


def smile(y, w=12, cx=100, color=INK):
    return (f'<path d="M{cx - w},{y} Q{cx},{y + w * 0.8:.1f} {cx + w},{y}" fill="none" '
            f'stroke="{color}" stroke-width="5" stroke-linecap="round"/>')


def whiskers(y, color=NAVY):
    return (f'<g stroke="{color}" stroke-width="3.5" stroke-linecap="round">'
            f'<line x1="38" y1="{y}" x2="70" y2="{y + 6}"/><line x1="38" y1="{y + 16}" x2="70" y2="{y + 14}"/>'
            f'<line x1="162" y1="{y}" x2="130" y2="{y + 6}"/><line x1="162" y1="{y + 16}" x2="130" y2="{y + 14}"/></g>')


def pointy_ears(color, inner, spread=0):
    return (f'<polygon points="{46 - spread},86 {54 - spread},28 {92 - spread},60" fill="{color}"/>'
            f'<polygon points="{154 + spread},86 {146 + spread},28 {108 + spread},60" fill="{color}"/>'
            f'<polygon points="{58 - spread},70 {60 - spread},44 {80 - spread},60" fill="{inner}"/>'
            f'<polygon points="{142 + spread},70 {140 + spread},44 {120 + spread},60" fill="{inner}"/>')


def round_ears(color, inner, r=24, y=52, dx=52):
    return (f'<circle cx="{100 - dx}" cy="{y}" r="{r}" fill="{color}"/>'
            f'<circle cx="{100 + dx}" cy="{y}" r="{r}" fill="{color}"/>'
            f'<circle cx="{100 - dx}" cy="{y}" r="{r / 2}" fill="{inner}"/>'
            f'<circle cx="{100 + dx}" cy="{y}" r="{r / 2}" fill="{inner}"/>')


def head(color, rx=62, ry=56, cy=108):
    return f'<ellipse cx="100" cy="{cy}" rx="{rx}" ry="{ry}" fill="{color}"/>'


def nose(y, color=INK, rx=10, ry=7):
    return f'<ellipse cx="100" cy="{y}" rx="{rx}" ry="{ry}" fill="{color}"/>'


def beak(y, color=ORANGE):
    return f'<polygon points="86,{y} 114,{y} 100,{y + 18}" fill="{color}"/>'


# ---------------------------------------------------------------- animals

def animals():
    a = []
    # cat
    a.append(pic(pointy_ears(ORANGE, CORAL) + head(ORANGE) + f'<ellipse cx="100" cy="128" rx="30" ry="20" fill="{CREAM}"/>'
                 + eyes(100) + f'<polygon points="92,116 108,116 100,124" fill="{CORAL}"/>' + whiskers(118)
                 + smile(130, 8), MIST))
    # dog
    a.append(pic(head(TAN, 56, 60) + f'<ellipse cx="46" cy="100" rx="20" ry="42" fill="{BROWN}" transform="rotate(15 46 100)"/>'
                 f'<ellipse cx="154" cy="100" rx="20" ry="42" fill="{BROWN}" transform="rotate(-15 154 100)"/>'
                 f'<ellipse cx="100" cy="134" rx="32" ry="24" fill="{CREAM}"/>' + eyes(96) + nose(122, INK, 13, 10)
                 + smile(140, 10) + f'<ellipse cx="100" cy="156" rx="9" ry="10" fill="{CORAL}"/>', LEMON))
    # bear
    a.append(pic(round_ears(BROWN, TAN) + head(BROWN, 62, 60, 110) + f'<ellipse cx="100" cy="134" rx="30" ry="22" fill="{TAN}"/>'
                 + eyes(100) + nose(124, INK, 12, 9) + smile(138, 9), MINT))
    # fox
    a.append(pic(pointy_ears(ORANGE, INK, 6) + f'<path d="M38,96 Q100,60 162,96 Q150,150 100,172 Q50,150 38,96 Z" fill="{ORANGE}"/>'
                 f'<path d="M52,112 Q78,118 100,172 Q64,156 52,112 Z" fill="{CREAM}"/>'
                 f'<path d="M148,112 Q122,118 100,172 Q136,156 148,112 Z" fill="{CREAM}"/>'
                 + eyes(108, 24, 7) + nose(164, INK, 9, 7), LILAC))
    # rabbit
    a.append(pic(f'<ellipse cx="74" cy="48" rx="16" ry="44" fill="{WHITE}"/><ellipse cx="126" cy="48" rx="16" ry="44" fill="{WHITE}"/>'
                 f'<ellipse cx="74" cy="52" rx="7" ry="32" fill="{PINK}"/><ellipse cx="126" cy="52" rx="7" ry="32" fill="{PINK}"/>'
                 + head(WHITE, 56, 50, 122) + eyes(114, 20, 7) + f'<polygon points="93,130 107,130 100,137" fill="{PINK}"/>'
                 f'<circle cx="66" cy="136" r="9" fill="{PINK}" fill-opacity="0.7"/><circle cx="134" cy="136" r="9" fill="{PINK}" fill-opacity="0.7"/>'
                 + smile(142, 7), SKY))
    # panda
    a.append(pic(round_ears(INK, INK) + head(WHITE, 64, 58, 110)
                 + f'<ellipse cx="74" cy="104" rx="16" ry="20" fill="{INK}" transform="rotate(25 74 104)"/>'
                 f'<ellipse cx="126" cy="104" rx="16" ry="20" fill="{INK}" transform="rotate(-25 126 104)"/>'
                 + eyes(104, 24, 5, color=WHITE) + nose(128, INK, 10, 7) + smile(140, 8), GREEN))
    # pig
    a.append(pic(f'<polygon points="44,70 56,34 84,58" fill="{PINK}"/><polygon points="156,70 144,34 116,58" fill="{PINK}"/>'
                 + head(PINK, 64, 56) + eyes(94) + f'<ellipse cx="100" cy="126" rx="26" ry="18" fill="{CORAL}"/>'
                 f'<ellipse cx="91" cy="126" rx="5" ry="7" fill="{CHOC}"/><ellipse cx="109" cy="126" rx="5" ry="7" fill="{CHOC}"/>'
                 + smile(150, 8), TEAL))
    # frog
    a.append(pic(f'<circle cx="64" cy="66" r="26" fill="{GREEN}"/><circle cx="136" cy="66" r="26" fill="{GREEN}"/>'
                 + head(GREEN, 68, 48, 118) + f'<circle cx="64" cy="64" r="16" fill="{WHITE}"/><circle cx="136" cy="64" r="16" fill="{WHITE}"/>'
                 f'<circle cx="66" cy="66" r="8" fill="{INK}"/><circle cx="134" cy="66" r="8" fill="{INK}"/>'
                 f'<path d="M58,128 Q100,160 142,128" fill="none" stroke="{NAVY}" stroke-width="6" stroke-linecap="round"/>'
                 f'<circle cx="62" cy="112" r="8" fill="{CORAL}" fill-opacity="0.6"/><circle cx="138" cy="112" r="8" fill="{CORAL}" fill-opacity="0.6"/>',
                 LEMON))
    # owl
    a.append(pic(f'<polygon points="44,60 60,22 84,52" fill="{BROWN}"/><polygon points="156,60 140,22 116,52" fill="{BROWN}"/>'
                 + head(BROWN, 62, 66, 110) + f'<ellipse cx="100" cy="140" rx="36" ry="32" fill="{TAN}"/>'
                 f'<circle cx="74" cy="92" r="24" fill="{CREAM}"/><circle cx="126" cy="92" r="24" fill="{CREAM}"/>'
                 + eyes(92, 26, 12) + beak(108, AMBER), PURPLE))
    # mouse
    a.append(pic(round_ears(SLATE, PINK, 34, 62, 56) + head(SLATE, 52, 50, 118) + eyes(110, 20, 7)
                 + nose(138, PINK, 9, 7) + whiskers(132, INK), CORAL))
    # lion
    a.append(pic(''.join(f'<circle cx="{100 + 70 * math.cos(math.radians(k * 30)):.1f}" '
                         f'cy="{104 + 70 * math.sin(math.radians(k * 30)):.1f}" r="26" fill="{AMBER}"/>' for k in range(12))
                 + round_ears(GOLD, AMBER, 16, 56, 44) + head(GOLD, 56, 54, 108)
                 + f'<ellipse cx="100" cy="130" rx="26" ry="18" fill="{CREAM}"/>' + eyes(98, 20, 7)
                 + f'<polygon points="90,118 110,118 100,128" fill="{CHOC}"/>' + smile(136, 7), SKY))
    # tiger
    a.append(pic(round_ears(ORANGE, CREAM, 20, 56, 50) + head(ORANGE, 64, 58)
                 + f'<g fill="{INK}"><polygon points="100,52 92,52 100,76 108,52"/><polygon points="38,100 62,104 40,112"/>'
                 f'<polygon points="162,100 138,104 160,112"/><polygon points="42,126 64,124 46,136"/>'
                 f'<polygon points="158,126 136,124 154,136"/></g>'
                 + f'<ellipse cx="100" cy="132" rx="30" ry="20" fill="{CREAM}"/>' + eyes(98)
                 + f'<polygon points="92,120 108,120 100,128" fill="{CORAL}"/>' + smile(136, 7), MINT))
    # koala
    a.append(pic(round_ears(GREY, WHITE, 32, 70, 60) + head(GREY, 56, 54, 112) + eyes(104, 22, 7)
                 + f'<ellipse cx="100" cy="128" rx="14" ry="20" fill="{INK}"/>' + smile(150, 6), LEMON))
    # monkey
    a.append(pic(f'<circle cx="38" cy="108" r="20" fill="{BROWN}"/><circle cx="162" cy="108" r="20" fill="{BROWN}"/>'
                 f'<circle cx="38" cy="108" r="10" fill="{SKIN}"/><circle cx="162" cy="108" r="10" fill="{SKIN}"/>'
                 + head(BROWN, 58, 58) + f'<path d="M62,100 Q62,72 86,78 Q100,86 114,78 Q138,72 138,100 '
                 f'Q150,150 100,156 Q50,150 62,100 Z" fill="{SKIN}"/>' + eyes(100, 18, 7)
                 + f'<circle cx="94" cy="124" r="3" fill="{CHOC}"/><circle cx="106" cy="124" r="3" fill="{CHOC}"/>'
                 + smile(136, 12), TEAL))
    # penguin
    a.append(pic(head(NAVY, 60, 64, 106) + f'<path d="M100,84 Q70,60 56,96 Q52,150 100,162 Q148,150 144,96 '
                 f'Q130,60 100,84 Z" fill="{WHITE}"/>' + eyes(104, 20, 7) + beak(118, ORANGE)
                 + f'<circle cx="68" cy="130" r="8" fill="{PINK}" fill-opacity="0.7"/><circle cx="132" cy="130" r="8" fill="{PINK}" fill-opacity="0.7"/>',
                 SKY))
    # chick
    a.append(pic(f'<path d="M92,48 Q96,28 104,36 Q110,26 112,48 Z" fill="{AMBER}"/>' + head(LEMON, 58, 58, 110)
                 + eyes(102, 20, 8) + f'<polygon points="86,116 114,116 100,132" fill="{ORANGE}"/>'
                 f'<circle cx="62" cy="126" r="9" fill="{CORAL}" fill-opacity="0.6"/><circle cx="138" cy="126" r="9" fill="{CORAL}" fill-opacity="0.6"/>',
                 PURPLE))
    # cow
    a.append(pic(f'<path d="M54,60 Q40,30 58,26 Q58,44 72,54 Z" fill="{CREAM}"/><path d="M146,60 Q160,30 142,26 Q142,44 128,54 Z" fill="{CREAM}"/>'
                 f'<ellipse cx="38" cy="82" rx="22" ry="12" fill="{WHITE}"/><ellipse cx="162" cy="82" rx="22" ry="12" fill="{WHITE}"/>'
                 + head(WHITE, 56, 58, 104) + f'<ellipse cx="78" cy="78" rx="18" ry="14" fill="{INK}"/>'
                 f'<ellipse cx="130" cy="96" rx="12" ry="16" fill="{INK}"/>'
                 f'<ellipse cx="100" cy="138" rx="38" ry="24" fill="{PINK}"/>'
                 f'<ellipse cx="86" cy="138" rx="6" ry="8" fill="{CHOC}"/><ellipse cx="114" cy="138" rx="6" ry="8" fill="{CHOC}"/>'
                 + eyes(104, 22, 7), GREEN))
    # sheep
    a.append(pic(''.join(f'<circle cx="{100 + 56 * math.cos(math.radians(k * 40 - 90)):.1f}" '
                         f'cy="{104 + 52 * math.sin(math.radians(k * 40 - 90)):.1f}" r="26" fill="{WHITE}"/>' for k in range(9))
                 + f'<ellipse cx="100" cy="114" rx="38" ry="44" fill="{INK}"/>'
                 f'<circle cx="100" cy="70" r="22" fill="{WHITE}"/><circle cx="80" cy="76" r="16" fill="{WHITE}"/><circle cx="120" cy="76" r="16" fill="{WHITE}"/>'
                 + eyes(112, 16, 7, color=WHITE) + f'<circle cx="88" cy="113" r="3.5" fill="{INK}"/><circle cx="112" cy="113" r="3.5" fill="{INK}"/>'
                 + smile(138, 8, color=WHITE), CORAL))
    # elephant
    a.append(pic(f'<ellipse cx="44" cy="100" rx="36" ry="46" fill="{SKY}"/><ellipse cx="156" cy="100" rx="36" ry="46" fill="{SKY}"/>'
                 f'<ellipse cx="44" cy="100" rx="22" ry="32" fill="{PINK}"/><ellipse cx="156" cy="100" rx="22" ry="32" fill="{PINK}"/>'
                 + head(SKY, 50, 52, 96) + eyes(88, 20, 7)
                 + f'<path d="M88,110 L112,110 L112,150 Q112,178 136,170 L138,184 Q96,194 88,150 Z" fill="{SKY}"/>', LEMON))
    # raccoon
    a.append(pic(pointy_ears(GREY, INK) + head(GREY, 64, 56)
                 + f'<path d="M40,100 Q70,80 100,100 Q130,80 160,100 Q140,124 100,112 Q60,124 40,100 Z" fill="{INK}"/>'
                 f'<ellipse cx="100" cy="136" rx="28" ry="20" fill="{WHITE}"/>' + eyes(100, 24, 6, color=WHITE)
                 + nose(126, INK, 9, 7) + smile(140, 7), MINT))
    # hamster
    a.append(pic(round_ears(TAN, PINK, 16, 60, 46) + head(TAN, 64, 56, 112)
                 + f'<ellipse cx="62" cy="128" rx="24" ry="20" fill="{CREAM}"/><ellipse cx="138" cy="128" rx="24" ry="20" fill="{CREAM}"/>'
                 f'<ellipse cx="100" cy="86" rx="18" ry="24" fill="{CREAM}"/>' + eyes(104, 22, 7)
                 + nose(122, PINK, 6, 5) + f'<rect x="94" y="134" width="12" height="10" rx="2" fill="{WHITE}"/>', PURPLE))
    # deer
    a.append(pic(f'<g stroke="{CHOC}" stroke-width="8" stroke-linecap="round" fill="none">'
                 f'<path d="M76,58 L60,20 M66,38 L46,32 M124,58 L140,20 M134,38 L154,32"/></g>'
                 f'<ellipse cx="50" cy="82" rx="22" ry="12" fill="{BROWN}" transform="rotate(-20 50 82)"/>'
                 f'<ellipse cx="150" cy="82" rx="22" ry="12" fill="{BROWN}" transform="rotate(20 150 82)"/>'
                 + head(BROWN, 48, 60, 112) + f'<ellipse cx="100" cy="146" rx="26" ry="20" fill="{TAN}"/>'
                 f'<circle cx="82" cy="80" r="5" fill="{CREAM}"/><circle cx="118" cy="74" r="4" fill="{CREAM}"/>'
                 + eyes(106, 20, 7) + nose(142, INK, 10, 7), SKY))
    # seal
    a.append(pic(head(MIST, 66, 58, 108) + eyes(96, 26, 9) + nose(118, INK, 10, 7)
                 + f'<circle cx="86" cy="130" r="14" fill="{WHITE}"/><circle cx="114" cy="130" r="14" fill="{WHITE}"/>'
                 + whiskers(124, SLATE), BLUE))
    # duck
    a.append(pic(f'<path d="M96,52 Q100,34 112,42" fill="none" stroke="{WHITE}" stroke-width="8" stroke-linecap="round"/>'
                 + head(WHITE, 56, 58, 106) + eyes(94, 20, 8)
                 + f'<ellipse cx="100" cy="132" rx="34" ry="14" fill="{ORANGE}"/><ellipse cx="100" cy="126" rx="30" ry="8" fill="{GOLD}"/>',
                 TEAL))
    # wolf
    a.append(pic(pointy_ears(BLUE, SLATE, 4) + f'<path d="M40,92 Q100,50 160,92 L150,140 Q100,176 50,140 Z" fill="{BLUE}"/>'
                 f'<path d="M72,118 Q100,96 128,118 Q124,164 100,170 Q76,164 72,118 Z" fill="{MIST}"/>'
                 + eyes(104, 26, 7, color=GOLD) + nose(148, INK, 10, 7), LEMON))
    # unicorn
    a.append(pic(f'<polygon points="92,58 108,58 100,12" fill="{GOLD}"/>'
                 f'<path d="M60,60 Q40,100 52,150 Q34,100 46,62 Z" fill="{PURPLE}"/>'
                 + f'<polygon points="58,76 62,40 84,60" fill="{WHITE}"/><polygon points="142,76 138,40 116,60" fill="{WHITE}"/>'
                 + head(WHITE, 54, 56, 110) + f'<path d="M58,70 Q100,46 130,66 Q100,64 80,84 Z" fill="{PINK}"/>'
                 + eyes(104, 20, 7) + f'<ellipse cx="100" cy="144" rx="30" ry="18" fill="{PINK}"/>'
                 f'<circle cx="90" cy="144" r="4" fill="{CHOC}"/><circle cx="110" cy="144" r="4" fill="{CHOC}"/>', LILAC))
    return a


# ---------------------------------------------------------------- space

SPACE_DISC = NAVY


def sparkles(seed):
    pts = [(40, 52), (150, 40), (166, 130), (48, 150), (100, 24), (30, 100), (170, 86), (120, 170)]
    out = []
    for i, (x, y) in enumerate(pts):
        if (i + seed) % 3 == 0:
            continue
        out.append(f'<circle cx="{x}" cy="{y}" r="{2.5 + (i * seed) % 2}" fill="{WHITE}" fill-opacity="0.8"/>')
    return "".join(out)


def planet(base, band=None, ring=None, craters=False, moon=None, seed=0):
    body = sparkles(seed)
    if ring:
        body += (f'<ellipse cx="100" cy="104" rx="86" ry="22" fill="none" stroke="{ring}" stroke-width="9" '
                 f'transform="rotate(-18 100 104)"/>')
    body += f'<circle cx="100" cy="100" r="52" fill="{base}"/>'
    if band:
        body += (f'<path d="M50,86 Q100,70 150,86 L152,100 Q100,84 48,100 Z" fill="{band}"/>'
                 f'<path d="M52,118 Q100,104 148,118 L142,132 Q100,118 58,132 Z" fill="{band}"/>')
    if craters:
        body += (f'<circle cx="80" cy="84" r="11" fill="{INK}" fill-opacity="0.2"/>'
                 f'<circle cx="120" cy="118" r="15" fill="{INK}" fill-opacity="0.2"/>'
                 f'<circle cx="88" cy="128" r="6" fill="{INK}" fill-opacity="0.2"/>')
    body += f'<path d="M70,70 Q84,56 102,54" fill="none" stroke="{WHITE}" stroke-opacity="0.55" stroke-width="7" stroke-linecap="round"/>'
    if ring:
        # The near half of the ring passes in front of the planet.
        body += (f'<path d="M16,130 Q100,150 184,78" fill="none" stroke="{ring}" stroke-width="9" '
                 f'stroke-linecap="round"/>')
    if moon:
        body += f'<circle cx="160" cy="48" r="14" fill="{moon}"/>'
    return pic(body, SPACE_DISC)


def space():
    s = []
    s.append(planet(CORAL, RED, seed=1))
    s.append(planet(GOLD, AMBER, ring=TAN, seed=2))
    s.append(planet(SKY, None, craters=True, moon=MIST, seed=3))
    s.append(planet(TEAL, GREEN, seed=4))
    s.append(planet(PURPLE, LILAC, ring=PINK, seed=5))
    s.append(planet(GREEN, None, craters=True, seed=6))
    s.append(planet(ORANGE, None, ring=LEMON, seed=7))
    s.append(planet(MIST, SLATE, moon=CORAL, seed=8))
    s.append(planet(PINK, CORAL, moon=TEAL, seed=9))
    s.append(planet(LEMON, GOLD, craters=True, seed=10))
    s.append(planet(SLATE, None, ring=SKY, craters=True, seed=11))
    s.append(planet(RED, CORAL, ring=GOLD, moon=LEMON, seed=12))
    s.append(planet(BROWN, TAN, craters=True, moon=SKY, seed=14))
    # sun
    rays = "".join(f'<polygon points="{100 + 80 * math.cos(math.radians(k * 30)):.1f},{100 + 80 * math.sin(math.radians(k * 30)):.1f} '
                   f'{100 + 50 * math.cos(math.radians(k * 30 - 10)):.1f},{100 + 50 * math.sin(math.radians(k * 30 - 10)):.1f} '
                   f'{100 + 50 * math.cos(math.radians(k * 30 + 10)):.1f},{100 + 50 * math.sin(math.radians(k * 30 + 10)):.1f}" '
                   f'fill="{ORANGE}"/>' for k in range(12))
    s.append(pic(rays + f'<circle cx="100" cy="100" r="50" fill="{GOLD}"/><circle cx="100" cy="100" r="38" fill="{LEMON}"/>'
                 + eyes(94, 14, 5) + smile(110, 10), SPACE_DISC))
    # crescent moon
    s.append(pic(sparkles(2) + f'<path d="M118,34 A68,68 0 1,0 150,150 A54,54 0 1,1 118,34 Z" fill="{LEMON}"/>'
                 f'<circle cx="84" cy="100" r="8" fill="{GOLD}"/><circle cx="96" cy="140" r="6" fill="{GOLD}"/>', SPACE_DISC))
    # star
    s.append(pic(sparkles(4) + f'<polygon points="{star_points(100, 104, 72, 30)}" fill="{GOLD}"/>'
                 f'<polygon points="{star_points(100, 104, 44, 18)}" fill="{LEMON}"/>', SPACE_DISC))
    # comet
    s.append(pic(sparkles(5) + f'<path d="M130,70 L30,40 L112,94 L24,100 L116,118 Z" fill="{SKY}" fill-opacity="0.7"/>'
                 f'<path d="M128,74 L56,64 L114,100 Z" fill="{MINT}"/>'
                 f'<circle cx="136" cy="104" r="30" fill="{MIST}"/><circle cx="128" cy="96" r="8" fill="{SLATE}"/>'
                 f'<circle cx="146" cy="116" r="6" fill="{SLATE}"/>', SPACE_DISC))
    # rocket
    s.append(pic(sparkles(6) + f'<path d="M76,140 L58,170 L86,158 Z" fill="{RED}"/><path d="M124,140 L142,170 L114,158 Z" fill="{RED}"/>'
                 f'<path d="M88,156 L100,190 L112,156 Z" fill="{ORANGE}"/><path d="M94,156 L100,176 L106,156 Z" fill="{LEMON}"/>'
                 f'<path d="M100,20 Q136,56 128,150 L72,150 Q64,56 100,20 Z" fill="{WHITE}"/>'
                 f'<path d="M100,20 Q118,36 124,56 L76,56 Q82,36 100,20 Z" fill="{RED}"/>'
                 f'<circle cx="100" cy="92" r="18" fill="{SKY}" stroke="{SLATE}" stroke-width="6"/>', SPACE_DISC))
    # flying saucer
    s.append(pic(sparkles(7) + f'<path d="M58,96 Q100,20 142,96 Z" fill="{MINT}" fill-opacity="0.85"/>'
                 f'<circle cx="100" cy="82" r="16" fill="{GREEN}"/>' + eyes(80, 6, 4)
                 + f'<ellipse cx="100" cy="108" rx="80" ry="24" fill="{SLATE}"/><ellipse cx="100" cy="102" rx="60" ry="12" fill="{MIST}"/>'
                 f'<circle cx="50" cy="112" r="6" fill="{GOLD}"/><circle cx="100" cy="122" r="6" fill="{GOLD}"/><circle cx="150" cy="112" r="6" fill="{GOLD}"/>'
                 f'<polygon points="76,130 124,130 146,184 54,184" fill="{LEMON}" fill-opacity="0.35"/>', SPACE_DISC))
    # satellite
    s.append(pic(sparkles(8) + f'<g transform="rotate(-30 100 100)">'
                 f'<rect x="18" y="84" width="52" height="32" fill="{SKY}"/><rect x="130" y="84" width="52" height="32" fill="{SKY}"/>'
                 f'<g stroke="{NAVY}" stroke-width="3"><line x1="44" y1="84" x2="44" y2="116"/><line x1="156" y1="84" x2="156" y2="116"/></g>'
                 f'<rect x="70" y="96" width="60" height="8" fill="{SLATE}"/>'
                 f'<rect x="80" y="74" width="40" height="52" rx="6" fill="{GOLD}"/>'
                 f'<circle cx="100" cy="62" r="12" fill="{MIST}"/></g>', SPACE_DISC))
    # astronaut
    s.append(pic(sparkles(9) + f'<rect x="54" y="132" width="92" height="60" rx="24" fill="{WHITE}"/>'
                 f'<circle cx="100" cy="92" r="58" fill="{WHITE}"/>'
                 f'<rect x="58" y="62" width="84" height="64" rx="30" fill="{BLUE}"/>'
                 f'<path d="M72,80 Q84,70 98,72" fill="none" stroke="{SKY}" stroke-width="7" stroke-linecap="round"/>'
                 f'<rect x="84" y="150" width="32" height="18" rx="4" fill="{CORAL}"/>', SPACE_DISC))
    # alien
    s.append(pic(sparkles(10) + f'<line x1="76" y1="50" x2="62" y2="22" stroke="{GREEN}" stroke-width="6"/>'
                 f'<line x1="124" y1="50" x2="138" y2="22" stroke="{GREEN}" stroke-width="6"/>'
                 f'<circle cx="62" cy="22" r="9" fill="{LEMON}"/><circle cx="138" cy="22" r="9" fill="{LEMON}"/>'
                 f'<path d="M100,40 Q160,40 150,110 Q140,166 100,172 Q60,166 50,110 Q40,40 100,40 Z" fill="{GREEN}"/>'
                 f'<ellipse cx="76" cy="104" rx="18" ry="12" fill="{INK}" transform="rotate(25 76 104)"/>'
                 f'<ellipse cx="124" cy="104" rx="18" ry="12" fill="{INK}" transform="rotate(-25 124 104)"/>'
                 + smile(140, 12), SPACE_DISC))
    # spiral galaxy
    arms = "".join(f'<path d="M100,100 Q{100 + 60 * math.cos(math.radians(a)):.1f},{100 + 60 * math.sin(math.radians(a)):.1f} '
                   f'{100 + 76 * math.cos(math.radians(a + 80)):.1f},{100 + 76 * math.sin(math.radians(a + 80)):.1f}" '
                   f'fill="none" stroke="{c}" stroke-width="14" stroke-linecap="round"/>'
                   for a, c in ((0, LILAC), (120, PINK), (240, SKY)))
    s.append(pic(sparkles(11) + arms + f'<circle cx="100" cy="100" r="22" fill="{WHITE}"/><circle cx="100" cy="100" r="12" fill="{LEMON}"/>',
                 SPACE_DISC))
    # telescope
    s.append(pic(sparkles(12) + f'<g transform="rotate(-30 100 100)"><rect x="40" y="80" width="110" height="34" rx="6" fill="{PURPLE}"/>'
                 f'<rect x="150" y="74" width="20" height="46" rx="4" fill="{GOLD}"/><rect x="26" y="86" width="16" height="22" rx="3" fill="{SLATE}"/></g>'
                 f'<g stroke="{TAN}" stroke-width="7" stroke-linecap="round"><line x1="100" y1="112" x2="70" y2="178"/>'
                 f'<line x1="100" y1="112" x2="130" y2="178"/><line x1="100" y1="112" x2="100" y2="180"/></g>', SPACE_DISC))
    # constellation
    pts = [(44, 140), (72, 96), (110, 110), (140, 62), (164, 90)]
    lines = "".join(f'<line x1="{a[0]}" y1="{a[1]}" x2="{b[0]}" y2="{b[1]}"/>' for a, b in zip(pts, pts[1:]))
    s.append(pic(f'<g stroke="{SKY}" stroke-width="4">{lines}</g>'
                 + "".join(f'<polygon points="{star_points(x, y, 16, 7)}" fill="{LEMON}"/>' for x, y in pts), SPACE_DISC))
    # black hole
    s.append(pic(sparkles(13) + f'<ellipse cx="100" cy="100" rx="86" ry="30" fill="{ORANGE}" transform="rotate(-12 100 100)"/>'
                 f'<ellipse cx="100" cy="100" rx="70" ry="20" fill="{GOLD}" transform="rotate(-12 100 100)"/>'
                 f'<circle cx="100" cy="100" r="40" fill="{INK}"/>'
                 f'<path d="M36,116 Q100,128 164,84" fill="none" stroke="{LEMON}" stroke-width="8" stroke-linecap="round"/>',
                 SPACE_DISC))
    return s


# ---------------------------------------------------------------- sweets

SWEET_DISCS = [MINT, LEMON, LILAC, SKY, PINK, CREAM]


def donut(icing, sprinkle, disc):
    sprinkles = "".join(f'<rect x="{100 + 40 * math.cos(math.radians(k * 36)) - 3:.1f}" y="{100 + 40 * math.sin(math.radians(k * 36)) - 8:.1f}" '
                        f'width="6" height="16" rx="3" fill="{sprinkle if k % 2 else WHITE}" '
                        f'transform="rotate({k * 47} {100 + 40 * math.cos(math.radians(k * 36)):.1f} {100 + 40 * math.sin(math.radians(k * 36)):.1f})"/>'
                        for k in range(10))
    return pic(f'<circle cx="100" cy="104" r="72" fill="{TAN}"/>'
               f'<path d="M100,36 Q160,32 164,96 Q170,128 144,124 Q132,150 108,136 Q84,160 66,134 Q34,140 38,100 Q34,40 100,36 Z" fill="{icing}"/>'
               + sprinkles + f'<circle cx="100" cy="100" r="20" fill="{disc}"/>', disc)


def cupcake(top, cup, disc):
    return pic(f'<path d="M52,110 L148,110 L132,182 L68,182 Z" fill="{cup}"/>'
               f'<g stroke="{WHITE}" stroke-opacity="0.5" stroke-width="5"><line x1="80" y1="114" x2="84" y2="180"/>'
               f'<line x1="100" y1="114" x2="100" y2="180"/><line x1="120" y1="114" x2="116" y2="180"/></g>'
               f'<ellipse cx="100" cy="106" rx="56" ry="22" fill="{top}"/><ellipse cx="100" cy="84" rx="44" ry="22" fill="{top}"/>'
               f'<ellipse cx="100" cy="62" rx="28" ry="16" fill="{top}"/>'
               f'<circle cx="100" cy="40" r="13" fill="{RED}"/><path d="M100,28 Q106,14 116,12" fill="none" stroke="{GREEN}" stroke-width="4"/>'
               f'<path d="M70,86 Q80,80 90,84" fill="none" stroke="{WHITE}" stroke-opacity="0.6" stroke-width="6" stroke-linecap="round"/>', disc)


def candy(color, stripe, disc):
    return pic(f'<polygon points="56,100 16,70 24,100 16,130" fill="{color}"/><polygon points="144,100 184,70 176,100 184,130" fill="{color}"/>'
               f'<ellipse cx="100" cy="100" rx="50" ry="40" fill="{color}"/>'
               f'<path d="M76,66 Q92,100 76,134 M100,60 Q116,100 100,140 M124,66 Q140,100 124,134" fill="none" stroke="{stripe}" stroke-width="8"/>'
               f'<path d="M72,80 Q82,70 94,68" fill="none" stroke="{WHITE}" stroke-opacity="0.6" stroke-width="6" stroke-linecap="round"/>', disc)


def lollipop(c1, c2, disc):
    swirl = "".join(f'<circle cx="100" cy="80" r="{r}" fill="{c1 if i % 2 == 0 else c2}"/>' for i, r in enumerate((60, 48, 36, 24, 12)))
    return pic(f'<rect x="94" y="120" width="12" height="72" rx="6" fill="{WHITE}"/>' + swirl
               + f'<path d="M64,58 Q74,44 90,40" fill="none" stroke="{WHITE}" stroke-opacity="0.6" stroke-width="7" stroke-linecap="round"/>', disc)


def icecream(scoop1, scoop2, disc):
    return pic(f'<polygon points="64,104 136,104 100,192" fill="{TAN}"/>'
               f'<g stroke="{AMBER}" stroke-width="4"><line x1="74" y1="112" x2="114" y2="170"/><line x1="126" y1="112" x2="86" y2="170"/>'
               f'<line x1="96" y1="108" x2="120" y2="142"/><line x1="104" y1="108" x2="80" y2="142"/></g>'
               f'<circle cx="100" cy="96" r="38" fill="{scoop1}"/><circle cx="100" cy="56" r="30" fill="{scoop2}"/>'
               f'<circle cx="100" cy="26" r="10" fill="{RED}"/>'
               f'<path d="M74,92 Q80,80 92,76" fill="none" stroke="{WHITE}" stroke-opacity="0.6" stroke-width="6" stroke-linecap="round"/>', disc)


def popsicle(color, dip, disc):
    return pic(f'<rect x="90" y="140" width="20" height="50" rx="10" fill="{TAN}"/>'
               f'<path d="M60,60 Q60,20 100,20 Q140,20 140,60 L140,150 L60,150 Z" fill="{color}"/>'
               f'<path d="M60,60 Q60,20 100,20 Q140,20 140,60 L140,74 Q120,88 100,74 Q80,60 60,80 Z" fill="{dip}"/>'
               f'<rect x="72" y="86" width="10" height="48" rx="5" fill="{WHITE}" fill-opacity="0.5"/>', disc)


def macaron(color, filling, disc):
    return pic(f'<ellipse cx="100" cy="128" rx="66" ry="30" fill="{color}"/>'
               f'<rect x="38" y="96" width="124" height="22" rx="11" fill="{filling}"/>'
               f'<ellipse cx="100" cy="84" rx="66" ry="34" fill="{color}"/>'
               f'<path d="M60,76 Q74,60 96,58" fill="none" stroke="{WHITE}" stroke-opacity="0.6" stroke-width="7" stroke-linecap="round"/>', disc)


def cake(sponge, cream_, disc):
    return pic(f'<polygon points="30,150 170,150 170,90 30,120" fill="{sponge}"/>'
               f'<polygon points="30,120 170,90 170,104 30,134" fill="{cream_}"/>'
               f'<polygon points="30,120 170,90 130,60 30,112" fill="{cream_}"/>'
               f'<rect x="30" y="150" width="140" height="12" fill="{cream_}"/>'
               f'<circle cx="132" cy="58" r="14" fill="{RED}"/>', disc)


def cookie(disc):
    chips = [(76, 76), (122, 70), (100, 106), (66, 124), (132, 122), (100, 146)]
    return pic(f'<circle cx="100" cy="100" r="70" fill="{TAN}"/><circle cx="100" cy="100" r="58" fill="{GOLD}" fill-opacity="0.4"/>'
               + "".join(f'<ellipse cx="{x}" cy="{y}" rx="9" ry="7" fill="{CHOC}"/>' for x, y in chips), disc)


def gumdrop(color, disc):
    return pic(f'<path d="M40,160 Q36,40 100,36 Q164,40 160,160 Z" fill="{color}"/>'
               + "".join(f'<circle cx="{x}" cy="{y}" r="4" fill="{WHITE}" fill-opacity="0.7"/>'
                         for x, y in ((70, 80), (110, 64), (130, 110), (84, 124), (100, 96), (60, 140), (140, 146)))
               + f'<path d="M62,70 Q72,54 90,50" fill="none" stroke="{WHITE}" stroke-opacity="0.6" stroke-width="7" stroke-linecap="round"/>', disc)


def sweets():
    return [
        donut(PINK, TEAL, MINT), donut(CHOC, GOLD, LEMON), donut(MINT, CORAL, LILAC),
        cupcake(PINK, SKY, LEMON), cupcake(CREAM, CORAL, MINT), cupcake(LILAC, TEAL, PINK),
        candy(RED, WHITE, LEMON), candy(TEAL, LEMON, PINK), candy(PURPLE, PINK, MINT),
        lollipop(CORAL, LEMON, SKY), lollipop(TEAL, WHITE, PINK), lollipop(PURPLE, MINT, LEMON),
        icecream(PINK, CREAM, SKY), icecream(CHOC, MINT, LEMON), icecream(LEMON, CORAL, LILAC),
        popsicle(RED, WHITE, MINT), popsicle(ORANGE, CHOC, SKY), popsicle(GREEN, LEMON, PINK),
        macaron(PINK, CREAM, LEMON), macaron(MINT, CHOC, LILAC), macaron(LILAC, LEMON, MINT),
        cake(LEMON, PINK, SKY), cake(CHOC, CREAM, MINT),
        cookie(PINK), gumdrop(ORANGE, MINT), gumdrop(PURPLE, LEMON),
    ]


# ---------------------------------------------------------------- backs

def back(panel_defs, panel_fill, pattern, emblem, frame=GOLD):
    x0, y0, x1, y1 = 26, 26, CARD_W - 26, CARD_H - 26
    body = (f'<rect x="4" y="4" width="{CARD_W - 8}" height="{CARD_H - 8}" rx="20" fill="{WHITE}" stroke="{SLATE}" stroke-width="3"/>'
            f'<rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" rx="10" fill="{panel_fill}"/>'
            + pattern
            + f'<rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" rx="10" fill="none" stroke="{frame}" stroke-width="4"/>'
            + emblem)
    return svg(CARD_W, CARD_H, body, panel_defs)


def grid_points(step_x, step_y, offset_rows=True, margin=20):
    pts = []
    y = 26 + margin
    row = 0
    while y <= CARD_H - 26 - margin + 0.1:
        x = 26 + margin + (step_x / 2 if offset_rows and row % 2 else 0)
        while x <= CARD_W - 26 - margin + 0.1:
            pts.append((x, y))
            x += step_x
        y += step_y
        row += 1
    return pts


def paw(x, y, s, color):
    return (f'<ellipse cx="{x}" cy="{y + 4 * s:.1f}" rx="{7 * s:.1f}" ry="{6 * s:.1f}" fill="{color}"/>'
            + "".join(f'<circle cx="{x + dx * s:.1f}" cy="{y + dy * s:.1f}" r="{2.8 * s:.1f}" fill="{color}"/>'
                      for dx, dy in ((-8, -4), (-3, -9), (3, -9), (8, -4))))


def emblem_disc(fill, ring, inner):
    return f'<circle cx="125" cy="175" r="52" fill="{fill}" stroke="{ring}" stroke-width="6"/>' + inner


def theme_backs():
    out = {}
    paws = "".join(paw(x, y, 1.3, GREEN) for x, y in grid_points(44, 44))
    out["animals"] = back(lin_grad("bk", TEAL, "#1E8577"), "url(#bk)", paws,
                          emblem_disc(TEAL, GOLD, paw(125, 172, 3.4, CREAM)))
    stars = "".join(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{2 + (i % 3)}" fill="{WHITE}" fill-opacity="{0.5 + 0.2 * (i % 3):.1f}"/>'
                    for i, (x, y) in enumerate(grid_points(30, 34)) if (i * 7) % 5 != 0)
    out["space"] = back(lin_grad("bk", PURPLE, NAVY), "url(#bk)", stars,
                        emblem_disc(NAVY, LEMON, f'<circle cx="125" cy="175" r="26" fill="{CORAL}"/>'
                                    f'<ellipse cx="125" cy="178" rx="44" ry="10" fill="none" stroke="{LEMON}" stroke-width="5" '
                                    f'transform="rotate(-18 125 178)"/>'), LEMON)
    dots = "".join(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="7" fill="{WHITE}" fill-opacity="0.55"/>' for x, y in grid_points(36, 32))
    out["sweets"] = back(lin_grad("bk", PINK, CORAL), "url(#bk)", dots,
                         emblem_disc(CORAL, WHITE, ''.join(f'<circle cx="125" cy="175" r="{r}" fill="{c}"/>'
                                                           for r, c in ((32, WHITE), (24, PINK), (16, WHITE), (8, PINK)))), WHITE)
    return out


def lone_backs():
    out = {}
    x0, y0, x1, y1 = 26, 26, CARD_W - 26, CARD_H - 26
    stripes = "".join(f'<rect x="{x0}" y="{y}" width="{x1 - x0}" height="14" fill="{GOLD}" fill-opacity="0.8"/>'
                      for y in range(y0 + 10, y1 - 10, 36))
    out["stripes"] = back(lin_grad("bk", RED, "#9E1B2D"), "url(#bk)", stripes,
                          emblem_disc(RED, GOLD, f'<polygon points="{star_points(125, 175, 34, 15)}" fill="{GOLD}"/>'))
    cell = 33
    checks = "".join(f'<rect x="{x0 + 2 + c * cell}" y="{y0 + 2 + r * cell}" width="{cell}" height="{cell}" fill="{GREEN}"/>'
                     for r in range(9) for c in range(6) if (r + c) % 2 == 0)
    out["checks"] = back("", "#3F8F43", checks,
                         emblem_disc("#3F8F43", CREAM, f'<path d="M125,140 L155,175 L125,210 L95,175 Z" fill="{CREAM}"/>'), CREAM)
    hearts = "".join(f'<path d="M{x:.1f},{y + 8:.1f} C{x - 12:.1f},{y - 2:.1f} {x - 8:.1f},{y - 12:.1f} {x:.1f},{y - 5:.1f} '
                     f'C{x + 8:.1f},{y - 12:.1f} {x + 12:.1f},{y - 2:.1f} {x:.1f},{y + 8:.1f} Z" fill="{PINK}"/>'
                     for x, y in grid_points(40, 40))
    out["hearts"] = back(lin_grad("bk", PURPLE, "#553C80"), "url(#bk)", hearts,
                         emblem_disc(PURPLE, PINK, f'<path d="M125,200 C100,184 96,164 110,156 C118,152 124,156 125,162 '
                                                   f'C126,156 132,152 140,156 C154,164 150,184 125,200 Z" fill="{PINK}"/>'), PINK)
    return out


THEMES = {"animals": animals, "space": space, "sweets": sweets}


def write_themes(art):
    backs = theme_backs()
    for theme, draw in THEMES.items():
        folder = os.path.join(art, "themes", theme)
        os.makedirs(folder, exist_ok=True)
        pictures = draw()
        assert len(pictures) == 26, (theme, len(pictures))
        for i, text in enumerate(pictures):
            with open(os.path.join(folder, f"{i:02d}.svg"), "w", encoding="utf-8") as f:
                f.write(text)
        with open(os.path.join(folder, "back.svg"), "w", encoding="utf-8") as f:
            f.write(backs[theme])
    folder = os.path.join(art, "backs")
    os.makedirs(folder, exist_ok=True)
    for name, text in lone_backs().items():
        with open(os.path.join(folder, f"{name}.svg"), "w", encoding="utf-8") as f:
            f.write(text)
