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
    if(ARG_GUI)
        set(main zd_test_main_gui)
    else()
        set(main zd_test_main)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock ${main})
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=C.UTF-8")
endfunction()
