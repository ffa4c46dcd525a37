#!/usr/bin/env bash
# Synthesises the sound effects (assets/FX/) and the music loop (assets/Music/) with sox.
# Run: bash assets/tools/make_sounds.sh. Needs sox with Ogg Vorbis support (Debian's `sox`).
# The outputs are committed; re-run after changing anything here and commit both.
#
# Everything is mono 22050 Hz. Effects peak near -6 dBFS and fade in and out, so none clicks;
# the loop is exactly LOOP_SECONDS long and wraps its own tail into its start, so it repeats
# without a seam.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fx=$root/FX
music=$root/Music
mkdir -p "$fx" "$music"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

RATE=22050
S=(-r "$RATE" -c 1 -b 16)

# Note frequencies (Hz).
declare -A N=(
  [F2]=87.31 [G2]=98.00 [A2]=110.00 [C3]=130.81 [D3]=146.83 [E3]=164.81 [F3]=174.61
  [G3]=196.00 [A3]=220.00 [B3]=246.94 [C4]=261.63 [D4]=293.66 [E4]=329.63 [F4]=349.23
  [G4]=392.00 [A4]=440.00 [B4]=493.88 [C5]=523.25 [D5]=587.33 [E5]=659.26 [G5]=783.99
  [A5]=880.00 [B5]=987.77 [C6]=1046.50 [E6]=1318.51 [G6]=1567.98 [B6]=1975.53
)

# note OUT LENGTH WAVE FREQ [extra effects...]: one enveloped note.
note() {
  local out=$1 len=$2 wave=$3 freq=$4
  shift 4
  sox -n "${S[@]}" "$out" synth "$len" "$wave" "$freq" fade q 0.005 "$len" "$(echo "$len * 0.8" | bc -l)" "$@"
}

# finish IN OUT PEAK_DB: normalise the peak and encode.
finish() {
  sox "$1" -r "$RATE" -c 1 "$2" norm "$3"
}

# ButtonTap: a soft, short wooden click (falling sine plus a touch of pluck).
sox -n "${S[@]}" "$work/tap_a.wav" synth 0.07 sine 1500-600 fade q 0.002 0.07 0.06
sox -n "${S[@]}" "$work/tap_b.wav" synth 0.07 pluck 880 fade q 0.002 0.07 0.06
sox -m "$work/tap_a.wav" "$work/tap_b.wav" "$work/tap.wav" sinc -3500
finish "$work/tap.wav" "$fx/ButtonTap.ogg" -8

# Switch: a crisp two-step click, a higher tick and its lower catch, shorter than a tap.
sox -n "${S[@]}" "$work/switch_a.wav" synth 0.025 sine 2400-1800 fade q 0.001 0.025 0.02
sox -n "${S[@]}" "$work/switch_gap.wav" trim 0 0.02
sox -n "${S[@]}" "$work/switch_b.wav" synth 0.04 sine 1300-900 fade q 0.001 0.04 0.035
sox "$work/switch_a.wav" "$work/switch_gap.wav" "$work/switch_b.wav" "$work/switch.wav" sinc -5000
finish "$work/switch.wav" "$fx/Switch.ogg" -9

# CoinJingle: a quick bright major arpeggio, the last note ringing.
parts=()
for n in B5 E6 G6; do
  note "$work/coin_$n.wav" 0.07 pluck "${N[$n]}"
  parts+=("$work/coin_$n.wav")
done
note "$work/coin_end.wav" 0.4 pluck "${N[B6]}"
sox "${parts[@]}" "$work/coin_end.wav" "$work/coin.wav" lowpass 6000
finish "$work/coin.wav" "$fx/CoinJingle.ogg" -6

# LevelWin: a rising major arpeggio, triangle tones, the top note held.
parts=()
for n in C5 E5 G5; do
  note "$work/win_$n.wav" 0.14 triangle "${N[$n]}"
  parts+=("$work/win_$n.wav")
done
note "$work/win_top.wav" 0.7 triangle "${N[C6]}" tremolo 6 20
sox "${parts[@]}" "$work/win_top.wav" "$work/win.wav" lowpass 5000 reverb 30
finish "$work/win.wav" "$fx/LevelWin.ogg" -6

# LevelLose: a slow descending minor phrase ending low.
parts=()
for n in E4 C4 A3; do
  note "$work/lose_$n.wav" 0.26 triangle "${N[$n]}"
  parts+=("$work/lose_$n.wav")
done
note "$work/lose_end.wav" 0.8 triangle "${N[E3]}" tremolo 4 25
sox "${parts[@]}" "$work/lose_end.wav" "$work/lose.wav" lowpass 3000 reverb 30
finish "$work/lose.wav" "$fx/LevelLose.ogg" -6

# Slide: a soft whoosh, band-limited pink noise swelling and fading.
sox -n "${S[@]}" "$work/slide.wav" synth 0.35 pinknoise fade h 0.14 0.35 0.2 sinc 300-2200
finish "$work/slide.wav" "$fx/Slide.ogg" -9

# WrongTap: a low, muffled double buzz.
note "$work/wrong_a.wav" 0.11 square "${N[G3]}" gain -6 sinc -900
sox -n "${S[@]}" "$work/gap.wav" trim 0 0.03
note "$work/wrong_b.wav" 0.16 square "${N[E3]}" gain -6 sinc -800
sox "$work/wrong_a.wav" "$work/gap.wav" "$work/wrong_b.wav" "$work/wrong.wav"
finish "$work/wrong.wav" "$fx/WrongTap.ogg" -10

# LevelUp: two quick rising fifths and a bright held top, plucked over a soft triangle.
parts=()
for n in G4 D5 G5; do
  note "$work/up_$n.wav" 0.09 pluck "${N[$n]}"
  parts+=("$work/up_$n.wav")
done
note "$work/up_top.wav" 0.5 triangle "${N[B5]}" tremolo 8 15
sox "${parts[@]}" "$work/up_top.wav" "$work/up.wav" lowpass 6000 reverb 20
finish "$work/up.wav" "$fx/LevelUp.ogg" -6

# NewBest: a fanfare: a short major triad twice, then its octave held, with a shimmer.
parts=()
for n in C5 E5 G5 C5 E5 G5; do
  note "$work/best_${#parts[@]}.wav" 0.08 square "${N[$n]}" gain -8 lowpass 3500
  parts+=("$work/best_${#parts[@]}.wav")
done
note "$work/best_top.wav" 0.8 triangle "${N[C6]}" tremolo 10 25
sox "${parts[@]}" "$work/best_top.wav" "$work/best.wav" reverb 40
finish "$work/best.wav" "$fx/NewBest.ogg" -6

# Music: four calm chords of 8 s each (C maj7, A m7, F maj7, G6) as a soft pad, with a slow
# plucked arpeggio on top, two notes a second.
LOOP_SECONDS=32
CHORD=8
TAIL=2
chords=("C3 G3 E4 B4" "A2 E3 C4 G4" "F2 C3 A3 E4" "G2 D3 B3 E4")
arps=("C4 E4 G4 B4 C5 B4 G4 E4" "A3 C4 E4 G4 A4 G4 E4 C4"
      "A3 C4 E4 F4 A4 F4 E4 C4" "G3 B3 D4 E4 G4 E4 D4 B3")
pads=()
arp_parts=()
for i in 0 1 2 3; do
  read -r -a tones <<<"${chords[$i]}"
  synth_args=()
  for t in "${tones[@]}"; do synth_args+=(sine "${N[$t]}"); done
  # Each chord lasts CHORD + TAIL seconds so that neighbours cross-fade.
  sox -r "$RATE" -c ${#tones[@]} -n -b 16 "$work/pad_$i.wav" \
    synth $((CHORD + TAIL)) "${synth_args[@]}" remix - \
    fade h 1.5 $((CHORD + TAIL)) 2 tremolo 0.25 15 pad $((i * CHORD))
  pads+=("$work/pad_$i.wav")
  read -r -a line <<<"${arps[$i]}"
  for rep in 0 1; do
    for t in "${line[@]}"; do
      k=${#arp_parts[@]}
      note "$work/arp_$k.wav" 0.5 pluck "${N[$t]}" lowpass 2500
      arp_parts+=("$work/arp_$k.wav")
    done
  done
done
sox -m "${pads[@]}" "$work/pads.wav"
sox "${arp_parts[@]}" "$work/arp.wav"
sox -m -v 1 "$work/pads.wav" -v 0.6 "$work/arp.wav" "$work/full.wav" reverb 40
# Wrap the tail past the loop end (last chord's release, reverb) onto the start.
sox "$work/full.wav" "$work/head.wav" trim 0 "$LOOP_SECONDS"
sox "$work/full.wav" "$work/tail.wav" trim "$LOOP_SECONDS"
sox -m -v 1 "$work/head.wav" -v 1 "$work/tail.wav" "$work/loop.wav" trim 0 "$LOOP_SECONDS"
finish "$work/loop.wav" "$music/BGMusic.ogg" -12

ls -l "$fx" "$music"
