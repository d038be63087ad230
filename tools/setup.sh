#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks for building, testing and running the game.
set -euo pipefail
# clang with libclang-rt builds the fuzz targets (libFuzzer); python3 seeds their corpora.
packages=(build-essential clang libclang-rt-14-dev python3 cmake ninja-build pkg-config
  libsqlite3-dev libpugixml-dev libfast-float-dev libfmt-dev libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev
  xvfb xauth locales)
# tools/setup.sh web: what the browser build needs too (tools/web/build); its libraries
# are compiled from Debian's source packages, which dpkg-dev unpacks.
web_packages=(emscripten node-acorn dpkg-dev sox libsox-fmt-all pngquant librsvg2-bin)
# tools/setup.sh browser-test: the browser that tests/web drives, and the page's build.
browser_test_packages=(chromium "${web_packages[@]}")
for group in "$@"; do
  case "$group" in
    web) packages+=("${web_packages[@]}") ;;
    browser-test)
      packages+=("${browser_test_packages[@]}")
      # The test's driver comes from npm; a node that brings its own npm needs no other.
      command -v npm >/dev/null || packages+=(npm)
      ;;
    *) echo "setup.sh: unknown group $group (web, browser-test)" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y "${missing[@]}"
fi

# The number readers are tested under a German locale (decimal comma), so one must exist.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "generating the de_DE.UTF-8 locale"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  if grep -q '^# *de_DE\.UTF-8 UTF-8' /etc/locale.gen; then
    "${sudo_cmd[@]}" sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  elif ! grep -q '^de_DE\.UTF-8 UTF-8' /etc/locale.gen; then
    echo 'de_DE.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${sudo_cmd[@]}" locale-gen
fi
