#!/usr/bin/env bash
# check_texts_test.sh SCRIPT: runs the texts check over small fixture trees and fails when it
# misses a text shown without the catalogue or an entry a catalogue lacks, or flags a clean tree.
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

put() { mkdir -p "$(dirname "$work/$1/$2")"; printf '%s\n' "$3" > "$work/$1/$2"; }
expect() {
  local out code
  out=$(python3 "$script" "$work/$1" 2>&1)
  code=$?
  if [ "$code" != "$2" ]; then
    echo "FAIL $1: exit $code, wanted $2"; echo "$out"; failures=$((failures + 1)); return
  fi
  if [ $# -ge 3 ] && ! grep -qF -- "$3" <<<"$out"; then
    echo "FAIL $1: no line with '$3'"; echo "$out"; failures=$((failures + 1))
  fi
}
po() {  # po TREE LANG ENTRIES...: a catalogue with two plural forms
  local body='msgid ""
msgstr ""
"Plural-Forms: nplurals=2; plural=(n != 1);\n"
'
  shift 2
  printf '%s\n%s\n' "$body" "$*"
}

for tree in clean bare missing untranslated fuzzy plural stray; do
  put $tree ui/Panel.cpp '// label(x, "In a comment") is not code
void build() {
  label(title, rt::tr("Paused"), 24, white);
  textButton(card, "ResumeButton", pos, size, rt::tr("Resume"), teal);
  status->setText(rt::trn("{n} pair left", "{n} pairs left", n));
  static const char* captions[] = {rt::trMark("Easy")};
  setText(std::to_string(score));
  rt::Log::info("Logged, not shown");
}'
done
full='msgid "Paused"
msgstr "Pause"
msgid "Resume"
msgstr "Weiter"
msgid "Easy"
msgstr "Leicht"
msgid "{n} pair left"
msgid_plural "{n} pairs left"
msgstr[0] "Noch {n} Paar"
msgstr[1] "Noch {n} Paare"'
for tree in clean bare missing untranslated fuzzy plural stray; do mkdir -p "$work/$tree/assets/locale"; done
po clean de "$full" > "$work/clean/assets/locale/de.po"
expect clean 0

po bare de "$full" > "$work/bare/assets/locale/de.po"
printf '%s\n' 'void f() { DialogBox::Show("Alert", rt::tr("Paused"), "OK"); }' >> "$work/bare/ui/Panel.cpp"
expect bare 1 'shown without rt::tr: "Alert"'

for tree in constant dialog; do cp -r "$work/clean" "$work/$tree"; done
printf '%s\n' 'void g() { DialogBox::ShowToastMessage(Replays::NO_REPLAY_TEXT, 2.0f); }' >> "$work/constant/ui/Panel.cpp"
expect constant 1 'shown without rt::tr: Replays::NO_REPLAY_TEXT'
printf '%s\n' 'void h() { DialogRequest request{"Quit Game", rt::tr("Sure?")}; }' >> "$work/dialog/ui/Panel.cpp"
expect dialog 1 "a dialog's texts without rt::tr"

po missing de "${full/msgid \"Easy\"
msgstr \"Leicht\"/}" > "$work/missing/assets/locale/de.po"
expect missing 1 'de.po: no entry for "Easy"'

po untranslated de "${full/\"Weiter\"/\"\"}" > "$work/untranslated/assets/locale/de.po"
expect untranslated 1 'de.po: "Resume" is not translated'

po fuzzy de "${full/msgid \"Paused\"/#, fuzzy
msgid \"Paused\"}" > "$work/fuzzy/assets/locale/de.po"
expect fuzzy 1 'de.po: "Paused" is not translated'

po plural de "${full%$'\n'*}" > "$work/plural/assets/locale/de.po"  # the last form left out
expect plural 1 'needs 2 plural forms, has 1'

stray='Weiter {name}'
po stray de "${full/Weiter/$stray}" > "$work/stray/assets/locale/de.po"
expect stray 1 'placeholders the English lacks'

[ "$failures" = 0 ] && echo "check-texts catches every fault" || exit 1
