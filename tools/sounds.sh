#!/usr/bin/env bash
# Synthesises every sound of the game with sox into assets/audio/:
# one WAV per sound-manager source (16-bit, 44.1 kHz, mono) and the two
# music loops as OGG Vorbis (stereo). Each clip is normalised to -1 dBFS;
# the run fails if any clip clips, is silent, is too long, or (for the
# looping sources) clicks where it wraps around.
#
# Needs: sox with Vorbis support (sox + libsox-fmt-all), python3.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/assets/audio"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
R=44100
export SOX_OPTS="--no-show-progress -R"

command -v sox >/dev/null || { echo "sounds.sh: sox missing (apt-get install sox libsox-fmt-all)" >&2; exit 1; }
mkdir -p "$out"

# Every sox call goes through here: any warning (a clipped stage, a pad or
# trim that missed) means the recipe is wrong, so it stops the run.
sox() {
  local err
  if ! err="$(command sox "$@" 2>&1 >/dev/null)" || [ -n "$err" ]; then
    echo "sounds.sh: sox $*" >&2
    echo "$err" >&2
    exit 1
  fi
}

# ---------------------------------------------------------------- helpers
# sox works in fixed point inside an effects chain, so filters, reverb and
# sums clip above full scale even when the files are float. Layers therefore
# run at half scale and mixes are averaged; OUT brings every clip back up to
# -1 dBFS at the end, so these levels only need to be right relative to each
# other.
F=(-r "$R" -c 1 -b 32 -e floating-point)
EFFECTS=" highpass lowpass bandpass fade overdrive tremolo vol pad trim reverb chorus phaser echo flanger gain "

# Pitch sweeps are written A-B: sox's exponential "A/B" form turns a falling
# sawtooth into DC.
#
# L NAME synth ... [EFFECTS...]: synthesise one layer from nothing; the
# synth groups come first, then the effects, which get the half-scale headroom.
L() {
  local name="$1" i
  shift
  local args=("$@") cut=$#
  for ((i = 0; i < $#; i++)); do
    [[ "$EFFECTS" == *" ${args[i]} "* ]] && { cut=$i; break; }
  done
  sox -r "$R" -c 1 -n "${F[@]}" "$tmp/$name.wav" "${args[@]:0:cut}" vol 0.5 "${args[@]:cut}"
}

# X NAME SRC SOX-EFFECTS...: run effects over an existing layer.
X() {
  local name="$1" src="$2"
  shift 2
  sox "$tmp/$src.wav" "${F[@]}" "$tmp/$name.x.wav" vol 0.5 "$@"
  mv -f "$tmp/$name.x.wav" "$tmp/$name.wav"
}

# MIX NAME LAYER[@VOLUME][+DELAY]...: average layers, each optionally scaled
# and started DELAY seconds late.
MIX() {
  local name="$1" item layer vol delay i=0
  shift
  local inputs=()
  for item in "$@"; do
    layer="${item%%[@+]*}"
    vol=1
    delay=0
    [[ "$item" == *@* ]] && { vol="${item#*@}"; vol="${vol%%+*}"; }
    [[ "$item" == *+* ]] && delay="${item#*+}"
    sox "$tmp/$layer.wav" "${F[@]}" "$tmp/$name.in$i.wav" vol "$vol" pad "$delay"
    inputs+=("$tmp/$name.in$i.wav")
    i=$((i + 1))
  done
  if ((i == 1)); then
    mv -f "$tmp/$name.in0.wav" "$tmp/$name.wav"
  else
    sox -m "${inputs[@]}" "${F[@]}" "$tmp/$name.wav"
    rm -f "$tmp/$name".in*.wav
  fi
}

# CAT NAME LAYER...: play layers one after the other.
CAT() {
  local name="$1"
  shift
  local files=()
  for l in "$@"; do files+=("$tmp/$l.wav"); done
  sox "${files[@]}" "${F[@]}" "$tmp/$name.cat.wav"
  mv -f "$tmp/$name.cat.wav" "$tmp/$name.wav"
}

# LOOP NAME SRC SECONDS XFADE: cut SRC (at least SECONDS+XFADE long) into a
# loop of SECONDS whose end runs straight into its start: the audio just
# past the cut is cross-faded over the opening.
LOOP() {
  local name="$1" src="$2" len="$3" x="$4"
  sox "$tmp/$src.wav" "${F[@]}" "$tmp/$name.head.wav" trim 0 "$x" vol 0.5 fade q "$x"
  sox "$tmp/$src.wav" "${F[@]}" "$tmp/$name.tail.wav" trim "$len" "$x" vol 0.5 fade q 0 "$x" "$x"
  sox -m -v 1 "$tmp/$name.head.wav" -v 1 "$tmp/$name.tail.wav" "${F[@]}" "$tmp/$name.join.wav"
  sox "$tmp/$src.wav" "${F[@]}" "$tmp/$name.body.wav" trim "$x" "=$len" vol 0.5
  sox "$tmp/$name.join.wav" "$tmp/$name.body.wav" "${F[@]}" "$tmp/$name.wav"
  rm -f "$tmp/$name".{head,tail,join,body}.wav
}

# OUT NAME [LAYER]: normalise to -1 dBFS and write assets/audio/NAME.wav.
OUT() {
  local name="$1" src="${2:-$1}"
  sox "$tmp/$src.wav" -r "$R" -c 1 -b 16 -e signed-integer "$out/$name.wav" gain -n -1
}

# BELL NAME SECONDS FREQ: struck metal; inharmonic partials with a long decay.
BELL() {
  local name="$1" d="$2" f="$3"
  L "$name" synth "$d" sine "$f" synth "$d" sine mix "$(awk "BEGIN{print $f * 2.76}")" \
    synth "$d" sine mix "$(awk "BEGIN{print $f * 5.40}")" fade l 0 "$d" "$d"
}

# VOICE NAME SECONDS PITCH F1 F2 [EFFECTS...]: a groan. A buzzing saw at
# PITCH (e.g. 110-80 for a falling groan) shaped by two vowel formants.
VOICE() {
  local name="$1" d="$2" p="$3" f1="$4" f2="$5"
  shift 5
  L "$name.src" synth "$d" sawtooth "$p" tremolo 6 40 "$@"
  X "$name.f1" "$name.src" bandpass "$f1" 3q
  X "$name.f2" "$name.src" bandpass "$f2" 4q
  X "$name.body" "$name.src" lowpass 400
  MIX "$name" "$name.f1" "$name.f2@0.7" "$name.body@0.3"
  X "$name" "$name" fade h 0.06 "$d" 0.25
}

# ---------------------------------------------------------------- interface
L click synth 0.08 sine 1400-500 fade l 0.002 0.08 0.07
L tick synth 0.012 whitenoise highpass 3000 fade 0 0.012 0.01
MIX buttonClick click tick@0.4
OUT buttonClick

L donk1 synth 0.1 square 220-150 lowpass 900 fade l 0.002 0.1 0.09
L donk2 synth 0.14 square 175-120 lowpass 800 fade l 0.002 0.14 0.13
MIX lockedWorldClick donk1 donk2+0.12
OUT lockedWorldClick

L coinA synth 0.07 square B5 lowpass 6000 fade 0 0.07 0.01
L coinB synth 0.38 square E6 lowpass 6000 fade l 0 0.38 0.36
CAT coinCollect coinA coinB
OUT coinCollect

L chaTick synth 0.05 whitenoise bandpass 3000 2q fade 0 0.05 0.045
L chaThunk synth 0.08 sine 300-110 fade l 0 0.08 0.07
BELL ching1 0.6 2093
BELL ching2 0.6 2637
MIX spendMoney chaThunk chaTick@0.6 ching1@0.5+0.05 ching2@0.5+0.12
OUT spendMoney

L nuh synth 0.14 square 196 lowpass 1200 fade 0.005 0.14 0.03
L uh synth 0.24 square 147 lowpass 1000 fade 0.005 0.24 0.08
MIX noMoney nuh uh+0.19
OUT noMoney

# Level-completed stars, each one step higher.
star=1
for f in 1047 1319 1568; do
  BELL "starBell$star" 0.8 "$f"
  L "starSweep$star" synth 0.12 sine "$((f / 2))-$f" fade 0 0.12 0.05
  L "starGlitter$star" synth 0.5 whitenoise highpass 7000 tremolo 30 100 fade l 0 0.5 0.45
  MIX "activateStar$star" "starSweep$star@0.5" "starBell$star+0.08" "starGlitter$star@0.12+0.08"
  if ((star == 3)); then
    BELL starTop 0.9 2093
    MIX activateStar3 activateStar3 starTop@0.6+0.16
  fi
  OUT "activateStar$star"
  star=$((star + 1))
done

# Loading curtain.
L slamBoom synth 0.55 brownnoise lowpass 300 fade l 0.003 0.55 0.5
L slamSub synth 0.45 sine 80-38 fade l 0 0.45 0.42
L latch synth 0.02 square 1500 fade 0 0.02 0.015
L rattle synth 0.25 whitenoise bandpass 2500 3q tremolo 24 100 fade l 0 0.25 0.24
MIX doorClose slamBoom slamSub latch@0.5+0.1 rattle@0.25+0.1
X doorClose doorClose pad 0 0.1 reverb 30 50 40
OUT doorClose

L unlock synth 0.03 square 1200 fade 0 0.03 0.02
L slide synth 0.75 pinknoise bandpass 700 1q fade h 0.25 0.75 0.4
L creak synth 0.45 sawtooth 330-250 tremolo 26 90 lowpass 1600 fade h 0.05 0.45 0.2
MIX doorOpen unlock@0.6 slide+0.03 creak@0.35+0.08
OUT doorOpen

# ---------------------------------------------------------------- jingles
# NOTE LISTS: "NOTE:LENGTH" with LENGTH in steps; R is a rest.
# TRACK NAME STEP_SAMPLES WAVE GAIN NOTES...: one voice playing a note list.
# Every note is rendered to its exact length in samples and the notes are
# joined end to end, so the timing never drifts.
TRACK() {
  local name="$1" step="$2" wave="$3" gain="$4"
  shift 4
  local tok note len n i=0 files=()
  for tok in "$@"; do
    note="${tok%%:*}"
    len="${tok##*:}"
    n=$((len * step))
    if [ "$note" = R ]; then
      sox -r "$R" -c 1 -n "${F[@]}" "$tmp/$name.n$i.wav" synth "${n}s" sine 0 vol 0
    elif [ "$wave" = pluck ]; then
      # plucked strings decay by themselves
      sox -r "$R" -c 1 -n "${F[@]}" "$tmp/$name.n$i.wav" synth "${n}s" pluck "$note" vol "$gain" fade 0.002 "${n}s" 0.03
    else
      sox -r "$R" -c 1 -n "${F[@]}" "$tmp/$name.n$i.wav" synth "${n}s" "$wave" "$note" vol "$gain" fade h 0.005 "${n}s" 0.04
    fi
    files+=("$tmp/$name.n$i.wav")
    i=$((i + 1))
  done
  sox "${files[@]}" "${F[@]}" "$tmp/$name.wav"
  rm -f "${files[@]}"
}

# CHORDS NAME STEP_SAMPLES GAIN CHORD:LEN...: soft organ chords, CHORD is
# notes joined by "-" (R rests).
CHORDS() {
  local name="$1" step="$2" gain="$3"
  shift 3
  local tok chord len n nt i=0 files=() syn
  for tok in "$@"; do
    chord="${tok%%:*}"
    len="${tok##*:}"
    n=$((len * step))
    if [ "$chord" = R ]; then
      sox -r "$R" -c 1 -n "${F[@]}" "$tmp/$name.c$i.wav" synth "${n}s" sine 0 vol 0
    else
      syn=()
      for nt in ${chord//-/ }; do
        ((${#syn[@]})) && syn+=(synth "${n}s" triangle mix "$nt") || syn+=(synth "${n}s" triangle "$nt")
      done
      sox -r "$R" -c 1 -n "${F[@]}" "$tmp/$name.c$i.wav" "${syn[@]}" vol "$gain" tremolo 5 15 fade h 0.04 "${n}s" 0.08
    fi
    files+=("$tmp/$name.c$i.wav")
    i=$((i + 1))
  done
  sox "${files[@]}" "${F[@]}" "$tmp/$name.wav"
  rm -f "${files[@]}"
}

# DRUMS NAME STEP_SAMPLES PATTERN...: K kick, S snare, H hat, C kick+hat, . rest.
DRUMS() {
  local name="$1" step="$2"
  shift 2
  local hit
  for hit in K S H; do
    case "$hit" in
      K) L "$name.K" synth 0.2 sine 160-42 fade l 0 0.2 0.19 ;;
      S) L "$name.Sn" synth 0.16 whitenoise bandpass 2200 0.8q fade l 0 0.16 0.15
         L "$name.St" synth 0.1 sine 210-160 fade l 0 0.1 0.09
         MIX "$name.S" "$name.Sn@0.8" "$name.St@0.6" ;;
      H) L "$name.H" synth 0.04 whitenoise highpass 7000 fade l 0 0.04 0.035 vol 0.35 ;;
    esac
    X "$name.$hit" "$name.$hit" pad 0 "${step}s"
    X "$name.$hit" "$name.$hit" trim 0 "${step}s"
  done
  MIX "$name.C" "$name.K" "$name.H"
  L "$name.." synth "${step}s" sine 0 vol 0
  local files=() bar c
  for bar in "$@"; do
    for ((c = 0; c < ${#bar}; c++)); do files+=("$tmp/$name.${bar:c:1}.wav"); done
  done
  sox "${files[@]}" "${F[@]}" "$tmp/$name.wav"
}

# Jingle steps are sixteenths at 150 bpm: 4410 samples.
J=4410
TRACK lcLead $J square 0.5 C5:1 E5:1 G5:1 C6:2 R:1 G5:1 C6:1 E6:8
TRACK lcBass $J pluck 0.9 C3:2 G3:2 C3:2 R:2 C3:8
CHORDS lcPad $J 0.35 R:8 C4-E4-G4:8
X lcPad lcPad trim 0 "$((16 * J))s"
L lcSparkle synth 0.9 whitenoise highpass 6000 tremolo 20 100 fade l 0 0.9 0.85 vol 0.2
MIX levelCompleted lcLead@0.8 lcBass lcPad lcSparkle+0.9
X levelCompleted levelCompleted lowpass 7000 pad 0 0.3 reverb 40 50 60
OUT levelCompleted

TRACK lfLead $J square 0.5 G4:3 R:1 F#4:3 R:1 F4:3 R:1 E4:12
X lfLead lfLead lowpass 1500 tremolo 6 35
TRACK lfBass $J triangle 0.9 G2:4 F#2:4 F2:4 E2:12
MIX levelFailed lfLead lfBass
X levelFailed levelFailed pad 0 0.2 reverb 30 50 50
OUT levelFailed

TRACK wuLead $J square 0.5 G4:1 C5:1 E5:1 G5:1 R:1 E5:1 G5:2 C6:10
TRACK wuBass $J pluck 0.9 C3:4 G2:4 C3:10
CHORDS wuPad $J 0.3 R:8 C4-E4-G4-C5:10
BELL wuBell 1.0 2093
MIX worldUnlocked wuLead@0.8 wuBass wuPad wuBell@0.5+0.55
X worldUnlocked worldUnlocked lowpass 7000 pad 0 0.3 reverb 40 50 60
OUT worldUnlocked

# ---------------------------------------------------------------- zombies
# Four squishy kills, heard on almost every touch: each is a short wet splat (band-
# passed noise with a body that lasts), a falling "blorp" and a pop, over within a
# quarter second so quick kills do not pile up.
L kPop1 synth 0.04 sine 900-200 fade 0 0.04 0.03
L kBlorp1 synth 0.2 sine 420-90 tremolo 28 60 fade t 0.002 0.2 0.16
L kSplat1 synth 0.16 whitenoise bandpass 1100 1.2q lowpass 4500 fade p 0.001 0.16 0.14
L kGoo1 synth 0.22 brownnoise lowpass 1800 fade t 0.002 0.22 0.2
MIX zombieKilled kPop1@0.6 kBlorp1 kSplat1@0.8 kGoo1@0.6
X zombieKilled zombieKilled overdrive 6
OUT zombieKilled

L kBlorp2 synth 0.25 sine 300-70 tremolo 22 80 fade t 0.002 0.25 0.2
L kSplat2 synth 0.18 whitenoise bandpass 700 1q lowpass 4500 fade p 0.001 0.18 0.16
L kGoo2 synth 0.25 brownnoise lowpass 1200 fade t 0.002 0.25 0.22
MIX zombieKilled2 kPop1@0.5 kBlorp2 kSplat2@0.8 kGoo2@0.6
X zombieKilled2 zombieKilled2 overdrive 8
OUT zombieKilled2

L kPop3 synth 0.05 sine 1300-300 fade 0 0.05 0.04
L kBlorp3 synth 0.18 sine 600-120 tremolo 35 60 fade t 0.002 0.18 0.15
L kSplat3 synth 0.2 whitenoise bandpass 900 1q lowpass 4500 fade p 0.002 0.2 0.18
MIX zombieKilled3 kPop3@0.6 kBlorp3 kSplat3@0.9
OUT zombieKilled3

L kBlorp4a synth 0.12 sine 520-160 fade t 0.002 0.12 0.1
L kBlorp4b synth 0.16 sine 360-80 tremolo 30 70 fade t 0.005 0.16 0.13
L kSplat4 synth 0.22 whitenoise bandpass 1400 1.5q lowpass 4500 tremolo 40 60 fade p 0.001 0.22 0.2
L kGoo4 synth 0.26 brownnoise lowpass 1500 fade t 0.002 0.26 0.24
MIX zombieKilled4 kBlorp4a kBlorp4b+0.08 kSplat4@0.7 kGoo4@0.6
X zombieKilled4 zombieKilled4 overdrive 5
OUT zombieKilled4

# Eight voices.
VOICE zombieTalking 1.1 105-80 600 1100 tremolo 7 30
OUT zombieTalking

VOICE zombieTalking2 0.55 170-125 800 1250 overdrive 14
OUT zombieTalking2

VOICE zombieTalking3 1.2 80-68 450 800
X zombieTalking3 zombieTalking3 echo 0.8 0.7 11 0.5 flanger 0 2 0 70 0.5
OUT zombieTalking3

VOICE zt4a 0.5 130-200 450 850 tremolo 11 50
VOICE zt4b 0.55 200-120 800 1250 tremolo 11 50
CAT zombieTalking4 zt4a zt4b
OUT zombieTalking4

VOICE zt5r 0.22 120-118 500 1000 tremolo 30 90
VOICE zt5a 0.7 125-92 800 1250
CAT zombieTalking5 zt5r zt5a
OUT zombieTalking5

VOICE zombieTalking6 0.9 90-72 350 700 tremolo 18 90
OUT zombieTalking6

VOICE zombieTalking7 1.0 112-84 400 900
X zombieTalking7 zombieTalking7 echo 0.8 0.6 24 0.45 bandpass 900 0.7q
OUT zombieTalking7

# The rise and the fall overlap by 60 ms and cross-fade: butted together, the jump
# in level and phase where they met was a click in the middle of the moan.
L zt8a synth 0.73 triangle 230-290 tremolo 5 40 fade h 0.15 0.73 0.06
L zt8b synth 0.7 triangle 290-200 tremolo 5 40 fade h 0.06 0.7 0.4
MIX zt8 zt8a zt8b+0.67
X zt8 zt8 lowpass 1200 chorus 0.7 0.9 55 0.4 0.25 2 -t pad 0 0.3 reverb 70 40 90
X zombieTalking8 zt8 trim 0 1.6
OUT zombieTalking8

# Layer removals.
L skKnock1 synth 0.08 sine 180-90 fade l 0 0.08 0.07
L skClick synth 0.02 whitenoise bandpass 2000 1q fade 0 0.02 0.015
L skWood synth 0.05 triangle 720-480 fade l 0 0.05 0.045
L skWheels synth 0.5 whitenoise bandpass 3500 2q tremolo 30 100 fade l 0 0.5 0.46
MIX removeSkate skKnock1 skClick@0.7 skWood@0.7+0.15 skWood@0.5+0.28 skWheels@0.35+0.06
OUT removeSkate

L canHit synth 0.03 whitenoise highpass 1500 fade 0 0.03 0.025
BELL canRing1 0.9 523
BELL canRing2 0.9 790
X canRing1 canRing1 tremolo 9 40
MIX removeTrashcan canHit@0.7 canRing1 canRing2@0.6+0.02
OUT removeTrashcan

L arHit synth 0.04 whitenoise bandpass 4000 1q fade 0 0.04 0.035
BELL arClank1 0.5 410
BELL arClank2 0.4 610
MIX removeArmor arHit@0.7 arClank1 arClank2@0.6+0.18
OUT removeArmor

L phBonk synth 0.15 sine 500-180 fade l 0 0.15 0.14
BELL phGlass1 0.35 3136
BELL phGlass2 0.35 3951
BELL phGlass3 0.35 4699
L phHit synth 0.03 whitenoise highpass 2500 fade 0 0.03 0.025
MIX zombieProtectorHit phBonk phHit@0.6 phGlass1@0.35+0.05 phGlass2@0.35+0.11 phGlass3@0.35+0.17
OUT zombieProtectorHit

L csSweep synth 0.5 sine 300-600 fade h 0.05 0.5 0.3
TRACK csArp 2205 sine 0.6 A5:1 C#6:1 E6:1 A6:6
X csArp csArp chorus 0.7 0.9 55 0.4 0.25 2 -t
MIX castShield csSweep@0.6 csArp
X castShield castShield pad 0 0.3 reverb 60 40 80
OUT castShield

L burnWhoosh synth 0.8 pinknoise lowpass 2000 fade h 0.1 0.8 0.5
L burnSizzle synth 0.7 whitenoise highpass 5000 tremolo 40 100 fade h 0.05 0.7 0.5
L burnPop synth 0.015 whitenoise bandpass 1800 1q fade 0 0.015 0.012
MIX zombieBurning burnWhoosh burnSizzle@0.3+0.1 burnPop@0.8+0.2 burnPop@0.7+0.37 burnPop@0.8+0.55 burnPop@0.6+0.7
OUT zombieBurning

# Arrivals.
TRACK chBox 3528 triangle 0.7 G5:1 C6:1 E6:1 G6:4
L chBell synth 0.5 sine 3136 fade l 0 0.5 0.48
MIX childArriving chBox chBell@0.2+0.24
X childArriving childArriving pad 0 0.2 reverb 40 40 60
OUT childArriving

TRACK ckUh 3969 square 0.5 E5:3 R:1 C5:6
X ckUh ckUh lowpass 1400 tremolo 7 25
L ckDun synth 0.4 sine 110-70 fade l 0 0.4 0.38
MIX childKilled ckUh ckDun+0.36 ckDun@0.8+0.6
OUT childKilled

# ---------------------------------------------------------------- field
L llBlip synth 0.28 square 880-200 lowpass 3000 fade l 0.002 0.28 0.25
L llThud synth 0.22 sine 120-48 fade l 0 0.22 0.2
MIX loseLife llBlip@0.7 llThud+0.08
OUT loseLife

BELL spShing 0.35 2800
L spHit synth 0.03 whitenoise highpass 3000 fade 0 0.03 0.025
L spOw synth 0.16 square 620-300 lowpass 1500 fade l 0.002 0.16 0.14
MIX spikesTouched spHit@0.7 spShing@0.7 spOw@0.6+0.06
OUT spikesTouched

L paRise synth 0.8 sine 200-1200 tremolo 20 60 fade h 0.2 0.8 0.25
L paAir synth 0.8 pinknoise bandpass 1200 1q fade h 0.3 0.8 0.3 phaser 0.8 0.74 3 0.4 0.5 -t
MIX portalActivated paRise@0.7 paAir@0.6
X portalActivated portalActivated pad 0 0.2 reverb 50 40 70
OUT portalActivated

L ptBloop synth 0.2 sine 1200-300 fade l 0 0.2 0.18
TRACK ptSparkle 2205 triangle 0.6 C7:1 E7:1 G7:4
MIX portalTeleported ptBloop ptSparkle@0.4+0.15
X portalTeleported portalTeleported pad 0 0.2 reverb 50 40 70
OUT portalTeleported

L sbZoom synth 0.35 sawtooth 200-1600 lowpass 3000 fade h 0.02 0.35 0.15
L sbAir synth 0.45 whitenoise highpass 2000 fade h 0.1 0.45 0.3
MIX speedBoostActivated sbZoom@0.7 sbAir@0.4
OUT speedBoostActivated

L stWoo synth 1.2 sawtooth 600-150 lowpass 1500 fade h 0.05 1.2 0.4
L stSub synth 1.2 sine 300-75 fade h 0.05 1.2 0.4
MIX slowTimeActivated stWoo@0.6 stSub
X slowTimeActivated slowTimeActivated phaser 0.8 0.74 3 0.4 0.3 -s pad 0 0.3 reverb 60 40 80
OUT slowTimeActivated

L sfWoo synth 0.7 sawtooth 150-600 lowpass 1800 fade h 0.1 0.7 0.2
L sfSub synth 0.7 sine 75-300 fade h 0.1 0.7 0.2
MIX slowTimeFinished sfWoo@0.6 sfSub
X slowTimeFinished slowTimeFinished pad 0 0.2 reverb 50 40 70
OUT slowTimeFinished

L bmWhistle synth 0.6 sine 1800-600 fade 0.02 0.6 0.05
L bmBoom synth 0.9 brownnoise lowpass 400 fade l 0.005 0.9 0.85 overdrive 10
L bmSub synth 0.6 sine 90-35 fade l 0 0.6 0.55
L bmDebris synth 0.5 whitenoise bandpass 2500 1q tremolo 17 100 fade l 0 0.5 0.48
MIX bombLaunched bmWhistle@0.4 bmBoom+0.55 bmSub+0.55 bmDebris@0.25+0.6
OUT bombLaunched

# ---------------------------------------------------------------- loops
# Each loop is drawn a little longer than it plays and then folded into a
# seamless cycle by LOOP.
# The brown-noise rumbles are high-passed: their sub-bass, which no phone
# plays, pushed the waveform off centre and took the headroom from what is heard.
L lzBuzz synth 1.3 sawtooth 110 synth 1.3 square mix 221 tremolo 20 30 lowpass 3000
L lzWhine synth 1.3 sine 1320 tremolo 7 30
MIX lzRaw lzBuzz lzWhine@0.25
LOOP laserActivated lzRaw 1.0 0.3
OUT laserActivated

L ftRoar synth 1.8 brownnoise highpass 60 lowpass 700
L ftHiss synth 1.8 pinknoise bandpass 1500 1q
L ftCrack synth 0.012 whitenoise highpass 2000 fade 0 0.012 0.01
MIX ftRaw ftRoar ftHiss@0.35 ftCrack@0.8+0.11 ftCrack@0.6+0.29 ftCrack@0.9+0.52 ftCrack@0.5+0.67 \
  ftCrack@0.8+0.91 ftCrack@0.7+1.13 ftCrack@0.9+1.38 ftCrack@0.6+1.6
X ftRaw ftRaw trim 0 1.8
LOOP fireTouchActive ftRaw 1.5 0.3
OUT fireTouchActive

L faFlap synth 2.3 pinknoise lowpass 900 tremolo 8 100
L faBuzz synth 2.3 sawtooth 90 tremolo 8 60 lowpass 600
MIX faRaw faFlap faBuzz@0.4
LOOP flyAroundZombieMoving faRaw 2.0 0.3
OUT flyAroundZombieMoving

L lvHum synth 2.4 sine 440 synth 2.4 sine mix 441 synth 2.4 sine mix 660
L lvWind synth 2.4 pinknoise bandpass 800 1q tremolo 0.5 60
MIX lvRaw lvHum@0.5 lvWind@0.6
X lvRaw lvRaw chorus 0.7 0.9 55 0.4 0.25 2 -t
LOOP levitatingZombieMoving lvRaw 2.0 0.4
OUT levitatingZombieMoving

L skRumble synth 2.3 brownnoise highpass 50 lowpass 250
L skBearing synth 2.3 pinknoise bandpass 900 2q tremolo 16 60
L skClack synth 0.03 whitenoise lowpass 1500 fade 0 0.03 0.025
MIX skRaw skRumble skBearing@0.3 skClack@0.9+0.05 skClack@0.9+0.55 skClack@0.9+1.05 skClack@0.9+1.55 skClack@0.9+2.05
X skRaw skRaw trim 0 2.3
LOOP skaterZombieMoving skRaw 2.0 0.3
OUT skaterZombieMoving

L prChord synth 2.4 sine 220 synth 2.4 sine mix 277.18 synth 2.4 sine mix 329.63 tremolo 2 40
L prShimmer synth 2.4 sine 1760 tremolo 4 90
MIX prRaw prChord prShimmer@0.2
LOOP protectorZombieMoving prRaw 2.0 0.4
OUT protectorZombieMoving

# ---------------------------------------------------------------- music
# MUSIC NAME STEP LEAD BASS CHORDS DRUMS: mix four voices, fold the reverb
# tail back onto the start so the loop has no gap, write stereo OGG.
MUSIC() {
  local name="$1" bars_len part
  bars_len=$(soxi -s "$tmp/$name.lead.wav")
  for part in bass pad drums; do
    [ "$(soxi -s "$tmp/$name.$part.wav")" = "$bars_len" ] ||
      { echo "sounds.sh: $name.$part is not as long as the lead: check its note list" >&2; exit 1; }
  done
  MIX "$name.mix" "$name.lead@0.55" "$name.bass@0.9" "$name.pad@0.5" "$name.drums@0.8"
  X "$name.mix" "$name.mix" trim 0 "${bars_len}s" pad 0 2
  sox "$tmp/$name.mix.wav" -r "$R" -c 2 -b 32 -e floating-point "$tmp/$name.wet.wav" \
    remix 1 1 vol 0.5 reverb 35 50 60 60 0 -3
  sox "$tmp/$name.wet.wav" "$tmp/$name.body.wav" trim 0 "${bars_len}s" vol 0.5
  sox "$tmp/$name.wet.wav" "$tmp/$name.tail.wav" trim "${bars_len}s" vol 0.5
  sox -m -v 1 "$tmp/$name.body.wav" -v 1 "$tmp/$name.tail.wav" "$tmp/$name.loop.wav"
  sox "$tmp/$name.loop.wav" -r "$R" -c 2 -C 3 "$out/$name.ogg" trim 0 "${bars_len}s" gain -n -1
}

# Gameplay: 120 bpm, eighth-note steps (11025 samples), 16 bars of A minor.
G=11025
TRACK gameplayMusic.lead $G square 0.5 \
  A4:2 C5:1 E5:1 D#5:1 E5:1 C5:2 \
  A4:2 B4:1 C5:1 B4:2 G#4:2 \
  A4:2 C5:1 F5:1 E5:2 C5:2 \
  B4:2 G#4:1 B4:1 E5:3 R:1 \
  A4:1 A4:1 C5:1 E5:1 A5:2 G#5:1 A5:1 \
  E5:2 C5:1 A4:1 E5:2 C5:2 \
  D5:2 F5:1 A5:1 G#5:2 F5:2 \
  E5:2 D5:1 C5:1 B4:2 G#4:2 \
  C5:1 E5:1 A5:2 E5:1 C5:1 A4:2 \
  G4:1 C5:1 E5:2 G5:2 E5:2 \
  F5:1 E5:1 D5:1 C5:1 D5:2 A4:2 \
  G#4:1 B4:1 E5:2 D5:1 C5:1 B4:2 \
  A4:1 C5:1 F5:2 E5:1 F5:1 A5:2 \
  G5:1 F5:1 E5:1 D5:1 B4:2 G4:2 \
  G#4:1 B4:1 D5:1 E5:1 G#5:2 B5:2 \
  A5:1 G#5:1 F5:1 E5:1 D5:1 B4:1 G#4:2
X gameplayMusic.lead gameplayMusic.lead lowpass 3500
TRACK gameplayMusic.bass $G pluck 1.0 \
  A2:2 E3:2 A2:2 E3:2   A2:2 E3:2 A2:1 G2:1 E2:2 \
  F2:2 C3:2 F2:2 C3:2   E2:2 B2:2 E2:2 G#2:2 \
  A2:2 E3:2 A2:2 E3:2   A2:2 E3:2 A2:2 C3:2 \
  D2:2 A2:2 D3:2 A2:2   E2:2 B2:2 E2:1 F2:1 G#2:2 \
  A2:2 E3:2 A2:2 E3:2   C3:2 G3:2 C3:2 G2:2 \
  D2:2 A2:2 D3:2 A2:2   E2:2 B2:2 E3:2 B2:2 \
  F2:2 C3:2 F2:2 C3:2   G2:2 D3:2 G2:2 B2:2 \
  E2:2 B2:2 E3:2 B2:2   E2:2 G#2:2 B2:2 E2:2
CHORDS gameplayMusic.pad $G 0.45 \
  A3-C4-E4:8 A3-C4-E4:8 F3-A3-C4:8 E3-G#3-B3:8 A3-C4-E4:8 A3-C4-E4:8 D3-F3-A3:8 E3-G#3-B3:8 \
  A3-C4-E4:8 C3-E3-G3:8 D3-F3-A3:8 E3-G#3-B3:8 F3-A3-C4:8 G3-B3-D4:8 E3-G#3-B3:8 E3-G#3-D4:8
DRUMS gameplayMusic.drums $G \
  KHSHKHSH KHSHKHSH KHSHKHSH KHSHKKSS KHSHKHSH KHSHKHSH KHSHKHSH KHSHKKSS \
  KHSHKHSH KHSHKHSH KHSHKHSH KHSHKKSS KHSHKHSH KHSHKHSH KHSHKKSH SSSSKSKS
MUSIC gameplayMusic

# Menu: 100 bpm, eighth-note steps (13230 samples), 12 bars of D minor,
# a harpsichord-like pluck over a soft organ and light drums.
M=13230
TRACK menuMusic.lead $M pluck 0.8 \
  D5:3 E5:1 F5:2 A5:2 \
  A#4:3 D5:1 F5:2 D5:2 \
  G4:2 A#4:1 D5:1 G5:2 F5:1 E5:1 \
  E5:3 C#5:1 A4:4 \
  D5:3 E5:1 F5:2 A5:2 \
  A#5:2 A5:1 G5:1 F5:2 D5:2 \
  C5:2 E5:1 G5:1 C6:2 A#5:1 A5:1 \
  A5:2 G5:1 F5:1 E5:2 C#5:2 \
  F5:2 E5:1 D5:1 A4:2 D5:2 \
  A#4:2 D5:1 G5:1 F5:2 D5:2 \
  E5:2 F5:1 G5:1 A5:2 C#5:2 \
  E5:2 D5:1 C#5:1 A4:4
TRACK menuMusic.bass $M triangle 1.0 \
  D3:2 A2:2 D3:2 A2:2   A#2:2 F2:2 A#2:2 F2:2   G2:2 D3:2 G2:2 D3:2   A2:2 E3:2 A2:2 C#3:2 \
  D3:2 A2:2 D3:2 A2:2   A#2:2 F2:2 A#2:2 F2:2   C3:2 G2:2 C3:2 G2:2   A2:2 E3:2 A2:2 E2:2 \
  D3:2 A2:2 D3:2 A2:2   G2:2 D3:2 G2:2 A#2:2    A2:2 E3:2 A2:2 C#3:2  A2:2 E2:2 A2:4
X menuMusic.bass menuMusic.bass lowpass 900 overdrive 4
CHORDS menuMusic.pad $M 0.45 \
  D3-F3-A3:8 A#2-D3-F3:8 G2-A#2-D3:8 A2-C#3-E3:8 D3-F3-A3:8 A#2-D3-F3:8 C3-E3-G3:8 A2-C#3-E3:8 \
  D3-F3-A3:8 G2-A#2-D3:8 A2-C#3-E3:8 A2-C#3-G3:8
DRUMS menuMusic.drums $M \
  K.H.S.H. K.H.S.HH K.H.S.H. K.H.S.SH K.H.S.H. K.H.S.HH K.H.S.H. K.H.SSSS \
  K.H.S.H. K.H.S.HH K.H.S.H. K.SSK.SS
MUSIC menuMusic

# ---------------------------------------------------------------- check
expected=(menuMusic gameplayMusic buttonClick lockedWorldClick flyAroundZombieMoving worldUnlocked
  zombieKilled zombieKilled2 zombieKilled3 zombieKilled4 removeSkate removeTrashcan removeArmor
  protectorZombieMoving bombLaunched laserActivated slowTimeActivated childArriving childKilled
  fireTouchActive spendMoney levelCompleted levelFailed coinCollect zombieTalking zombieTalking2
  zombieTalking3 zombieTalking4 zombieTalking5 zombieTalking6 zombieTalking7 zombieTalking8
  levitatingZombieMoving loseLife spikesTouched portalActivated portalTeleported speedBoostActivated
  skaterZombieMoving doorClose doorOpen activateStar1 activateStar2 activateStar3 castShield
  zombieBurning zombieProtectorHit slowTimeFinished noMoney)
loops=(menuMusic gameplayMusic flyAroundZombieMoving laserActivated fireTouchActive
  levitatingZombieMoving skaterZombieMoving protectorZombieMoving)

files=()
names=()
for n in "${expected[@]}"; do
  if [ -f "$out/$n.ogg" ]; then
    sox "$out/$n.ogg" -b 16 "$tmp/check.$n.wav"
    files+=("$tmp/check.$n.wav")
  elif [ -f "$out/$n.wav" ]; then
    files+=("$out/$n.wav")
  else
    echo "sounds.sh: $n was not generated" >&2
    exit 1
  fi
  names+=(--name "$n")
done
for f in "$out"/*; do
  n="$(basename "$f")"
  n="${n%.*}"
  [[ " ${expected[*]} " == *" $n "* ]] || { echo "sounds.sh: unexpected file $f" >&2; exit 1; }
done
loop_args=()
for n in "${loops[@]}"; do loop_args+=(--loop "$n"); done
python3 "$root/tools/audio_check.py" "${loop_args[@]}" --long menuMusic --long gameplayMusic "${names[@]}" "${files[@]}"
echo "sounds.sh: ${#expected[@]} clips, $(du -sh "$out" | cut -f1) in $out"
