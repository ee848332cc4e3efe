#!/usr/bin/env bash
# The package check against small fake CMake caches: a folder of a declared
# package (or of one it pulls in) passes; a folder of a package outside the
# list fails and names the package.
set -euo pipefail
check="$1/tools/check-packages.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

qt_dir=$(dirname "$(dpkg -L qt6-base-dev | grep -m1 '/cmake/Qt6Core/Qt6CoreConfig.cmake$')")
git_dir=$(dirname "$(dpkg -L git | grep -m1 '^/usr/share/doc/git/')")

mkdir -p "$work/good" "$work/bad"
printf 'Qt6Core_DIR:PATH=%s\nGone_DIR:PATH=Gone_DIR-NOTFOUND\n' "$qt_dir" >"$work/good/CMakeCache.txt"
printf 'Qt6Core_DIR:PATH=%s\nStray_DIR:PATH=%s\n' "$qt_dir" "$git_dir" >"$work/bad/CMakeCache.txt"

failures=0
expect() { # name, expected exit code, expected text, command...
    local name=$1 code=$2 text=$3
    shift 3
    local out rc=0
    out=$("$@" 2>&1) || rc=$?
    if [[ $rc -ne $code || $out != *"$text"* ]]; then
        echo "FAILED: $name (exit $rc)"
        echo "$out"
        failures=$((failures + 1))
    else
        echo "ok: $name"
    fi
}

# qt6-base-dev declared, or pulled in by a declared package (qt6-charts-dev depends on it).
expect "declared package" 0 "every package" bash "$check" "$work/good" qt6-base-dev
expect "dependency of a declared package" 0 "every package" bash "$check" "$work/good" qt6-charts-dev
expect "package outside the list" 1 "git (for $git_dir)" bash "$check" "$work/bad" qt6-base-dev
expect "no cache" 2 "no $work/none/CMakeCache.txt" bash "$check" "$work/none" qt6-base-dev
((failures == 0))
