#!/usr/bin/env bash
# Writes the shipped translation repository (resources/TrxRepository): the
# message files of DEU, ESP, FRA and PTG from tools/trx-message-translations.tsv
# and TrxDefine.xml, then the form files of ITA, DEU, ESP, FRA and PTG from the
# program's forms and tools/trx-form-translations.tsv, through the translation
# engine itself, so that the files are exactly what the program reads. Run it
# after changing a message table, a form's design texts or a translation, then
# commit the result.
#
#   bash tools/write-trx-repository.sh [build folder, default build-trx]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-trx}"
repository="$root/resources/TrxRepository"

cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target test_model test_ui
rm -rf "$repository"/{ITA,DEU,ESP,FRA,PTG} "$repository/TrxDefine.xml"
COURTNOTE_WRITE_TRX_REPOSITORY="$repository" "$build/tests/model/test_model" \
    --gtest_filter='TrxRepositoryFiles.ShippedFilesAreWhatTheEngineWrites'
QT_QPA_PLATFORM=offscreen COURTNOTE_WRITE_TRX_FORMS="$repository" "$build/tests/ui/test_ui" \
    --gtest_filter='TrxFormFiles.ShippedFormFilesAreWhatTheEngineWrites'
echo "Written: $repository"
