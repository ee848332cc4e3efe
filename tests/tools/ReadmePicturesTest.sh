#!/usr/bin/env bash
# Every picture the README shows is in the repository, under docs/, and is a
# PNG; a README without pictures fails too, as its guide shows them.
set -euo pipefail
root="$1"
readme="$root/README.md"
mapfile -t pictures < <(grep -oE '!\[[^]]*\]\([^)]+\)' "$readme" | sed -E 's/.*\(([^)]+)\)/\1/')
if ((${#pictures[@]} == 0)); then
    echo "README.md shows no picture"
    exit 1
fi
failures=0
for picture in "${pictures[@]}"; do
    case $picture in
    docs/*.png) ;;
    *)
        echo "not a PNG under docs/: $picture"
        failures=$((failures + 1))
        continue
        ;;
    esac
    if [[ ! -f $root/$picture ]]; then
        echo "missing: $picture"
        failures=$((failures + 1))
    elif [[ $(head -c 8 "$root/$picture" | od -An -tx1 | tr -d ' \n') != 89504e470d0a1a0a ]]; then
        echo "not a PNG file: $picture"
        failures=$((failures + 1))
    fi
done
echo "${#pictures[@]} pictures, $failures faults"
((failures == 0))
