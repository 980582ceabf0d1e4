# The libraries a Windows program carries: the static builds of cmake/deps/windows/ (made by
# `cmake/deps/carried.sh --platform windows build`, kept in the user's cache), as the targets
# the engine links on Linux: bv_sdl2, bv_png, bv_jpeg, bv_gif, bv_ffmpeg, bv_openmpt,
# bv_sidplayfp and PkgConfig::ZLIB. Each brings its headers and the Windows system libraries
# it calls, and links with the C and C++ run-times and the thread library inside the program,
# so that a program needs no DLL beside it, only what every Windows has. A program's main()
# stays its own: SDL's header does not rename it, and no WinMain of SDL's is linked.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
  message(FATAL_ERROR "CarriedWindows.cmake is for a build with cmake/toolchains/mingw-w64-x86_64.cmake")
endif()
find_package(PkgConfig REQUIRED)

execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/deps/carried.sh --platform windows prefixes
  OUTPUT_VARIABLE carried_prefixes RESULT_VARIABLE carried_missing
  ERROR_VARIABLE carried_error OUTPUT_STRIP_TRAILING_WHITESPACE)
if(carried_missing)
  message(FATAL_ERROR "${carried_error}")
endif()
string(REPLACE "\n" ";" carried_prefixes "${carried_prefixes}")
set(carried_pkgconfig_path)
set(carried_library_dirs)
foreach(entry IN LISTS carried_prefixes)
  string(REGEX MATCH "^([^=]+)=(.*)$" entry "${entry}")
  set(BRONTAVEL_WINDOWS_CARRIED_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  list(APPEND carried_pkgconfig_path "${CMAKE_MATCH_2}/lib/pkgconfig")
  list(APPEND carried_library_dirs "${CMAKE_MATCH_2}/lib")
endforeach()
string(REPLACE ";" ":" carried_pkgconfig_path "${carried_pkgconfig_path}")
# A changed recipe names another build: configure again to find it.
file(GLOB carried_recipes ${CMAKE_CURRENT_LIST_DIR}/deps/windows/*)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/deps/carried.sh ${carried_recipes})

# The DLLs every Windows 10 has, and the archives of the compiler and of mingw-w64 that link
# into the program; any other -l must be one of the carried archives.
set(BRONTAVEL_WINDOWS_SYSTEM_LIBRARIES kernel32 user32 gdi32 shell32 ole32 oleaut32 advapi32
  imm32 version winmm setupapi shlwapi bcrypt rpcrt4 uuid dxguid m mingw32 mingwex msvcrt
  moldname atomic)
set(BRONTAVEL_WINDOWS_STATIC_RUNTIME -static -static-libgcc -static-libstdc++)

# TARGET from what pkg-config --static tells for MODULES among the carried builds, and LIBS.
function(brontavel_windows_library target)
  cmake_parse_arguments(ARG "" "" "MODULES;LIBS" ${ARGN})
  set(flags ${ARG_LIBS})
  set(includes)
  if(ARG_MODULES)
    foreach(what libs cflags)
      execute_process(COMMAND ${CMAKE_COMMAND} -E env "PKG_CONFIG_LIBDIR=${carried_pkgconfig_path}"
          ${PKG_CONFIG_EXECUTABLE} --static --${what} ${ARG_MODULES}
        OUTPUT_VARIABLE found RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(failed)
        message(FATAL_ERROR "pkg-config knows no carried Windows ${ARG_MODULES}")
      endif()
      separate_arguments(found UNIX_COMMAND "${found}")
      if(what STREQUAL "libs")
        list(PREPEND flags ${found})
      else()
        foreach(flag IN LISTS found)
          if(flag MATCHES "^-I(.+)$")
            list(APPEND includes ${CMAKE_MATCH_1})
          endif()
        endforeach()
      endif()
    endforeach()
  endif()
  set(libraries)
  foreach(flag IN LISTS flags)
    if(flag MATCHES "^-L" OR flag STREQUAL "-mwindows" OR flag STREQUAL "-lSDL2main"
       OR flag STREQUAL "-lstdc++")
      # Directories are named by the archives' full paths; whether a program is a console or
      # a window program is the program's choice, not its libraries'.
      continue()
    elseif(flag MATCHES "^-l(.+)$")
      set(name ${CMAKE_MATCH_1})
      unset(archive)
      find_library(archive NAMES lib${name}.a PATHS ${carried_library_dirs}
        NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH NO_CACHE)
      if(archive)
        list(APPEND libraries ${archive})
      elseif(name IN_LIST BRONTAVEL_WINDOWS_SYSTEM_LIBRARIES)
        list(APPEND libraries ${flag})
      else()
        message(FATAL_ERROR "${target} needs ${name}, which is neither a carried archive nor a library of every Windows")
      endif()
    else()
      list(APPEND libraries ${flag})
    endif()
  endforeach()
  # Of an archive named twice the last place counts: it comes after everything that uses it.
  list(REVERSE libraries)
  list(REMOVE_DUPLICATES libraries)
  list(REVERSE libraries)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${libraries}"
    INTERFACE_INCLUDE_DIRECTORIES "${includes}"
    INTERFACE_LINK_OPTIONS "${BRONTAVEL_WINDOWS_STATIC_RUNTIME}")
endfunction()

brontavel_windows_library(bv_sdl2 MODULES sdl2)
set_property(TARGET bv_sdl2 PROPERTY INTERFACE_COMPILE_DEFINITIONS SDL_MAIN_HANDLED)
brontavel_windows_library(bv_ffmpeg MODULES libavformat libavcodec libswscale libavutil)
brontavel_windows_library(bv_openmpt MODULES libopenmpt)
brontavel_windows_library(bv_sidplayfp MODULES libsidplayfp)
brontavel_windows_library(bv_png MODULES libpng)
brontavel_windows_library(bv_jpeg MODULES libjpeg)
brontavel_windows_library(bv_gif LIBS -lgif)
set_property(TARGET bv_gif APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES
  ${BRONTAVEL_WINDOWS_CARRIED_giflib}/include)
brontavel_windows_library(bv_zlib MODULES zlib)
add_library(PkgConfig::ZLIB ALIAS bv_zlib)
