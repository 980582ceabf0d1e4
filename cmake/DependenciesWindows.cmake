# The Windows build links only the libraries cross-built from Debian's sources into the cache
# (cmake/deps/windows/), statically, and the C++ and C runtime of mingw-w64 with them: the
# .exe needs nothing beside it but system DLLs. Each bv_* target is what the Linux build's
# target of the same name is.
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/deps/carried.sh --platform windows prefixes
  OUTPUT_VARIABLE carried_prefixes RESULT_VARIABLE carried_missing
  ERROR_VARIABLE carried_error OUTPUT_STRIP_TRAILING_WHITESPACE)
if(carried_missing)
  message(FATAL_ERROR "${carried_error}Build them with: cmake/deps/carried.sh --platform windows build")
endif()
string(REPLACE "\n" ";" carried_prefixes "${carried_prefixes}")
set(carried_pkgconfig)
foreach(entry IN LISTS carried_prefixes)
  string(REGEX MATCH "^([^=]+)=(.*)$" entry "${entry}")
  set(BRONTAVEL_CARRIED_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  list(APPEND carried_pkgconfig "${CMAKE_MATCH_2}/lib/pkgconfig")
endforeach()
list(JOIN carried_pkgconfig ":" carried_pkgconfig)
file(GLOB carried_recipes ${CMAKE_CURRENT_LIST_DIR}/deps/windows/*)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/deps/carried.sh ${carried_recipes})
find_program(PKG_CONFIG_EXECUTABLE pkg-config REQUIRED)

# SDL's own main() wrapper is not used: the program's main is the entry point.
# M_PI and localtime_r, which glibc gives without asking.
add_compile_definitions(SDL_MAIN_HANDLED _USE_MATH_DEFINES _POSIX_THREAD_SAFE_FUNCTIONS)
# -fno-ipa-ra: GCC lets a caller keep values in registers that its own copy of an inline
# function (std::mt19937's refill, say) leaves alone, but the linker keeps one copy of such a
# function from any object, a carried library's built with other options among them, and
# that copy may use those registers: the caller then reads garbage.
add_compile_options(-ffunction-sections -fdata-sections -fno-ipa-ra)

# An imported target of the static archives and flags pkg-config --static gives for MODULES,
# or of the archive LIBS in PREFIX for a library without a .pc file.
function(brontavel_windows_library target)
  cmake_parse_arguments(ARG "" "PREFIX" "MODULES;LIBS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  if(ARG_PREFIX)
    target_include_directories(${target} SYSTEM INTERFACE ${ARG_PREFIX}/include)
    target_link_libraries(${target} INTERFACE ${ARG_LIBS})
    return()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "PKG_CONFIG_PATH=${carried_pkgconfig}"
      PKG_CONFIG_LIBDIR=/nonexistent ${PKG_CONFIG_EXECUTABLE} --static --cflags --libs ${ARG_MODULES}
    OUTPUT_VARIABLE found RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed)
    message(FATAL_ERROR "pkg-config knows no Windows ${ARG_MODULES} among the carried builds")
  endif()
  separate_arguments(found UNIX_COMMAND "${found}")
  foreach(flag IN LISTS found)
    if(flag MATCHES "^-I(.+)$")
      target_include_directories(${target} SYSTEM INTERFACE ${CMAKE_MATCH_1})
    elseif(flag MATCHES "^-L(.+)$")
      target_link_directories(${target} INTERFACE ${CMAKE_MATCH_1})
    elseif(flag MATCHES "^-D" OR flag MATCHES "^-lSDL2main$" OR flag STREQUAL "-lmingw32" OR flag STREQUAL "-mwindows")
      # SDL's main() wrapper and its console-less link are decided per program.
    else()
      target_link_libraries(${target} INTERFACE ${flag})
    endif()
  endforeach()
endfunction()

brontavel_windows_library(bv_sdl2 MODULES sdl2)
brontavel_windows_library(bv_ffmpeg MODULES libavformat libavcodec libswscale libavutil)
brontavel_windows_library(bv_openmpt MODULES libopenmpt)
brontavel_windows_library(bv_sidplayfp MODULES libsidplayfp)
brontavel_windows_library(bv_png MODULES libpng)
brontavel_windows_library(bv_zlib MODULES zlib)
brontavel_windows_library(bv_jpeg PREFIX ${BRONTAVEL_CARRIED_libjpeg}
  LIBS ${BRONTAVEL_CARRIED_libjpeg}/lib/libjpeg.a)
brontavel_windows_library(bv_gif PREFIX ${BRONTAVEL_CARRIED_giflib}
  LIBS ${BRONTAVEL_CARRIED_giflib}/lib/libgif.a)
# What the SDL backend itself calls of the system: GDI for the desktop picture, winmm for
# the frame timer.
add_library(bv_desktop INTERFACE)
target_link_libraries(bv_desktop INTERFACE gdi32 user32 winmm)

find_program(MINGW_CC x86_64-w64-mingw32-gcc REQUIRED)
find_program(MINGW_DLLTOOL x86_64-w64-mingw32-dlltool REQUIRED)

# A program handed out as one file: the C++ library, libgcc and winpthreads linked in, only
# what it uses, no symbol table.
function(brontavel_handout_program target)
  target_link_options(${target} PRIVATE -static -Wl,--gc-sections -s)
endfunction()
