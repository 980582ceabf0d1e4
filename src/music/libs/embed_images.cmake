# Writes the library images into a C++ source for the web page, which knows them by their
# bytes: cmake -DOUTPUT=... -DIMAGES=player.dll|spectrum.dll -P
string(REPLACE "|" ";" IMAGES "${IMAGES}")
set(text "// Written by embed_images.cmake from the built library images; do not edit.\n#include \"music/library_images.h\"\n\nnamespace brontavel {\n")
set(names kPlayerLibraryImage kSpectrumLibraryImage)
foreach(image name IN ZIP_LISTS IMAGES names)
  file(READ ${image} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(APPEND text "namespace {\nconst uint8_t ${name}Bytes[] = {${bytes}};\n}  // namespace\nconst LibraryImage ${name} = {${name}Bytes, ${size}};\n")
endforeach()
string(APPEND text "\n}  // namespace brontavel\n")
file(WRITE ${OUTPUT} "${text}")
