# Run at install time, after README.md and docs/ are copied: the installed README and tutorial
# name the programs as they are on PATH and the demos where they are installed, not the build
# tree, with a note at the top saying so. BRONTAVEL_DOC_SOURCE is the source folder.
set(docdir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/doc/brontavel")
set(demos "${CMAKE_INSTALL_PREFIX}/share/brontavel/demos")
set(note "> This is the installed copy: its commands name the programs as they are found on PATH \
and the demos in `${demos}/`. In a clone of the sources the programs are in \
`build/release/tools/` and `build/release/src/`, the demos in `build/release/demo/`, once \
`scripts/run` or `cmake --build build/release` has built them.\n")
foreach(doc README.md docs/first-demo.md)
  file(READ "${BRONTAVEL_DOC_SOURCE}/${doc}" text)
  string(REPLACE "build/release/tools/" "" text "${text}")
  string(REPLACE "build/release/src/brontavel-blank" "brontavel-blank" text "${text}")
  string(REGEX REPLACE "build/release/src/brontavel([^-])" "brontavel\\1" text "${text}")
  string(REPLACE "build/release/demo" "${demos}" text "${text}")
  # The note goes below the title line.
  string(FIND "${text}" "\n" titleEnd)
  math(EXPR bodyStart "${titleEnd} + 1")
  string(SUBSTRING "${text}" 0 ${bodyStart} title)
  string(SUBSTRING "${text}" ${bodyStart} -1 body)
  file(WRITE "${docdir}/${doc}" "${title}\n${note}${body}")
endforeach()
