#!/usr/bin/env bash
# Sets up a Debian 12 machine for Courtnote, builds it, and then either starts
# the program ("run") or runs every test ("test").
#
#   bash tools/courtnote.sh run    install what is missing, build, stage, start
#   bash tools/courtnote.sh test   install what is missing, build (sanitizers on), run all tests
#
# Run as root it installs the missing Debian packages with apt-get; otherwise
# it prints the one apt-get line needed and stops.
set -euo pipefail

mode="${1:-}"
case "$mode" in
    run | test) ;;
    *)
        echo "usage: bash tools/courtnote.sh run|test" >&2
        exit 2
        ;;
esac

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Every Debian package the build, the program and the tests need.
packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-svg-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libzip-dev libxml2-dev libxslt1-dev
    clang libclang-rt-14-dev
    python3-fonttools
    libgif-dev
    libreoffice-dev libreoffice-dev-common ure libreoffice-writer-nogui libreoffice-calc-nogui
)
# Programs only the tests run: the real XSL-FO formatter, and the PDF tools
# that read its output back as text and render its first page.
test_packages=(
    fop poppler-utils
)

wanted=("${packages[@]}")
if [[ $mode == test ]]; then
    wanted+=("${test_packages[@]}")
fi
missing=()
for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
# npm installs the icon font package. Debian's nodejs comes without npm; a
# nodejs from elsewhere may bring its own (and then conflicts with Debian's npm).
if ! command -v npm >/dev/null 2>&1; then
    missing+=(nodejs npm)
fi
if ((${#missing[@]})); then
    if [[ $(id -u) -eq 0 ]]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
    else
        echo "Missing packages. Install them with:"
        echo "  sudo apt-get install -y ${missing[*]}"
        exit 1
    fi
fi

# The icon font, exactly as the committed lock file pins it; no install scripts run.
(cd "$root" && npm ci --ignore-scripts --no-audit --no-fund)

jobs="$(nproc)"
if [[ $mode == run ]]; then
    build="$root/build"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCOURTNOTE_TESTS=OFF >/dev/null
    cmake --build "$build" -j "$jobs"
    exec "$build/stage/bin/courtnote" "${@:2}"
fi

build="$root/build-test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCOURTNOTE_SANITIZE=ON \
    -DCOURTNOTE_TESTS=ON -DCOURTNOTE_BENCHMARKS=ON -DCOURTNOTE_SHOTS=ON >/dev/null
# A package this machine happens to have but the list above lacks would break
# a fresh machine: stop here and name it.
bash "$root/tools/check-packages.sh" "$build" "${packages[@]}"
cmake --build "$build" -j "$jobs"
# The fuzz targets of the file readers are built (not run) with clang, so they
# never rot; running them is documented in fuzz/CMakeLists.txt.
cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCOURTNOTE_FUZZ=ON -DCOURTNOTE_TESTS=OFF >/dev/null
bash "$root/tools/check-packages.sh" "$root/build-fuzz" "${packages[@]}"
cmake --build "$root/build-fuzz" -j "$jobs" --target fuzz_targets
# The program as the run command builds it: the optimiser warns of things a
# debug build never shows, and the warnings are errors.
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCOURTNOTE_TESTS=OFF >/dev/null
cmake --build "$root/build" -j "$jobs"

export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 600
