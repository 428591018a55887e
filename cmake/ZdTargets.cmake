# Helpers shared by every folder's CMakeLists.

# Fails the configure step when a file of a widget-free layer includes a GUI header:
# protocol, record and storage logic must build and test without a window.
function(zd_forbid_gui dir)
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.cpp)
    foreach(f IN LISTS sources)
        file(STRINGS ${f} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Qt(Widgets|Gui|PrintSupport)/|Q(Widget|Application|Painter|Image|Pixmap|Color|Font|Dialog|MessageBox|Printer)[>\"])")
        if(hits)
            message(FATAL_ERROR "${f} includes a GUI header in a widget-free layer: ${hits}")
        endif()
    endforeach()
endfunction()

# zd_library(name SOURCES ... LINK ... [NOGUI])
function(zd_library name)
    cmake_parse_arguments(ARG "NOGUI" "" "SOURCES;LINK" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
    if(ARG_NOGUI)
        zd_forbid_gui(${CMAKE_CURRENT_SOURCE_DIR})
    endif()
endfunction()

# zd_test(name [GUI] SOURCES ... LINK ...): one GoogleTest program, its cases registered with CTest.
# GUI programs get a QApplication (offscreen under CTest), the others a QCoreApplication.
function(zd_test name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LINK" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    # Full debug information about GoogleTest's expansions takes half a test file's compile time;
    # functions and line numbers are enough for a failing test's backtrace.
    target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
    if(ARG_GUI)
        set(main zd_test_main_gui)
    else()
        set(main zd_test_main)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock ${main})
    # The test's own folder, for the expected files beside it (__FILE__ may be relative).
    target_compile_definitions(${name} PRIVATE ZD_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
    # How ctest schedules the long ones (ZD_CPU_BOUND_TESTS, ZD_LONG_TESTS in tests/CMakeLists.txt).
    set(weight)
    if(name IN_LIST ZD_CPU_BOUND_TESTS)
        set(weight RESOURCE_GROUPS cpu:1 COST 1000)
    elseif(name IN_LIST ZD_LONG_TESTS)
        set(weight COST 500)
    endif()
    include(GoogleTest)
    # Listing the cases starts the program during the build: a busy machine may take a while.
    set(environment "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=C.UTF-8")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 300 PROPERTIES ENVIRONMENT "${environment}" ${weight})
    # The sanitizer build also runs the program whole, every case in one process (ctest -L whole):
    # a fault one case leaves to the next (an object freed under a reference kept across cases, a
    # static left dangling) shows only there, as each case alone runs in a fresh process. Its time is
    # the sum of its cases', so it is bounded as a whole and started first.
    if(ZD_SANITIZE)
        add_test(NAME ${name}.whole COMMAND ${name})
        if(NOT weight)
            set(weight COST 100)
        endif()
        set_tests_properties(${name}.whole PROPERTIES LABELS whole ENVIRONMENT "${environment}" TIMEOUT 3600
                                                      ${weight})
    endif()
endfunction()

# zd_test_folder(prefix [GUI] LINK ...): every *Test.cpp of the calling folder becomes its own test
# program, so one unfinished file never keeps the others from building.
function(zd_test_folder prefix)
    cmake_parse_arguments(ARG "GUI" "" "LINK" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
    foreach(t IN LISTS tests)
        get_filename_component(stem ${t} NAME_WE)
        if(ARG_GUI)
            zd_test(${prefix}_${stem} GUI SOURCES ${t} LINK ${ARG_LINK})
        else()
            zd_test(${prefix}_${stem} SOURCES ${t} LINK ${ARG_LINK})
        endif()
    endforeach()
endfunction()

# zd_glob_library(name [NOGUI] LINK ...): a library of every .cpp in the calling folder.
function(zd_glob_library name)
    cmake_parse_arguments(ARG "NOGUI" "" "LINK" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(ARG_NOGUI)
        zd_library(${name} NOGUI SOURCES ${sources} LINK ${ARG_LINK})
    else()
        zd_library(${name} SOURCES ${sources} LINK ${ARG_LINK})
    endif()
endfunction()

# zd_test_starts(test [PROGRAM] [SIMULATOR] [DEMO]): an end-to-end test that starts the real program
# (path in ZD4410_EXE), the instrument simulator on a pseudo-terminal (ZD_INSTRUMENT_SIM) and/or
# the demo launcher (ZD4410_DEMO).
function(zd_test_starts test)
    cmake_parse_arguments(ARG "PROGRAM;SIMULATOR;DEMO" "" "" ${ARGN})
    if(ARG_PROGRAM)
        target_compile_definitions(${test} PRIVATE ZD4410_EXE="$<TARGET_FILE:zd4410>")
        add_dependencies(${test} zd4410)
    endif()
    if(ARG_SIMULATOR)
        target_compile_definitions(${test} PRIVATE ZD_INSTRUMENT_SIM="$<TARGET_FILE:zd_instrument_sim>")
        add_dependencies(${test} zd_instrument_sim)
    endif()
    if(ARG_DEMO)
        target_compile_definitions(${test} PRIVATE ZD4410_DEMO="$<TARGET_FILE:zd4410_demo>")
        add_dependencies(${test} zd4410_demo)
    endif()
endfunction()
