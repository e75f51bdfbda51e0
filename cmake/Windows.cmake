# The Windows build, included by the top-level CMakeLists.txt when the target
# system is Windows: the neutral modules with the Win32 and the simulated
# backends (no Qt, XCB, PAM, fontconfig or FreeType), the pictures as Win32
# resources, the program Vantorel02.scr and the suites that need no Linux
# service. libjpeg comes from scripts/build-libjpeg-windows (JPEG_INCLUDE_DIR,
# JPEG_LIBRARY), libpng from scripts/build-libpng-windows (PNG_PNG_INCLUDE_DIR,
# PNG_LIBRARY, with MinGW's static zlib as ZLIB_LIBRARY).

# Neutral modules, the Windows entry code (startup/win32/) and the backends;
# main() stays out of the library, and so does the PNG writer of the headless
# render, a Linux tool.
file(GLOB VANTOREL_SOURCES CONFIGURE_DEPENDS
  startup/*.cpp startup/win32/*.cpp settings/*.cpp slideshow/*.cpp saver/*.cpp setup/*.cpp
  platform/*.cpp platform/sim/*.cpp platform/win32/*.cpp)
list(REMOVE_ITEM VANTOREL_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/startup/win32/main.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/sim/PngWriter.cpp)

add_library(vantorel02_lib STATIC ${VANTOREL_SOURCES})
target_include_directories(vantorel02_lib PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(vantorel02_lib PUBLIC VANTOREL_VERSION="${PROJECT_VERSION}")
# Windows 95 era ANSI entry points throughout: no UNICODE.
target_compile_definitions(vantorel02_lib PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0501)
target_link_libraries(vantorel02_lib PUBLIC JPEG::JPEG PNG::PNG user32 gdi32 advapi32 winmm comctl32 comdlg32 shell32 ole32)
vantorel_warnings(vantorel02_lib)

# The pictures, the icon and the glyphs as resources of every program that links the library.
include(cmake/WindowsResources.cmake)
vantorel_windows_resources(vantorel02_lib ${CMAKE_CURRENT_SOURCE_DIR}/assets)

add_executable(vantorel02 WIN32 startup/win32/main.cpp)
target_link_libraries(vantorel02 PRIVATE vantorel02_lib)
set_target_properties(vantorel02 PROPERTIES OUTPUT_NAME Vantorel02 SUFFIX .scr)
vantorel_warnings(vantorel02)
# The host shows the preview only for an executable marked for Windows 4.0
# (the 64-bit loader wants 5.2 at the least).
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  target_link_options(vantorel02 PRIVATE
    -Wl,--major-subsystem-version,4,--minor-subsystem-version,0,--major-os-version,4,--minor-os-version,0)
else()
  target_link_options(vantorel02 PRIVATE
    -Wl,--major-subsystem-version,5,--minor-subsystem-version,2,--major-os-version,5,--minor-os-version,2)
endif()
# The release build ships without debug information.
target_link_options(vantorel02 PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
install(TARGETS vantorel02 RUNTIME DESTINATION .)

if(VANTOREL_TESTS)
  enable_testing()
  include(cmake/WindowsTests.cmake)
endif()
