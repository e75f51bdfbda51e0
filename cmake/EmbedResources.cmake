# Builds the picture files of a folder into a target: one generated .cpp with a
# byte array per file, and an index that platform/Resources.cpp searches.
# Included by the top-level CMakeLists.txt (vantorel_embed_resources); the build
# also runs this file as a script (cmake -P) to turn one file into its .cpp.

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED EMBED_INPUT)
  # Script mode: EMBED_INPUT (file), EMBED_OUTPUT (.cpp), EMBED_NAME, EMBED_SYMBOL.
  file(READ "${EMBED_INPUT}" hex HEX)
  string(REPEAT "[0-9a-f]" 32 sixteen_bytes)
  string(REGEX REPLACE "(${sixteen_bytes})" "\\1\n" hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  get_filename_component(file_name "${EMBED_INPUT}" NAME)
  file(WRITE "${EMBED_OUTPUT}.part"
"// Built-in resource ${EMBED_NAME}, generated from ${file_name}; do not edit.
#include <cstdint>

#include \"platform/Resources.h\"

namespace vantorel::resources {

namespace {
// One byte beyond the file, so that an empty file still makes an array.
alignas(16) const std::uint8_t Bytes[] = {
${hex}0x00};
}  // namespace

extern const TResourceEntry ${EMBED_SYMBOL};
const TResourceEntry ${EMBED_SYMBOL}{\"${EMBED_NAME}\", Bytes, sizeof Bytes - 1};

}  // namespace vantorel::resources
")
  file(RENAME "${EMBED_OUTPUT}.part" "${EMBED_OUTPUT}")
  return()
endif()

set(VANTOREL_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

# Embeds every *.jpg, *.jpeg, *.ico, *.bmp and *.png of `folder` that exists at
# configure time; the glob is checked again at each build, so files that appear
# later are picked up.
function(vantorel_embed_resources target folder)
  file(GLOB files CONFIGURE_DEPENDS
    "${folder}/*.jpg" "${folder}/*.jpeg" "${folder}/*.ico" "${folder}/*.bmp" "${folder}/*.png")
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/resources")
  set(names "")
  set(declarations "")
  set(entries "")
  foreach(file IN LISTS files)
    get_filename_component(base "${file}" NAME_WE)
    string(TOUPPER "${base}" name)
    if(name IN_LIST names)
      message(WARNING "Resource ${name} exists twice in ${folder}; ${file} is left out")
      continue()
    endif()
    list(APPEND names "${name}")
    string(MAKE_C_IDENTIFIER "Entry_${name}" symbol)
    set(out "${out_dir}/${symbol}.cpp")
    add_custom_command(OUTPUT "${out}"
      COMMAND "${CMAKE_COMMAND}" "-DEMBED_INPUT=${file}" "-DEMBED_OUTPUT=${out}"
              "-DEMBED_NAME=${name}" "-DEMBED_SYMBOL=${symbol}" -P "${VANTOREL_EMBED_SCRIPT}"
      DEPENDS "${file}" "${VANTOREL_EMBED_SCRIPT}"
      COMMENT "Embedding ${name}"
      VERBATIM)
    target_sources(${target} PRIVATE "${out}")
    string(APPEND declarations "extern const TResourceEntry ${symbol};\n")
    string(APPEND entries "    &resources::${symbol},\n")
  endforeach()

  if(entries STREQUAL "")
    set(table "std::span<const TResourceEntry* const> BuiltInResources() { return {}; }")
  else()
    set(table "namespace {\nconst TResourceEntry* const Entries[] = {\n${entries}};\n}  // namespace\n\n"
              "std::span<const TResourceEntry* const> BuiltInResources() { return Entries; }")
  endif()
  # Rewritten only when its text changes, so an unchanged set rebuilds nothing.
  file(CONFIGURE OUTPUT "${out_dir}/ResourceIndex.cpp" CONTENT
"// The table of built-in resources, generated from ${folder}; do not edit.
#include \"platform/Resources.h\"

namespace vantorel {

namespace resources {
${declarations}}  // namespace resources

${table}

}  // namespace vantorel
" @ONLY)
  target_sources(${target} PRIVATE "${out_dir}/ResourceIndex.cpp")
endfunction()
