#!/usr/bin/env bash
# Courtnote built as a sub-project of another: its include roots and staged
# tree come from its own folders, not from the host project's.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$source_dir/tests/programs/subproject" -B "$work" -G Ninja \
    -DCOURTNOTE_DIR="$source_dir" -DCMAKE_BUILD_TYPE=Debug >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; exit 1; }
cmake --build "$work" --target cn_rtl stage >"$work/build.log" 2>&1 || { tail -40 "$work/build.log"; exit 1; }
for path in "$work/courtnote/include-roots/cn_rtl/platform/rtl/SysUtils.h" \
    "$work/courtnote/stage/bin/Courtnote.ini" "$work/courtnote/stage/TrxRepository/TrxDefine.xml"; do
    [[ -e $path ]] || { echo "missing: $path"; exit 1; }
done
for path in "$work/include-roots" "$work/stage"; do
    [[ ! -e $path ]] || { echo "written into the host's folder: $path"; exit 1; }
done
echo "ok: built as a sub-project"
