# The test suites of the Windows build: every tests/*_test.cpp that includes
# no header of a Linux backend (Qt, XCB, platform/qt, posix, x11) or of the
# Linux entry code (startup/linux), built against GoogleTest from Debian's
# source (/usr/src/googletest) and run under
# Wine through the toolchain's emulator. The tests are listed when ctest runs
# (PRE_TEST), inside the prepared prefix.
include(GoogleTest)

set(VANTOREL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source tree")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${VANTOREL_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

file(GLOB VANTOREL_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
foreach(source ${VANTOREL_TEST_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  # A suite that includes a header of a Linux backend or entry is a Linux suite.
  file(STRINGS ${source} linux_includes REGEX "#include [<\"](platform/(qt|posix|x11)/|startup/linux/|Q[A-Z]|xcb/)")
  if(linux_includes)
    continue()
  endif()
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE vantorel02_lib GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE VANTOREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  vantorel_warnings(${name})
  # MinGW's GCC 12 takes the suite's own operator delete (over std::free) for
  # a mismatch with the library's operator new.
  if(name STREQUAL "forms_test")
    target_compile_options(${name} PRIVATE -Wno-mismatched-new-delete)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
endforeach()

# Two Win32 tools of the Wine end-to-end scripts (tests/wine/*_test.sh), in
# tests/ of the build folder: a stand-in host window for the preview, and a
# message posted from another process.
foreach(tool host_window post_message)
  add_executable(wine_${tool} ${CMAKE_CURRENT_SOURCE_DIR}/tests/wine/${tool}.cpp)
  target_compile_definitions(wine_${tool} PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX)
  target_link_libraries(wine_${tool} PRIVATE user32 gdi32)
  set_target_properties(wine_${tool} PROPERTIES OUTPUT_NAME ${tool} RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  vantorel_warnings(wine_${tool})
endforeach()

# The version resource that every program of the library carries, read back
# through the system's version API.
add_executable(version_info_test ${CMAKE_CURRENT_SOURCE_DIR}/tests/wine/version_info_test.cpp)
target_link_libraries(version_info_test PRIVATE vantorel02_lib version GTest::gtest GTest::gtest_main)
vantorel_warnings(version_info_test)
gtest_discover_tests(version_info_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)

# The setup dialog on the Win32 common controls: font, frame, tab order, arrow keys.
add_executable(setup_dialog_test ${CMAKE_CURRENT_SOURCE_DIR}/tests/wine/setup_dialog_test.cpp)
target_link_libraries(setup_dialog_test PRIVATE vantorel02_lib GTest::gtest GTest::gtest_main)
vantorel_warnings(setup_dialog_test)
gtest_discover_tests(setup_dialog_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
