#!/usr/bin/env bash
# CTest's time limits follow COURTNOTE_TEST_TIME_SCALE: a test file of its own
# that includes the scaling, read by CTest at each scale of the table.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/CTestTestfile.cmake" <<CTEST
include("$source_dir/cmake/TestTimeLimits.cmake")
add_test(limited "/bin/true")
set_tests_properties(limited PROPERTIES TIMEOUT "600" ENVIRONMENT "A=1;B=2" LABELS "x")
CTEST
# scale (empty: unset) | the limit CTest must hold
cases=(
    "|600"
    "1|600"
    "4|2400"
    "3.0|1800"
    "2.5|1500"
    "0.2|120"
    "0.04|60"
)
failed=0
for case in "${cases[@]}"; do
    scale=${case%%|*}
    expected=${case#*|}
    if [[ -z $scale ]]; then
        json=$(cd "$work" && env -u COURTNOTE_TEST_TIME_SCALE ctest --show-only=json-v1)
    else
        json=$(cd "$work" && COURTNOTE_TEST_TIME_SCALE=$scale ctest --show-only=json-v1)
    fi
    got=$(python3 -c '
import json, sys
properties = {p["name"]: p["value"] for p in json.load(sys.stdin)["tests"][0]["properties"]}
print("%g %s" % (properties["TIMEOUT"], ",".join(properties["ENVIRONMENT"])))' <<<"$json")
    if [[ $got != "$expected A=1,B=2" ]]; then
        echo "scale '$scale': CTest holds '$got', expected '$expected A=1,B=2'"
        failed=1
    fi
done
# A scale that is not a positive number stops CTest, naming it.
if output=$(cd "$work" && COURTNOTE_TEST_TIME_SCALE=fast ctest --show-only=json-v1 2>&1); then
    echo "scale 'fast' was taken"
    failed=1
elif [[ $output != *'COURTNOTE_TEST_TIME_SCALE must be a positive number'*'"fast"'* ]]; then
    echo "scale 'fast' refused without naming it: $output"
    failed=1
fi
[[ $failed == 0 ]] && echo "ok: time limits scaled"
exit $failed
