# Installed like any Linux tool: the programs in bin/ (the blank template beside the pack,
# where it looks first), the demos with their assets, the documents, the manual pages and the
# shell completions under share/; CPack wraps the same tree as a .deb and a .tar.gz.
include(GNUInstallDirs)

# The programs built as targets; a new tool is one more name here. Its manual page and
# completions come from its option table in tools/docgen.
set(BRONTAVEL_INSTALLED_TARGETS brontavel-blank brontavel-pack brontavel-render brontavel-studio)
# The programs whose manual page and completions brontavel-docgen writes.
set(BRONTAVEL_DOCUMENTED_PROGRAMS brontavel brontavel-pack brontavel-render brontavel-studio)

# The player carrying the default demo is made by packing, not linking.
install(PROGRAMS ${PROJECT_BINARY_DIR}/src/brontavel DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${BRONTAVEL_INSTALLED_TARGETS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The web page template beside the blank, where the web preset's build left it.
set(BRONTAVEL_WEB_PAGE ${PROJECT_SOURCE_DIR}/build/web/src/brontavel-blank.html CACHE FILEPATH
  "the web page template installed beside brontavel-blank")
install(FILES ${BRONTAVEL_WEB_PAGE} DESTINATION ${CMAKE_INSTALL_BINDIR} OPTIONAL)

# The demos as the build leaves them: each demo.toml beside the assets it names.
install(DIRECTORY ${PROJECT_BINARY_DIR}/demo/ DESTINATION ${CMAKE_INSTALL_DATADIR}/brontavel/demos)

# README.md beside docs/, so that its links hold.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brontavel)
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brontavel/docs)

# Manual pages and completions, written at build time from the option tables --help prints.
set(generated ${PROJECT_BINARY_DIR}/generated)
set(outputs)
foreach(program IN LISTS BRONTAVEL_DOCUMENTED_PROGRAMS)
  list(APPEND outputs ${generated}/man/${program}.1 ${generated}/bash/${program}
       ${generated}/zsh/_${program})
  install(FILES ${generated}/man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${generated}/bash/${program}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  install(FILES ${generated}/zsh/_${program} DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
endforeach()
add_custom_command(OUTPUT ${outputs}
  COMMAND brontavel-docgen ${generated}
  DEPENDS brontavel-docgen
  COMMENT "Writing the manual pages and shell completions")
add_custom_target(brontavel-manuals ALL DEPENDS ${outputs})

set(CPACK_PACKAGE_NAME brontavel)
set(CPACK_PACKAGE_VENDOR "The Brontavel developers")
set(CPACK_PACKAGE_CONTACT "The Brontavel developers <brontavel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "self-contained demo player, with its demo editor and headless renderer")
set(CPACK_PACKAGE_DESCRIPTION
    "A demo player that carries a whole old-school demo in its own data slots, the editor that packs demos described in TOML into it, and a renderer that writes a demo's frames, music or video without a display.")
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The shared libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The player offers the desktop's opener for a demo's link; its window works without it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xdg-utils)
include(CPack)
