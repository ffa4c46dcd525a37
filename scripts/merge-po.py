#!/usr/bin/env python3
"""merge-po.py OURS THEIRS OUT: one catalogue with every entry of OURS, then the entries of
THEIRS that OURS lacks (by msgctxt and msgid), in their order. For merging branches that both
added texts: conflict markers in a catalogue are never right, both sides' texts are."""
import re
import sys


def blocks(text):
    """(header, [(key, block)]) with entries split at blank lines."""
    parts = [p for p in re.split(r"\n\s*\n", text.strip("\n")) if p.strip()]
    out = []
    for p in parts:
        lines = [l for l in p.splitlines() if not l.startswith("#")]
        key, keep = [], False
        for l in lines:
            if l.startswith(("msgctxt", "msgid ")):
                keep = True
            elif l.startswith(("msgid_plural", "msgstr")):
                keep = False
            if keep:
                key.append(l)
        out.append(("\n".join(key), p))
    return out


def main():
    ours, theirs, target = sys.argv[1:4]
    a = blocks(open(ours, encoding="utf-8").read())
    b = blocks(open(theirs, encoding="utf-8").read())
    seen = {k for k, _ in a}
    merged = [p for _, p in a] + [p for k, p in b if k not in seen and not seen.add(k)]
    open(target, "w", encoding="utf-8").write("\n\n".join(merged) + "\n")


if __name__ == "__main__":
    main()
