#!/usr/bin/python3
# fonts.py OUT_DIR SOURCE_ROOT: the browser build's faces (Debian's fonttools; run by the page's
# link, cmake/WebPage.cmake).
#   OUT_DIR/first/: packed into the first download: the two main faces cut down to the characters
#     the game's own texts and translations use (and the Latin letters names are written in), and
#     coverage.txt, the characters each face fetched on need holds, so the game never sends for a
#     face that lacks the character anyway (emoji are in none of the CJK face's).
#   OUT_DIR/lazy/: the faces the page fetches on first need (scripts/build-web.sh serves them in
#     fonts/): the whole main faces, the faces for other scripts and the CJK fallback.
# The page paths (/fonts/NAME) are the ones platform/CMakeLists.txt gives the game.
import logging
import os
import re
import shutil
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

DEJAVU = '/usr/share/fonts/truetype/dejavu'
NOTO = '/usr/share/fonts/truetype/noto'
# (file packed in the first download, the whole face, the whole face's name in fonts/)
MAIN = [('DejaVuSans.ttf', f'{DEJAVU}/DejaVuSans.ttf', 'DejaVuSansFull.ttf'),
        ('DejaVuSans-Bold.ttf', f'{DEJAVU}/DejaVuSans-Bold.ttf', 'DejaVuSansFull-Bold.ttf')]
LAZY = [f'{NOTO}/NotoSans{script}-{weight}.ttf'
        for script in ('Arabic', 'Hebrew', 'Devanagari', 'Thai') for weight in ('Regular', 'Bold')]
LAZY.append('/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf')

# Always in the first faces: printable ASCII, Latin-1 and Latin Extended-A (the letters of most
# names typed in Latin script), general punctuation, the euro sign and the replacement character.
ALWAYS = [(0x20, 0x7E), (0xA0, 0x17F), (0x2010, 0x2027), (0x2030, 0x205E), (0x20AC, 0x20AC), (0xFFFD, 0xFFFD)]
# Where the game's texts are: the translations, and the code that writes English texts.
TEXT_FOLDERS = ['assets/locale', 'app', 'ui', 'cardgame', 'services', 'player', 'runtime', 'core', 'backend']
# Scripts drawn from faces of their own, never from the main face.
OWN_FACES = [(0x0590, 0x05FF), (0x0600, 0x06FF), (0x0750, 0x077F), (0x08A0, 0x08FF), (0x0900, 0x097F),
             (0x0E00, 0x0E7F), (0xFB1D, 0xFDFF), (0xFE70, 0xFEFF)]
ESCAPE = re.compile(r'\\u([0-9a-fA-F]{4})|\\U([0-9a-fA-F]{8})')


def text_characters(root):
    chars = set()
    for folder in TEXT_FOLDERS:
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for name in files:
                if not name.endswith(('.po', '.cpp', '.h')):
                    continue
                with open(os.path.join(dirpath, name), encoding='utf-8', errors='ignore') as f:
                    text = f.read()
                chars.update(ord(c) for c in text if ord(c) > 0x7E)
                for m in ESCAPE.finditer(text):
                    chars.add(int(m.group(1) or m.group(2), 16))
    for first, last in ALWAYS:
        chars.update(range(first, last + 1))
    return {c for c in chars if not any(a <= c <= b for a, b in OWN_FACES)}


def ranges(codepoints):
    out = []
    for cp in sorted(codepoints):
        if out and cp == out[-1][1] + 1:
            out[-1][1] = cp
        else:
            out.append([cp, cp])
    return ' '.join(f'{a:04X}-{b:04X}' for a, b in out)


def main():
    out, root = sys.argv[1], sys.argv[2]
    logging.getLogger('fontTools').setLevel(logging.ERROR)  # (tables it drops, e.g. FFTM's stamp)
    first, lazy = os.path.join(out, 'first'), os.path.join(out, 'lazy')
    for d in (first, lazy):
        os.makedirs(d, exist_ok=True)
    wanted = text_characters(root)
    coverage = []
    for packed, whole, name in MAIN:
        have = set(TTFont(whole, lazy=True).getBestCmap())
        options = subset.Options()
        options.layout_features = ['*']  # the same shaping and kerning as the whole face
        options.legacy_kern = True       # (SDL_ttf's own path reads the old kern table)
        options.name_IDs = ['*']
        options.notdef_outline = True
        font = TTFont(whole)
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=sorted(wanted & have))
        subsetter.subset(font)
        font.save(os.path.join(first, packed))
        shutil.copyfile(whole, os.path.join(lazy, name))
        coverage.append(f'/fonts/{name} {ranges(have)}')
    for path in LAZY:
        name = os.path.basename(path)
        shutil.copyfile(path, os.path.join(lazy, name))
        coverage.append(f'/fonts/{name} {ranges(TTFont(path, lazy=True).getBestCmap())}')
    with open(os.path.join(first, 'coverage.txt'), 'w', encoding='ascii') as f:
        f.write('\n'.join(coverage) + '\n')


if __name__ == '__main__':
    main()
