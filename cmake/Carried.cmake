# The players are handed to people whose machines have only what every Linux desktop has, so
# they carry every other library inside themselves: static builds of Debian's own sources
# (cmake/deps/, kept in the user's cache) and the static archives Debian ships. The engine
# libraries compile once against the system headers of the same versions; what they link is
# decided by the program at the top: a program with the BRONTAVEL_CARRIED property links the
# carried libraries, the tools and the tests link the system's shared ones.

# Sanitizer builds keep the system's libraries everywhere.
if(BRONTAVEL_SANITIZE)
  set(BRONTAVEL_HANDOUT OFF)
else()
  option(BRONTAVEL_HANDOUT "Link the players against the carried static libraries" ON)
endif()

# Libraries a player may still need from the receiving machine (glibc's parts); any other -l
# must resolve to a static archive.
set(BRONTAVEL_DESKTOP_LIBRARIES c m dl pthread rt)

if(BRONTAVEL_HANDOUT)
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/deps/carried.sh prefixes
    OUTPUT_VARIABLE carried_prefixes RESULT_VARIABLE carried_missing
    ERROR_VARIABLE carried_error OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(carried_missing)
    message(FATAL_ERROR "${carried_error}")
  endif()
  string(REPLACE "\n" ";" carried_prefixes "${carried_prefixes}")
  foreach(entry IN LISTS carried_prefixes)
    string(REGEX MATCH "^([^=]+)=(.*)$" entry "${entry}")
    set(BRONTAVEL_CARRIED_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endforeach()
  # A changed recipe names another build: configure again to find it.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/deps/carried.sh ${CMAKE_CURRENT_LIST_DIR}/deps/sdl2.sh
    ${CMAKE_CURRENT_LIST_DIR}/deps/ffmpeg.sh ${CMAKE_CURRENT_LIST_DIR}/deps/libopenmpt.sh
    ${CMAKE_CURRENT_LIST_DIR}/deps/libsidplayfp.sh)
  # What a player does not call, of our code and of the archives, falls away when it links.
  add_compile_options(-ffunction-sections -fdata-sections)
endif()

# An imported target of static archives from what pkg-config --static tells for MODULES,
# looked up first in PREFIX (a carried build; empty for Debian's own archives).
function(brontavel_static_library target prefix)
  cmake_parse_arguments(ARG "" "" "MODULES;LIBS" ${ARGN})
  set(flags ${ARG_LIBS})
  if(ARG_MODULES)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "PKG_CONFIG_PATH=${prefix}/lib/pkgconfig"
        ${PKG_CONFIG_EXECUTABLE} --static --libs ${ARG_MODULES}
      OUTPUT_VARIABLE found RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(failed)
      message(FATAL_ERROR "pkg-config knows no static ${ARG_MODULES} in ${prefix}")
    endif()
    separate_arguments(found UNIX_COMMAND "${found}")
    list(PREPEND flags ${found})
  endif()
  set(libraries)
  foreach(flag IN LISTS flags)
    if(flag MATCHES "^-L" OR flag STREQUAL "-lstdc++")
      # The compiler driver links the C++ library itself, statically for a player.
      continue()
    elseif(flag MATCHES "^-l(.+)$")
      set(name ${CMAKE_MATCH_1})
      if(name IN_LIST BRONTAVEL_DESKTOP_LIBRARIES)
        list(APPEND libraries ${flag})
        continue()
      endif()
      unset(archive)
      find_library(archive NAMES lib${name}.a HINTS ${prefix}/lib NO_CACHE)
      if(NOT archive)
        # The compiler's own run-time archives (libatomic) live beside the compiler.
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=lib${name}.a
          OUTPUT_VARIABLE archive OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT IS_ABSOLUTE "${archive}")
          set(archive "")
        endif()
      endif()
      if(NOT archive)
        message(FATAL_ERROR "A player needs ${name} but there is no static lib${name}.a; its Debian -dev package ships none")
      endif()
      list(APPEND libraries ${archive})
    else()
      list(APPEND libraries ${flag})
    endif()
  endforeach()
  # Of an archive named twice the last place counts: it comes after everything that uses it.
  list(REVERSE libraries)
  list(REMOVE_DUPLICATES libraries)
  list(REVERSE libraries)
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${libraries}")
endfunction()

# NAME is what the engine libraries link: the system's libraries SYSTEM when compiling and for
# most programs, the static CARRIED one when linking a player.
function(brontavel_dependency name)
  cmake_parse_arguments(ARG "" "CARRIED" "SYSTEM" ${ARGN})
  add_library(${name} INTERFACE)
  if(NOT BRONTAVEL_HANDOUT)
    target_link_libraries(${name} INTERFACE ${ARG_SYSTEM})
    return()
  endif()
  set(player $<BOOL:$<TARGET_PROPERTY:BRONTAVEL_CARRIED>>)
  target_link_libraries(${name} INTERFACE "$<${player}:${ARG_CARRIED}>"
                                          "$<$<NOT:${player}>:${ARG_SYSTEM}>")
  # The carried build is the same version as the system's: its headers are the system's.
  foreach(system IN LISTS ARG_SYSTEM)
    target_include_directories(${name} SYSTEM INTERFACE
      $<TARGET_PROPERTY:${system},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
endfunction()

if(BRONTAVEL_HANDOUT)
  brontavel_static_library(bv_carried_sdl2 ${BRONTAVEL_CARRIED_sdl2} MODULES sdl2)
  brontavel_static_library(bv_carried_ffmpeg ${BRONTAVEL_CARRIED_ffmpeg}
    MODULES libavformat libavcodec libswscale libavutil)
  brontavel_static_library(bv_carried_openmpt ${BRONTAVEL_CARRIED_libopenmpt} MODULES libopenmpt)
  brontavel_static_library(bv_carried_sidplayfp ${BRONTAVEL_CARRIED_libsidplayfp}
    MODULES libsidplayfp)
  brontavel_static_library(bv_carried_zlib "" MODULES zlib)
  brontavel_static_library(bv_carried_png "" MODULES libpng)
  brontavel_static_library(bv_carried_jpeg "" MODULES libjpeg)
  brontavel_static_library(bv_carried_gif "" LIBS -lgif)
endif()
brontavel_dependency(bv_sdl2 CARRIED bv_carried_sdl2 SYSTEM PkgConfig::SDL2)
brontavel_dependency(bv_ffmpeg CARRIED bv_carried_ffmpeg
  SYSTEM PkgConfig::AVFORMAT PkgConfig::AVCODEC PkgConfig::AVUTIL PkgConfig::SWSCALE)
brontavel_dependency(bv_openmpt CARRIED bv_carried_openmpt SYSTEM PkgConfig::OPENMPT)
brontavel_dependency(bv_sidplayfp CARRIED bv_carried_sidplayfp SYSTEM PkgConfig::SIDPLAYFP)
brontavel_dependency(bv_zlib CARRIED bv_carried_zlib SYSTEM PkgConfig::ZLIB)
brontavel_dependency(bv_png CARRIED bv_carried_png SYSTEM PkgConfig::PNG)
brontavel_dependency(bv_jpeg CARRIED bv_carried_jpeg SYSTEM JPEG::JPEG)
brontavel_dependency(bv_gif CARRIED bv_carried_gif SYSTEM GIF::GIF)

# A program handed out as one file: the carried libraries, the C++ library linked in, only
# what it uses, no symbol table, and nothing newer than glibc 2.34.
function(brontavel_handout_program target)
  if(NOT BRONTAVEL_HANDOUT)
    return()
  endif()
  set_target_properties(${target} PROPERTIES BRONTAVEL_CARRIED ON)
  # libgcc stays shared: its static unwinder asks glibc 2.35 for _dl_find_object.
  target_link_options(${target} PRIVATE -static-libstdc++ -Wl,--gc-sections -Wl,--as-needed
    -Wl,--wrap=hypot -Wl,--wrap=arc4random -s)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/handout/older_glibc.cpp)
endfunction()
