# cmake -DOUTPUT=FILE.cpp -DFILES="a.asm;b.asm" -P embed_library.cmake
# Writes the include library into a C++ source: each file's bytes as an array, and the table of the
# files by name that include_library.cpp serves.
set(arrays "")
set(table "")
set(index 0)
foreach(file IN LISTS FILES)
  get_filename_component(name ${file} NAME)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Sixteen bytes a line keeps the generated file readable.
  string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
  string(APPEND arrays "constexpr unsigned char File${index}[] = {\n    ${bytes}};\n")
  string(APPEND table "    {\"${name}\", File${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.new "// Made by tools/asm/embed_library.cmake from the include library's sources; do not edit.
#include \"tools/asm/include_library.h\"

namespace tivaloren::assembler::embedded {
namespace {

${arrays}
}  // namespace

const EmbeddedFile Files[] = {
${table}};
const size_t FileCount = ${index};

}  // namespace tivaloren::assembler::embedded
")
# Only a changed library touches the output, so nothing else rebuilds.
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
