# Precompiled headers: one per level of the layers (cmake/pch/<level>.h), the
# standard, Qt and (over the platform layer) platform headers that the sources
# of the level read most. Each is compiled once, by a small library of its own
# (cn_pch_<level>) that sees only what the level may see, and every library and
# program of the level reuses that compile: a header of some 200 MB takes a
# dozen seconds of CPU to make, so one per target would cost more than most
# targets' sources. Reuse needs the same compile flags, which the top
# CMakeLists.txt sets for every target alike; a compile that cannot use the
# header says so (-Winvalid-pch), and with -Werror that stops the build.
#
# They save about a third of a cold build's CPU time. ccache does not reuse a
# compile that reads a precompiled header (unless told to be sloppy about it),
# so a build through a compiler launcher goes without them by default.
if(CMAKE_CXX_COMPILER_LAUNCHER)
    set(_pch_default OFF)
else()
    set(_pch_default ON)
endif()
option(COURTNOTE_PCH "Precompile the common headers of each library and test program"
       ${_pch_default})

# What each level's header reads: the libraries whose include roots it needs.
set(_courtnote_pch_Core Qt6::Core)
set(_courtnote_pch_Gui Qt6::Gui)
set(_courtnote_pch_Widgets Qt6::Widgets)
set(_courtnote_pch_Foundation cn_rtl cn_db cn_gui)
set(_courtnote_pch_Controls cn_rtl cn_db cn_gui cn_ui_platform)
set(_courtnote_pch_Tests Qt6::Widgets GTest::gtest)

# The level of each source folder's library (a folder and those under it).
set(_courtnote_pch_of
    platform/rtl Core platform/comp Core platform/db Core platform/xslt Core
    platform/pdf Core
    platform/os Gui platform/gui Gui platform/ui Widgets
    foundation Foundation model Foundation reports Foundation
    controls Controls ui Controls)

function(courtnote_precompile target level)
    if(NOT COURTNOTE_PCH)
        return()
    endif()
    set(_donor cn_pch_${level})
    if(NOT TARGET ${_donor})
        add_library(${_donor} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/Empty.cpp)
        set_target_properties(${_donor} PROPERTIES AUTOMOC OFF)
        target_link_libraries(${_donor} PRIVATE ${_courtnote_pch_${level}})
        target_precompile_headers(${_donor} PRIVATE
            $<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/cmake/pch/${level}.h>)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${_donor})
endfunction()

# One static library per source folder, and one per sub-folder of platform/.
# Sources are picked up by glob, so a new module (a header/source pair) needs
# no edit of the build files.
#
# Each library publishes an include root of its own that holds only its folder
# (a link under the build tree), so a source file sees the headers of the
# libraries it links and of no other: an include the layers do not allow fails
# to compile instead of linking by accident.
function(courtnote_library name)
    cmake_parse_arguments(ARG "" "DIR" "DEPS;EXCLUDE" ${ARGN})
    if(ARG_DIR)
        set(_dir ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR})
    else()
        set(_dir ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_dir})
    set(_root ${PROJECT_BINARY_DIR}/include-roots/${name})
    get_filename_component(_parent ${_root}/${_rel} DIRECTORY)
    file(MAKE_DIRECTORY ${_parent})
    file(CREATE_LINK ${_dir} ${_root}/${_rel} SYMBOLIC)

    file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${_dir}/*.cpp ${_dir}/*.h)
    foreach(_ex IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM _src ${_dir}/${_ex})
    endforeach()
    set(_cpp ${_src})
    list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
    if(_cpp)
        add_library(${name} STATIC ${_src})
        target_include_directories(${name} PUBLIC ${_root})
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
        set(_pch_of ${_courtnote_pch_of})
        while(_pch_of)
            list(POP_FRONT _pch_of _folder _level)
            if(_rel STREQUAL _folder OR _rel MATCHES "^${_folder}/")
                courtnote_precompile(${name} ${_level})
                break()
            endif()
        endwhile()
    else()
        # A folder whose modules have not been written yet.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${_root})
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# One GoogleTest executable per test folder, with the shared test main.
#
# CTest runs it as SHARDS entries (GoogleTest's sharding; COURTNOTE_TEST_SHARDS
# unless given), each one process that runs its share of the cases in shuffled
# order: starting a sanitized Qt program costs more than most cases, so a
# process per case would spend the run starting processes, and the shuffle
# makes a case that leans on another's leftovers fail here rather than later.
# A failing case is named, with its message, in the output of its shard.
#
# A suite that needs a process of its own (it kills, crashes or runs a child
# program, or waits on one) is named in OWN_PROCESS: it becomes an entry of its
# own, <name>.<suite>, labelled "process", and leaves the shards. EXCLUDE leaves
# out files that another executable of the folder runs (a test of a real
# external program).
set(COURTNOTE_TEST_SHARDS 4 CACHE STRING "CTest entries each test executable is split into")

# Every TIMEOUT below and in the tests' folders is a hang detector: a limit a
# quiet machine stays far below, scaled when CTest runs by
# COURTNOTE_TEST_TIME_SCALE (cmake/TestTimeLimits.cmake), never a speed test.
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
             ${CMAKE_CURRENT_LIST_DIR}/TestTimeLimits.cmake)

function(courtnote_tests name)
    cmake_parse_arguments(ARG "" "SHARDS" "DEPS;OWN_PROCESS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(_ex IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM _src ${CMAKE_CURRENT_SOURCE_DIR}/${_ex})
    endforeach()
    if(NOT _src)
        return()
    endif()
    add_executable(${name} ${_src})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} cn_test_support GTest::gtest GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        COURTNOTE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        COURTNOTE_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
        COURTNOTE_STAGE_DIR="${COURTNOTE_STAGE_DIR}")
    courtnote_precompile(${name} Tests)

    set(_env QT_QPA_PLATFORM=offscreen GTEST_SHUFFLE=1)
    set(_own)
    foreach(_suite IN LISTS ARG_OWN_PROCESS)
        add_test(NAME ${name}.${_suite} COMMAND ${name} --gtest_filter=${_suite}.*)
        set_tests_properties(${name}.${_suite} PROPERTIES
            ENVIRONMENT "${_env}" LABELS process TIMEOUT 300)
        list(APPEND _own ${_suite}.*)
    endforeach()
    set(_filter)
    if(_own)
        list(JOIN _own ":" _own)
        set(_filter --gtest_filter=-${_own})
    endif()

    set(_shards ${COURTNOTE_TEST_SHARDS})
    if(ARG_SHARDS)
        set(_shards ${ARG_SHARDS})
    endif()
    math(EXPR _last "${_shards} - 1")
    foreach(_index RANGE ${_last})
        math(EXPR _number "${_index} + 1")
        set(_test ${name}.shard${_number}of${_shards})
        add_test(NAME ${_test} COMMAND ${name} ${_filter})
        set_tests_properties(${_test} PROPERTIES
            ENVIRONMENT "${_env};GTEST_TOTAL_SHARDS=${_shards};GTEST_SHARD_INDEX=${_index}"
            LABELS unit TIMEOUT 300)
    endforeach()
endfunction()

# $<LINK_LIBRARY:AS_NEEDED,...>: shared libraries a program gets only when it
# uses them (set here, at the top, as every linking folder reads it).
set(CMAKE_LINK_LIBRARY_USING_AS_NEEDED "LINKER:--push-state,--as-needed" "<LINK_ITEM>"
    "LINKER:--pop-state")
set(CMAKE_LINK_LIBRARY_USING_AS_NEEDED_SUPPORTED TRUE)
