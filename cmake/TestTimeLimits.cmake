# Read by CTest, not by CMake: the build tree's top test file includes it
# before any test is declared (TEST_INCLUDE_FILES, set in CourtnoteModule.cmake).
#
# Every TIMEOUT of a test entry is a hang detector, never a speed test: it is
# the limit a run on a quiet machine stays far below, multiplied when CTest
# reads the tests by COURTNOTE_TEST_TIME_SCALE (a positive number, default 1;
# the test command sets it from the load it sees, a user may set it). The test
# programs and the real-input runner scale their own waits by the same variable,
# so a limit inside a test still comes before CTest's.
#
# CTest has no multiplier of its own for TIMEOUT properties, so the command
# that sets them is wrapped: a TIMEOUT given anywhere below is scaled.

set(_courtnote_time_tenths 10)
if("$ENV{COURTNOTE_TEST_TIME_SCALE}" MATCHES "^([0-9]+)(\\.([0-9]))?[0-9]*$")
    set(_courtnote_time_tenths "${CMAKE_MATCH_1}${CMAKE_MATCH_3}")
    # Quoted: a group that matched nothing leaves its variable unset, and an
    # unset name in if() is compared as the name itself.
    if("${CMAKE_MATCH_3}" STREQUAL "")
        string(APPEND _courtnote_time_tenths 0)
    endif()
    math(EXPR _courtnote_time_tenths "${_courtnote_time_tenths}")
    if(_courtnote_time_tenths LESS 1)
        set(_courtnote_time_tenths 1)
    endif()
elseif(NOT "$ENV{COURTNOTE_TEST_TIME_SCALE}" STREQUAL "")
    message(FATAL_ERROR "COURTNOTE_TEST_TIME_SCALE must be a positive number such as 1 or 2.5, "
                        "not \"$ENV{COURTNOTE_TEST_TIME_SCALE}\"")
endif()

function(set_tests_properties)
    # Each argument passed on as it came (a list value such as ENVIRONMENT
    # keeps its semicolons), the one after TIMEOUT scaled, rounded up.
    set(_call)
    set(_scale_next FALSE)
    math(EXPR _last "${ARGC} - 1")
    foreach(_i RANGE ${_last})
        set(_arg "${ARGV${_i}}")
        if(_scale_next AND _arg MATCHES "^[0-9]+$")
            math(EXPR _arg "(${_arg} * ${_courtnote_time_tenths} + 9) / 10")
        endif()
        string(APPEND _call " [==[${_arg}]==]")
        if(_arg STREQUAL "TIMEOUT")
            set(_scale_next TRUE)
        else()
            set(_scale_next FALSE)
        endif()
    endforeach()
    cmake_language(EVAL CODE "_set_tests_properties(${_call})")
endfunction()
