# What the build needs to make the fonts of the images folder: Python 3 with
# Debian's fontTools (the scoreboard's dot-matrix font) and the icon font's npm
# package, installed by `npm ci --ignore-scripts` from the committed lock file.

# Debian's interpreter first: apt installs fontTools for it, not for others on PATH.
find_program(COURTNOTE_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT COURTNOTE_PYTHON)
    find_program(COURTNOTE_PYTHON NAMES python3 REQUIRED)
endif()
execute_process(COMMAND ${COURTNOTE_PYTHON} -c "import fontTools"
                RESULT_VARIABLE _fonttools_missing OUTPUT_QUIET ERROR_QUIET)
if(_fonttools_missing)
    message(FATAL_ERROR "${COURTNOTE_PYTHON} cannot import fontTools: "
                        "apt-get install python3-fonttools (tools/courtnote.sh does it)")
endif()

set(COURTNOTE_MDI_DIR ${PROJECT_SOURCE_DIR}/node_modules/@mdi/font
    CACHE PATH "The @mdi/font package (npm ci --ignore-scripts)")
set(COURTNOTE_MDI_CSS ${COURTNOTE_MDI_DIR}/css/materialdesignicons.css)
set(COURTNOTE_MDI_TTF ${COURTNOTE_MDI_DIR}/fonts/materialdesignicons-webfont.ttf)
set(COURTNOTE_MDI_LICENSE ${COURTNOTE_MDI_DIR}/LICENSE)
foreach(_f IN ITEMS ${COURTNOTE_MDI_CSS} ${COURTNOTE_MDI_TTF} ${COURTNOTE_MDI_LICENSE})
    if(NOT EXISTS ${_f})
        message(FATAL_ERROR "${_f} is missing: run `npm ci --ignore-scripts` in "
                            "${PROJECT_SOURCE_DIR} (tools/courtnote.sh does it)")
    endif()
endforeach()
