# Installed like any Linux tool: the programs in bin/ (the blank template beside the pack,
# where it looks first), the demos with their assets, the documents, the manual pages and the
# shell completions under share/; CPack wraps the same tree as a .deb and a .tar.gz.
include(GNUInstallDirs)

# The programs built as targets; a new tool is one more name here. Its manual page and
# completions come from its option table in tools/docgen.
set(BRONTAVEL_INSTALLED_TARGETS brontavel-blank brontavel-pack brontavel-render brontavel-studio)
# The programs whose manual page and completions brontavel-docgen writes.
set(BRONTAVEL_DOCUMENTED_PROGRAMS brontavel brontavel-blank brontavel-pack brontavel-render brontavel-studio)

# Nothing is copied from a tree that is not built whole (scripts/run builds three programs
# only): the install names what is missing before it copies the first file.
set(needed ${PROJECT_BINARY_DIR}/src/brontavel ${PROJECT_BINARY_DIR}/generated/changelog.gz)
foreach(target IN LISTS BRONTAVEL_INSTALLED_TARGETS)
  list(APPEND needed $<TARGET_FILE:${target}>)
endforeach()
set(check "set(missing)\n")
foreach(file IN LISTS needed)
  string(APPEND check "if(NOT EXISTS \"${file}\")\n  string(APPEND missing \"\\n  ${file}\")\nendif()\n")
endforeach()
install(CODE "${check}if(missing)
  message(FATAL_ERROR \"not built yet:\${missing}\\nbuild it all first: cmake --build ${PROJECT_BINARY_DIR}\")
endif()")

# The player carrying the default demo is made by packing, not linking.
install(PROGRAMS ${PROJECT_BINARY_DIR}/src/brontavel DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${BRONTAVEL_INSTALLED_TARGETS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The templates of the other systems, which the pack finds in share/brontavel/ beside bin/:
# the Windows blank (the windows preset's build puts it beside the Linux one) and the web
# page (left in the web preset's build).
install(PROGRAMS ${PROJECT_BINARY_DIR}/src/brontavel-blank.exe
  DESTINATION ${CMAKE_INSTALL_DATADIR}/brontavel OPTIONAL)
set(BRONTAVEL_WEB_PAGE ${PROJECT_SOURCE_DIR}/build/web/src/brontavel-blank.html CACHE FILEPATH
  "the web page template installed in share/brontavel/")
install(FILES ${BRONTAVEL_WEB_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/brontavel OPTIONAL)

# The demos as the build leaves them: each demo.toml beside the assets it names.
install(DIRECTORY ${PROJECT_BINARY_DIR}/demo/ DESTINATION ${CMAKE_INSTALL_DATADIR}/brontavel/demos)

# README.md beside docs/, so that its links hold; the copyright and the changelog where
# Debian keeps them (the changelog compressed, as Debian's policy asks).
set(docdir ${CMAKE_INSTALL_DATADIR}/doc/brontavel)
install(FILES README.md packaging/copyright DESTINATION ${docdir})
install(FILES ${PROJECT_BINARY_DIR}/generated/changelog.gz DESTINATION ${docdir})
install(DIRECTORY docs/ DESTINATION ${docdir}/docs)
install(CODE "set(BRONTAVEL_DOC_SOURCE \"${PROJECT_SOURCE_DIR}\")
include(\"${PROJECT_SOURCE_DIR}/cmake/InstalledDocs.cmake\")")

# Manual pages and completions, written at build time from the option tables --help prints.
set(generated ${PROJECT_BINARY_DIR}/generated)
set(outputs)
set(pages)
set(compressed)
foreach(program IN LISTS BRONTAVEL_DOCUMENTED_PROGRAMS)
  list(APPEND outputs ${generated}/man/${program}.1 ${generated}/bash/${program}
       ${generated}/zsh/_${program})
  list(APPEND pages ${generated}/man/${program}.1)
  list(APPEND compressed ${generated}/man/${program}.1.gz)
  install(FILES ${generated}/man/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${generated}/bash/${program}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  install(FILES ${generated}/zsh/_${program} DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
endforeach()
add_custom_command(OUTPUT ${outputs}
  COMMAND brontavel-docgen ${generated}
  DEPENDS brontavel-docgen
  COMMENT "Writing the manual pages and shell completions")
# Compressed without a name or time inside, so that the package is the same on every build.
add_custom_command(OUTPUT ${compressed} ${generated}/changelog.gz
  COMMAND gzip -9nkf ${pages}
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${generated}/changelog.gz
  DEPENDS ${outputs} ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the manual pages and the changelog")
add_custom_target(brontavel-manuals ALL DEPENDS ${outputs} ${compressed} ${generated}/changelog.gz)

set(CPACK_PACKAGE_NAME brontavel)
set(CPACK_PACKAGE_VENDOR "The Brontavel developers")
set(CPACK_PACKAGE_CONTACT "Brontavel developers <packages@brontavel.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "self-contained demo player, with its demo editor and headless renderer")
# Lines of at most 80 columns; CPack indents the ones after the first as a .deb wants.
set(CPACK_PACKAGE_DESCRIPTION "A demo player that carries a whole old-school demo in its own data slots:
starfields, raster bars, copper backgrounds, logos, scrollers, text pages,
vector and textured 3D objects and music. With it come the editor that packs
demos described in TOML into the player, a renderer that writes a demo's
frames, music or video without a display, and a browser studio that edits a
demo while it plays.")
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The shared libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The player offers the desktop's opener for a demo's link; its window works without it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xdg-utils)
# The packed players carry their libraries inside by design (a demo is handed out as one
# file); the overrides say so to lintian.
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME brontavel)
include(CPack)
