# The pictures of a folder as Win32 resources: a generated .rc with every
# *.jpg, *.jpeg, *.ico, *.bmp and *.png as RCDATA under its upper-case base
# name (what platform/Resources.h looks up), the icon MAINICON also as the
# program's icon, and a generated table of the names for BuiltInResources()
# (platform/win32/Win32Resources.cpp), and the version resource (product
# name, version and description that Windows shows in the file's
# properties) from the project's version. The .rc is an interface source of
# `target`, so every program that links it carries the resources.

function(vantorel_windows_resources target folder)
  file(GLOB files CONFIGURE_DEPENDS
    "${folder}/*.jpg" "${folder}/*.jpeg" "${folder}/*.ico" "${folder}/*.bmp" "${folder}/*.png")
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/resources")
  set(names "")
  set(rc_lines "")
  set(name_lines "")
  foreach(file IN LISTS files)
    get_filename_component(base "${file}" NAME_WE)
    string(TOUPPER "${base}" name)
    if(name IN_LIST names)
      message(WARNING "Resource ${name} exists twice in ${folder}; ${file} is left out")
      continue()
    endif()
    list(APPEND names "${name}")
    if(name STREQUAL "MAINICON")
      string(APPEND rc_lines "MAINICON ICON \"${file}\"\n")
    endif()
    string(APPEND rc_lines "${name} RCDATA \"${file}\"\n")
    string(APPEND name_lines "    \"${name}\",\n")
  endforeach()
  if(name_lines STREQUAL "")
    set(name_lines "    \"\",\n")
  endif()

  set(version_commas "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  file(CONFIGURE OUTPUT "${out_dir}/Vantorel02.rc" CONTENT
"// The built-in pictures, icon and glyphs, generated from ${folder}, and the
// version resource; do not edit.
${rc_lines}
1 VERSIONINFO
FILEVERSION ${version_commas}
PRODUCTVERSION ${version_commas}
FILEFLAGSMASK 0x3F
FILEFLAGS 0
FILEOS 0x40004
FILETYPE 1
FILESUBTYPE 0
BEGIN
  BLOCK \"StringFileInfo\"
  BEGIN
    BLOCK \"040904E4\"
    BEGIN
      VALUE \"CompanyName\", \"Vantorel\"
      VALUE \"FileDescription\", \"Vantorel Screen Saver 02: slideshow screen saver\"
      VALUE \"FileVersion\", \"${PROJECT_VERSION}\"
      VALUE \"InternalName\", \"Vantorel02\"
      VALUE \"LegalCopyright\", \"Copyright (C) 2024 Vantorel\"
      VALUE \"OriginalFilename\", \"Vantorel02.scr\"
      VALUE \"ProductName\", \"Vantorel Screen Saver 02\"
      VALUE \"ProductVersion\", \"${PROJECT_VERSION}\"
    END
  END
  BLOCK \"VarFileInfo\"
  BEGIN
    VALUE \"Translation\", 0x409, 1252
  END
END
" @ONLY)
  file(CONFIGURE OUTPUT "${out_dir}/ResourceNames.cpp" CONTENT
"// The names of the built-in resources, generated from ${folder}; do not edit.
#include <span>
#include <string_view>

namespace vantorel::win32 {

namespace {
const std::string_view Names[] = {
${name_lines}};
}  // namespace

std::span<const std::string_view> ResourceNames() { return Names; }

}  // namespace vantorel::win32
" @ONLY)
  target_sources(${target} PRIVATE "${out_dir}/ResourceNames.cpp")
  target_sources(${target} INTERFACE "${out_dir}/Vantorel02.rc")
  set_source_files_properties("${out_dir}/Vantorel02.rc" PROPERTIES OBJECT_DEPENDS "${files}")
endfunction()
