#!/usr/bin/env bash
# Rasterises every assets/art/*.svg to assets/sprites/<name>.png at the pixel
# size the SVG itself declares (see assets/art/README.md for the size table).
# Safe to run again: outputs are rebuilt from the sources, and PNGs whose SVG
# was removed are deleted. Any broken source stops the run with an error.
#
# Needs: rsvg-convert (librsvg2-bin), python3; ImageMagick only for the
# optional contact sheet (ART_CONTACT=/path/to/sheet.png tools/art.sh).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
src="$root/assets/art"
out="$root/assets/sprites"
fonts="$root/assets/fonts"
max_bytes=$((1024 * 1024))

command -v rsvg-convert >/dev/null || { echo "art.sh: rsvg-convert missing (apt-get install librsvg2-bin)" >&2; exit 1; }

shopt -s nullglob
sources=("$src"/*.svg)
((${#sources[@]})) || { echo "art.sh: no SVG sources in $src" >&2; exit 1; }

python3 "$root/tools/svg_lint.py" "${sources[@]}" >/dev/null

# Text in the sources (logo, world cards) must come from the bundled font, not
# whatever the machine happens to have, so fontconfig gets our font folder.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>$fonts</dir>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <cachedir>$work/cache</cachedir>
</fontconfig>
EOF
export FONTCONFIG_FILE="$work/fonts.conf"

mkdir -p "$out"

render() {
  local svg="$1" dir="$2" name png log
  name="$(basename "$svg" .svg)"
  png="$dir/$name.png"
  log="$(mktemp)"
  # rsvg-convert warns on stderr for things it skips; treat that as broken too.
  if ! rsvg-convert -b none -o "$png.tmp" "$svg" 2>"$log" || [ -s "$log" ]; then
    echo "art.sh: failed to render $svg:" >&2
    cat "$log" >&2
    rm -f "$png.tmp" "$log"
    return 1
  fi
  rm -f "$log"
  mv -f "$png.tmp" "$png"
}
export -f render

# xargs appends one source per call: it arrives as $1, the output folder as $0.
# shellcheck disable=SC2016 # expanded by the inner bash, not here
printf '%s\0' "${sources[@]}" | xargs -0 -n 1 -P "$(nproc)" bash -c 'render "$1" "$0"' "$out" ||
  { echo "art.sh: rendering failed" >&2; exit 1; }

# Drop sprites whose source is gone.
for png in "$out"/*.png; do
  [ -f "$src/$(basename "$png" .png).svg" ] || { echo "removing stale $(basename "$png")"; rm -f "$png"; }
done

total=0
for svg in "${sources[@]}"; do
  png="$out/$(basename "$svg" .svg).png"
  [ -s "$png" ] || { echo "art.sh: $png was not written" >&2; exit 1; }
  bytes=$(stat -c %s "$png")
  if ((bytes > max_bytes)); then
    echo "art.sh: $png is $bytes bytes, over the 1 MiB limit" >&2
    exit 1
  fi
  total=$((total + bytes))
done
echo "art.sh: ${#sources[@]} sprites, $((total / 1024)) KiB in $out"

if [ -n "${ART_CONTACT:-}" ]; then
  command -v montage >/dev/null || { echo "art.sh: montage (ImageMagick) needed for ART_CONTACT" >&2; exit 1; }
  montage -label '%t' -pointsize 11 "$out"/*.png -background '#6F8FA8' -geometry 128x128+6+6 -tile 10x "$ART_CONTACT"
  echo "art.sh: contact sheet in $ART_CONTACT"
fi
