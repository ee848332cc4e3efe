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
    cmake ninja-build g++ pkg-config lld
    qt6-base-dev qt6-svg-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libzip-dev libxml2-dev libxslt1-dev libpugixml-dev
    clang libclang-rt-14-dev
    python3-fonttools
    libgif-dev
    fonts-noto-core
    libpodofo-dev libqrencode-dev fonts-dejavu-core fonts-droid-fallback
    libreoffice-dev libreoffice-dev-common ure libreoffice-writer-nogui libreoffice-calc-nogui
    bubblewrap
)
# What only the test command uses: the real XSL-FO formatter, the PDF tools
# that read documents back as text and render their pages, the barcode reader
# of the PDF game sheet's QR codes, the browser and the HTML checker that
# render and check exported pages, and the virtual X display and input tool of
# the real-input runs (tests/e2e).
test_packages=(
    fop poppler-utils zbar-tools
    chromium tidy
    xvfb xauth xdotool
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

# Each step prints its wall time and the CPU time its processes used, so the
# cost of the command can be followed step by step (and on a 2-core machine).
step() {
    local TIMEFORMAT="step $1: %0R s wall, %0U s user, %0S s sys"
    shift
    time "$@"
}

jobs="$(nproc)"
# The load others put on the machine, before this command adds its own.
read -r load_before _ </proc/loadavg
if [[ $mode == run ]]; then
    build="$root/build"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCOURTNOTE_TESTS=OFF >/dev/null
    cmake --build "$build" -j "$jobs"
    exec "$build/stage/bin/courtnote" "${@:2}"
fi

build="$root/build-test"
# One build for every test: sanitized, optimised a little (-O1: the tests, the
# screenshots check and the real-input runs of its staged program take a
# fraction of the time they take unoptimised, and the optimiser's flow
# warnings show), with line tables only (-g1: the sanitizers' reports still
# name every frame's file and line). The real-input runs drive this tree's
# staged program, so the sanitizers watch the program a person uses too.
step "configure (tests)" cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" \
    -DCOURTNOTE_SANITIZE=ON -DCOURTNOTE_TESTS=ON -DCOURTNOTE_BENCHMARKS=ON -DCOURTNOTE_SHOTS=ON >/dev/null
# A package this machine happens to have but the list above lacks would break
# a fresh machine: stop here and name it.
bash "$root/tools/check-packages.sh" "$build" "${packages[@]}"
step "build (tests, sanitizers)" cmake --build "$build" -j "$jobs"
# The fuzz targets of the file readers are built (not run) with clang, so they
# never rot; running them is documented in fuzz/CMakeLists.txt.
step "configure (fuzz)" cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCOURTNOTE_FUZZ=ON -DCOURTNOTE_TESTS=OFF >/dev/null
bash "$root/tools/check-packages.sh" "$root/build-fuzz" "${packages[@]}"
step "build (fuzz targets)" cmake --build "$root/build-fuzz" -j "$jobs" --target fuzz_targets

export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
# Debian 12's AddressSanitizer misreads glibc 2.36's dynamic TLS table: the
# leak check at exit then crashes now and then ("Tracer caught signal 11") in a
# program that loaded Qt's plugins. Not following __tls_get_addr keeps it out
# of that table; static TLS and every heap block are still scanned.
export ASAN_OPTIONS="intercept_tls_get_addr=0"
# Every test program runs its cases in shuffled order (tests/CMakeLists.txt);
# one seed for the whole run, so that a failure can be repeated with it.
export GTEST_RANDOM_SEED="${GTEST_RANDOM_SEED:-$((RANDOM % 99999 + 1))}"
echo "Test cases shuffled with seed $GTEST_RANDOM_SEED (GTEST_RANDOM_SEED=$GTEST_RANDOM_SEED repeats the order)"
# Every time limit of the tests (CTest's, the real-input runner's, a test's
# own) is a hang detector, never a speed test: a limit that a quiet machine
# stays far below, multiplied by COURTNOTE_TEST_TIME_SCALE. Unless the user
# sets it, it follows the load others put on the machine (read before the
# build) against the cores this command may use, and is at least 3, for load
# that comes later: a shared machine is slow, not hung. CTest starts no test
# while the load is over that load plus twice our cores (--test-load; the load
# average trails the tests that just ended by a minute, so the cores alone
# would hold back an idle machine), and the heavy entries count the cores
# they use (PROCESSORS), so the tests do not crowd the machine themselves.
if [[ -z ${COURTNOTE_TEST_TIME_SCALE:-} ]]; then
    COURTNOTE_TEST_TIME_SCALE="$(awk -v load="$load_before" -v cores="$jobs" \
        'BEGIN { s = (load + cores) / cores; if (s < 3) s = 3; printf "%.1f", s }')"
fi
export COURTNOTE_TEST_TIME_SCALE
test_load="$(awk -v load="$load_before" -v cores="$jobs" 'BEGIN { printf "%d", load + 2 * cores + 0.999 }')"
echo "Time limits scaled by $COURTNOTE_TEST_TIME_SCALE (COURTNOTE_TEST_TIME_SCALE; load $load_before before the build, $jobs cores); tests start while the load is under $test_load"
cd "$build"
step tests ctest --output-on-failure -j "$jobs" --test-load "$test_load" \
    --timeout "$(awk -v s="$COURTNOTE_TEST_TIME_SCALE" 'BEGIN { printf "%d", 600 * s }')"
