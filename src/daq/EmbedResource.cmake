# cmake -DIN=<file> -DOUT=<source> -DNAME=<symbol> -P EmbedResource.cmake
# Writes a C++ source defining daq::<NAME>[] with the file's bytes and
# daq::<NAME>Size.
file(READ "${IN}" _hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
file(WRITE "${OUT}.tmp"
  "// Generated from ${IN}; do not edit.\n"
  "#include <cstddef>\n"
  "namespace daq {\n"
  "extern const unsigned char ${NAME}[] = {${_bytes}};\n"
  "extern const std::size_t ${NAME}Size = sizeof(${NAME});\n"
  "}\n")
file(RENAME "${OUT}.tmp" "${OUT}")
