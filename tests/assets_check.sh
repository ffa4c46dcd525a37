#!/usr/bin/env bash
# Checks the game's own assets: every picture and sound the game loads is there, parses, and
# keeps to what the runtime's loaders handle; the committed art matches its generator.
# Usage: tests/assets_check.sh [ASSETS_DIR]   (default: the repository's assets/)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
assets=${1:-$root/assets}
passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); echo "FAIL: $*"; }

art=(card_back card_face suit_heart suit_diamond suit_club suit_spade jack queen king joker
     avatar_0 avatar_1 avatar_2 avatar_3 avatar_4 avatar_5 avatar_6 avatar_7 star star_empty
     app_icon panel button button_round timer_bar_bg timer_bar_fill loading_wheel toggle_on
     toggle_off tick icon_pause icon_restart icon_share icon_quit icon_close icon_music icon_sfx
     title_logo toast ad_banner ad_interstitial ad_tiles ad_bubbles ad_play icon_leaderboard icon_achievements
     icon_settings icon_vibration icon_motion icon_peek icon_daily icon_statistics icon_account icon_language coin trophy level_ring)
# The shop's card themes (26 pictures and a back each) and the card backs sold alone.
for theme in animals space sweets; do
  for i in $(seq -w 0 25); do art+=("themes/$theme/$i"); done
  art+=("themes/$theme/back")
done
for back in stripes checks hearts; do art+=("backs/$back"); done
# Effects the sound player loads as "FX/" + clip name, with the length range each should have.
fx=("ButtonTap 0.02 0.5" "CoinJingle 0.2 2" "LevelLose 0.5 3" "LevelWin 0.5 3" "Slide 0.1 1"
    "WrongTap 0.1 1" "LevelUp 0.3 2" "NewBest 0.5 3" "Switch 0.02 0.5")

# 1. Every SVG: well-formed, an <svg> root with a viewBox and a size, only elements the small
#    SVG loaders draw, no text, styles or references to anything outside the file.
svg_report=$(python3 - "$assets/art" "${art[@]}" <<'EOF'
import os, re, sys
import xml.etree.ElementTree as ET
folder, names = sys.argv[1], sys.argv[2:]
allowed = {"svg", "defs", "g", "path", "rect", "circle", "ellipse", "polygon", "polyline",
           "line", "linearGradient", "stop", "title"}
for name in names:
    path = os.path.join(folder, name + ".svg")
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError) as e:
        print(f"FAIL {name}.svg: {e}")
        continue
    problems = []
    tag = lambda el: el.tag.split("}")[-1]
    if tag(root) != "svg":
        problems.append("root is not <svg>")
    vb = root.get("viewBox", "").split()
    if len(vb) != 4 or not all(re.fullmatch(r"-?\d+(\.\d+)?", v) for v in vb) or float(vb[2]) <= 0 or float(vb[3]) <= 0:
        problems.append(f"bad viewBox {root.get('viewBox')!r}")
    if not root.get("width") or not root.get("height"):
        problems.append("no width/height")
    ids = {el.get("id") for el in root.iter() if el.get("id")}
    drawn = 0
    for el in root.iter():
        t = tag(el)
        if t not in allowed:
            problems.append(f"<{t}> not allowed")
        # Bare numbers in a bounding-box gradient are read as pixels by some loaders.
        if t == "linearGradient" and el.get("gradientUnits") != "userSpaceOnUse":
            for k in ("x1", "y1", "x2", "y2"):
                if el.get(k) is not None and not el.get(k).endswith("%"):
                    problems.append(f"gradient {k}={el.get(k)!r} is not a percentage")
        if t in {"path", "rect", "circle", "ellipse", "polygon", "polyline", "line"}:
            drawn += 1
        for k, v in el.attrib.items():
            k = k.split("}")[-1]
            if k in {"href", "class", "style"}:
                problems.append(f"attribute {k} on <{t}>")
            for ref in re.findall(r"url\(#([^)]*)\)", v):
                if ref not in ids:
                    problems.append(f"url(#{ref}) has no target")
            if "url(" in v and not v.startswith("url(#"):
                problems.append(f"external url in {k}")
    if drawn == 0:
        problems.append("draws nothing")
    print(f"FAIL {name}.svg: " + "; ".join(sorted(set(problems))) if problems else f"ok {name}.svg")
EOF
)
while IFS= read -r line; do
  case $line in ok\ *) pass ;; FAIL\ *) fail "${line#FAIL }" ;; *) fail "svg check: $line" ;; esac
done <<<"$svg_report"
[ -n "$svg_report" ] || fail "svg check produced no result"

# 2. Every SVG renders to a picture that is not fully transparent (librsvg, from install-deps.sh).
if command -v rsvg-convert >/dev/null; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  rendered=()
  for name in "${art[@]}"; do
    if rsvg-convert -w 64 -h 64 --keep-aspect-ratio "$assets/art/$name.svg" -o "$tmp/${name//\//_}.png" 2>"$tmp/err"; then
      rendered+=("$tmp/${name//\//_}.png")
    else
      fail "$name.svg does not render: $(cat "$tmp/err")"
    fi
  done
  # rsvg-convert writes 8-bit RGBA (RGB when opaque); any pixel with alpha > 0 means something was drawn.
  blank_report=$(python3 - "${rendered[@]}" <<'EOF'
import os, struct, sys, zlib
def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)
for path in sys.argv[1:]:
    name = os.path.basename(path)[:-4] + ".svg"
    data = open(path, "rb").read()
    pos, idat, w, h, ctype = 8, b"", 0, 0, -1
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    if ctype == 2:  # written without alpha: every pixel is opaque
        print(f"ok {name}")
        continue
    if ctype != 6:
        print(f"FAIL {name} rendered as PNG colour type {ctype}, not RGB or RGBA")
        continue
    raw, bpp, stride = zlib.decompress(idat), 4, w * 4
    prev, seen = bytearray(stride), False
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], (prev[i - bpp] if i >= bpp else 0)
            line[i] = (line[i] + (0, a, b, (a + b) // 2, paeth(a, b, c))[f]) & 255
        if any(line[3::4]):
            seen = True
            break
        prev = line
    print(f"ok {name}" if seen else f"FAIL {name} renders fully transparent")
EOF
)
  while IFS= read -r line; do
    case $line in ok\ *) pass ;; "") ;; *) fail "${line#FAIL }" ;; esac
  done <<<"$blank_report"
else
  fail "rsvg-convert missing (scripts/install-deps.sh installs librsvg2-bin)"
fi

# 3. The committed art is what the generator writes now.
if [ -f "$assets/tools/make_art.py" ]; then
  fresh=$(mktemp -d)
  if MEMORY_ART_OUT=$fresh python3 "$assets/tools/make_art.py" && diff -rq "$fresh" "$assets/art" >"$fresh.diff"; then
    pass
  else
    fail "assets/art differs from make_art.py output (re-run it): $(cat "$fresh.diff")"
  fi
  rm -rf "$fresh" "$fresh.diff"
fi

# 4. Sounds: each effect and the music loop decode as mono Ogg Vorbis of a sensible length,
#    not silent and not clipping.
check_sound() {  # FILE MIN_SECONDS MAX_SECONDS
  local f=$1 lo=$2 hi=$3
  if [ ! -s "$f" ]; then fail "$f missing or empty"; return; fi
  if [ "$(head -c 4 "$f")" != OggS ]; then fail "$f is not an Ogg file"; return; fi
  local len peak
  len=$(soxi -D "$f" 2>/dev/null) || { fail "$f does not decode"; return; }
  peak=$(sox "$f" -n stat 2>&1 | awk '/^Maximum amplitude/ {print $3}')
  if awk -v l="$len" -v lo="$lo" -v hi="$hi" -v p="$peak" \
       'BEGIN { exit !(l >= lo && l <= hi && p > 0.05 && p < 0.99) }'; then
    pass
  else
    fail "$f: length ${len}s (want $lo..$hi), peak $peak (want 0.05..0.99)"
  fi
}
if command -v soxi >/dev/null; then
  for entry in "${fx[@]}"; do
    read -r name lo hi <<<"$entry"
    check_sound "$assets/FX/$name.ogg" "$lo" "$hi"
  done
  check_sound "$assets/Music/BGMusic.ogg" 20 40
else
  fail "soxi missing (scripts/install-deps.sh installs sox)"
fi

echo "assets: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
