#!/usr/bin/env bash
# Renders the program's looks for checking by eye: builds the shots program and
# runs it under Xvfb, writing build/screenshots/<theme>/<shot>.png for the
# themes "Windows10" and "Windows10 BlackPearl", and the fixture game's HTML
# pages as headless Chromium shows them, build/screenshots/html/<page>.png.
#
#   bash tools/screenshots.sh            every shot
#   bash tools/screenshots.sh icons ...  only the shots of those names
#
# Needs the set-up of tools/courtnote.sh; installs xvfb and xauth when missing
# (as root; otherwise prints the apt-get line).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

missing=()
command -v xvfb-run >/dev/null 2>&1 || missing+=(xvfb)
command -v xauth >/dev/null 2>&1 || missing+=(xauth)
if ((${#missing[@]})); then
    if [[ $(id -u) -eq 0 ]]; then
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
    else
        echo "Missing packages. Install them with:"
        echo "  sudo apt-get install -y ${missing[*]}"
        exit 1
    fi
fi
if [[ ! -d $root/node_modules/@mdi/font ]]; then
    (cd "$root" && npm ci --ignore-scripts --no-audit --no-fund)
fi

build="$root/build-shots"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCOURTNOTE_TESTS=OFF -DCOURTNOTE_SHOTS=ON >/dev/null
cmake --build "$build" -j "${JOBS:-4}" --target courtnote_shots

out="$root/build/screenshots"
xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96" \
    "$build/tools/shots/courtnote_shots" "$out" "$@"

# The exported HTML pages, as a browser shows them on a laptop screen.
for page in "$out"/html/*.htm; do
    [[ -e $page ]] || continue
    profile="$(mktemp -d)"
    chromium --headless --no-sandbox --disable-gpu --user-data-dir="$profile" \
        --window-size=1280,2400 --screenshot="${page%.htm}.png" "file://$page" 2>/dev/null
    rm -rf "$profile"
    echo "${page%.htm}.png"
done
