#!/usr/bin/env python3
"""check-texts.py [ROOT]: fails when a player-visible text bypasses the message catalogue, or a
catalogue lacks a translation.

1. Every string literal handed straight to a call that shows text to the player (SINKS below:
   label texts, button captions, window titles, dialogs, toasts, the loading text) must be
   wrapped in rt::tr / rt::trc / rt::trn, or marked rt::trMark for a table translated later.
2. Every text the code translates (the literals inside those calls) has an entry in each
   catalogue in assets/locale/*.po, translated (not empty, not fuzzy), with as many plural
   forms as the catalogue's Plural-Forms names, and the same {placeholders} as the English.

Comments are skipped; the game's folders are scanned, tests are not. Exit code 0 when clean, 1
with one line per fault otherwise. ROOT defaults to the repository this script lives in.
"""
import os
import re
import sys

FOLDERS = ["app", "ui", "services", "cardgame", "backend", "player", "core"]

# Call name -> indexes of the arguments that are shown to the player.
SINKS = {
    "setText": {0},
    "label": {1},
    "textButton": {4},
    "text": {4},          # the panel layouts' text(parent, name, pos, size, value, ...)
    "windowCard": {3},
    "windowFrame": {3},
    "toggleTile": {3},
    "Show": {0, 1, 2, 3},  # DialogBox::Show(title, body, ok / yes, no)
    "ShowToastMessage": {0},
    "ShowLoadingScreen": {0},
    "setTitle": {0},
    "setBody": {0},
    "setCaption": {0},
    "ShowMessage": {0},
    "notify": {0},
    "alert": {0, 1, 2},
    "setSplashStatus": {0},
}
TRANSLATORS = {"tr": (0,), "trc": (1,), "trn": (0, 1), "trMark": (0,)}
# A text constant (FOO_TEXT) handed straight to a sink, and a dialog's texts given as literals.
CONSTANT_TO_SINK = re.compile(r"\b(" + "|".join(SINKS) + r")\s*\(\s*((?:\w+::)*[A-Z][A-Z0-9_]*_TEXT)\s*[,)]")
DIALOG_LITERAL = re.compile(r'\bDialogRequest\s+\w+\s*\{\s*"')

STRING = re.compile(r'"(?:[^"\\\n]|\\.)*"')


def strip_comments(src):
    """Blanks out comments (keeping offsets and line numbers) but not string contents."""
    out, i, n = [], 0, len(src)
    while i < n:
        c = src[i]
        if c == '"' or c == "'":
            j = i + 1
            while j < n and src[j] != c and src[j] != "\n":
                j += 2 if src[j] == "\\" else 1
            out.append(src[i:j + 1])
            i = j + 1
        elif src.startswith("//", i):
            j = src.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif src.startswith("/*", i):
            j = src.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", src[i:j]))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def unescape(body):
    return bytes(body, "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")


def literal_runs(code):
    """Yields (start, end, text) for each run of adjacent string literals ("a" "b" joins)."""
    matches = list(STRING.finditer(code))
    k = 0
    while k < len(matches):
        start, end, text = matches[k].start(), matches[k].end(), unescape(matches[k].group()[1:-1])
        while k + 1 < len(matches) and code[end:matches[k + 1].start()].strip() == "":
            k += 1
            end = matches[k].end()
            text += unescape(matches[k].group()[1:-1])
        # A raw string or a character literal is not ours to read.
        if start == 0 or code[start - 1] not in "R'":
            yield start, end, text
        k += 1


def enclosing_call(code, pos):
    """(function name, argument index) of the innermost call around pos, or (None, -1)."""
    depth, index, i = 0, 0, pos - 1
    while i >= 0:
        c = code[i]
        if c in ")]}":
            depth += 1
        elif c in "([{":
            if depth == 0:
                if c != "(":
                    return None, -1  # an initializer list or a subscript, not a call
                m = re.search(r"([A-Za-z_]\w*)\s*(?:<[^<>()]*>)?\s*$", code[:i])
                return (m.group(1) if m else None), index
            depth -= 1
        elif c == "," and depth == 0:
            index += 1
        elif c == ";" and depth == 0:
            return None, -1
        i -= 1
    return None, -1


def sources(root):
    for folder in FOLDERS:
        for base, _, files in os.walk(os.path.join(root, folder)):
            for f in sorted(files):
                if f.endswith((".cpp", ".h")):
                    yield os.path.join(base, f)


def placeholders(text):
    return sorted(set(re.findall(r"\{(\w+)\}", text)))


def read_po(path):
    """(plural count, {(context, msgid): (msgid_plural, [forms], fuzzy)}), or raises ValueError."""
    entries, current, key, fuzzy, count = {}, None, None, False, 2

    def finish():
        if current is not None and current["id"] is not None:
            entries[(current["ctx"], current["id"])] = (current["plural"], current["forms"], current["fuzzy"])

    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for number, line in enumerate(lines, 1):
        line = line.strip()
        if not line:
            continue
        if line.startswith("#"):
            fuzzy = fuzzy or (line.startswith("#,") and "fuzzy" in line)
            continue
        m = re.match(r'^(msgctxt|msgid_plural|msgid|msgstr(?:\[(\d+)\])?)\s+(".*")$', line)
        if m:
            word = m.group(1)
            value = unescape(m.group(3)[1:-1])
            if word == "msgctxt" or (word == "msgid" and (current is None or current["id"] is not None)):
                finish()
                current = {"ctx": "", "id": None, "plural": None, "forms": [], "fuzzy": fuzzy}
                fuzzy = False
            if word == "msgctxt":
                current["ctx"] = value
                key = ("ctx", None)
            elif word == "msgid":
                current["id"] = value
                key = ("id", None)
            elif word == "msgid_plural":
                current["plural"] = value
                key = ("plural", None)
            else:
                current["forms"].append(value)
                key = ("forms", len(current["forms"]) - 1)
        elif line.startswith('"') and current is not None and key is not None:
            value = unescape(line[1:-1])
            if key[0] == "forms":
                current["forms"][key[1]] += value
            else:
                current[key[0]] += value
        else:
            raise ValueError(f"{path}:{number}: not PO syntax")
    finish()
    header = entries.get(("", ""))
    if header:
        m = re.search(r"nplurals\s*=\s*(\d+)", header[1][0] if header[1] else "")
        if m:
            count = int(m.group(1))
    entries.pop(("", ""), None)
    return count, entries


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    faults = []
    wanted = {}  # (context, msgid) -> (msgid_plural or None, where)
    for path in sources(root):
        rel = os.path.relpath(path, root)
        with open(path, encoding="utf-8") as f:
            code = strip_comments(f.read())
        for start, _, text in literal_runs(code):
            name, index = enclosing_call(code, start)
            line = code.count("\n", 0, start) + 1
            where = f"{rel}:{line}"
            if name in TRANSLATORS:
                if index not in TRANSLATORS[name]:
                    continue
                if name == "trc":
                    ctx_match = re.search(r'trc\s*\(\s*"((?:[^"\\]|\\.)*)"\s*,\s*$', code[:start])
                    wanted[(unescape(ctx_match.group(1)) if ctx_match else "", text)] = (None, where)
                elif name == "trn":
                    if index == 0:
                        plural = next(literal_runs(code[code.find(",", start):]), (0, 0, ""))[2]
                        wanted[("", text)] = (plural, where)
                else:
                    wanted.setdefault(("", text), (None, where))
            elif name in SINKS and index in SINKS[name] and re.search(r"[^\W\d_]", text):
                faults.append(f"{where}: shown without rt::tr: \"{text}\"")
        for m in CONSTANT_TO_SINK.finditer(code):
            faults.append(f"{rel}:{code.count(chr(10), 0, m.start()) + 1}: shown without rt::tr: {m.group(2)}")
        for m in DIALOG_LITERAL.finditer(code):
            faults.append(f"{rel}:{code.count(chr(10), 0, m.start()) + 1}: a dialog's texts without rt::tr")

    locale = os.path.join(root, "assets", "locale")
    catalogues = sorted(f for f in os.listdir(locale) if f.endswith(".po")) if os.path.isdir(locale) else []
    if not catalogues:
        faults.append("assets/locale: no catalogues")
    for name in catalogues:
        try:
            count, entries = read_po(os.path.join(locale, name))
        except ValueError as e:
            faults.append(str(e))
            continue
        for (ctx, msgid), (plural, where) in sorted(wanted.items(), key=lambda kv: kv[1][1]):
            shown = (ctx + "|" if ctx else "") + msgid
            entry = entries.get((ctx, msgid))
            if entry is None:
                faults.append(f"{name}: no entry for \"{shown}\" ({where})")
                continue
            got_plural, forms, fuzzy = entry
            if fuzzy or not forms or any(not f for f in forms):
                faults.append(f"{name}: \"{shown}\" is not translated")
            elif plural is not None and len(forms) != count:
                faults.append(f"{name}: \"{shown}\" needs {count} plural forms, has {len(forms)}")
            elif any(not set(placeholders(f)) <= set(placeholders(msgid + (plural or ""))) for f in forms):
                faults.append(f"{name}: \"{shown}\" has placeholders the English lacks")
    for fault in faults:
        print(fault)
    print(f"check-texts: {len(wanted)} texts, {len(catalogues)} catalogues, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
