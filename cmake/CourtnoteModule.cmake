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
    else()
        # A folder whose modules have not been written yet.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${_root})
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# One GoogleTest executable per test folder, with the shared test main; each
# test case is its own CTest entry. EXCLUDE leaves out files that another
# executable of the folder runs (a test of a real external program).
function(courtnote_tests name)
    cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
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
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                   TIMEOUT 300)
endfunction()

# $<LINK_LIBRARY:AS_NEEDED,...>: shared libraries a program gets only when it
# uses them (set here, at the top, as every linking folder reads it).
set(CMAKE_LINK_LIBRARY_USING_AS_NEEDED "LINKER:--push-state,--as-needed" "<LINK_ITEM>"
    "LINKER:--pop-state")
set(CMAKE_LINK_LIBRARY_USING_AS_NEEDED_SUPPORTED TRUE)
