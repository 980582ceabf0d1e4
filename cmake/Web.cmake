# The web page's build (the web preset, through emscripten's toolchain file): the engine and
# its page only, against the libraries cmake/deps/web/ builds with emscripten from Debian's
# sources. No tools and no tests here: they are the native build's.
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/deps/carried.sh --platform web prefixes
  OUTPUT_VARIABLE carried_prefixes RESULT_VARIABLE carried_missing
  ERROR_VARIABLE carried_error OUTPUT_STRIP_TRAILING_WHITESPACE)
if(carried_missing)
  message(FATAL_ERROR "${carried_error}")
endif()
string(REPLACE "\n" ";" carried_prefixes "${carried_prefixes}")
foreach(entry IN LISTS carried_prefixes)
  string(REGEX MATCH "^([^=]+)=(.*)$" entry "${entry}")
  set(web_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()
file(GLOB web_recipes ${CMAKE_CURRENT_LIST_DIR}/deps/web/*)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/deps/carried.sh ${web_recipes})

# What the recipes' platform.bash sets for emscripten, at every compile and link too: the
# preset's environment reaches the configure step only.
set(web_environment ${CMAKE_COMMAND} -E env "EM_CACHE=$ENV{HOME}/.cache/brontavel/emscripten"
  EM_FROZEN_CACHE= NODE_PATH=/usr/share/nodejs)
foreach(language C CXX)
  set(CMAKE_${language}_COMPILER_LAUNCHER ${web_environment})
  set(CMAKE_${language}_LINKER_LAUNCHER ${web_environment})
endforeach()

# TARGET: the archives ARCHIVES of the browser build PREFIX, with its headers.
function(brontavel_web_library target prefix)
  set(archives)
  foreach(archive IN LISTS ARGN)
    list(APPEND archives ${prefix}/lib/${archive})
  endforeach()
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include
    INTERFACE_LINK_LIBRARIES "${archives}")
endfunction()

brontavel_web_library(bv_zlib ${web_zlib} libz.a)
brontavel_web_library(bv_png ${web_libpng} libpng16.a)
brontavel_web_library(bv_jpeg ${web_libjpeg-turbo} libjpeg.a)
brontavel_web_library(bv_gif ${web_giflib} libgif.a)
brontavel_web_library(bv_openmpt ${web_libopenmpt} libopenmpt.a)
brontavel_web_library(bv_sidplayfp ${web_libsidplayfp} libsidplayfp.a)
target_link_libraries(bv_png INTERFACE bv_zlib)
target_link_libraries(bv_openmpt INTERFACE bv_zlib)
# The music libraries' images are built as on the desktop: the page knows them by their bytes.
find_program(MINGW_CC x86_64-w64-mingw32-gcc REQUIRED)
find_program(MINGW_DLLTOOL x86_64-w64-mingw32-dlltool REQUIRED)

# The page plays no movies (the editor refuses movie logos for it): no video decoders.
add_library(bv_ffmpeg INTERFACE)

# Files of the other platforms, which no library of this build takes.
set(BRONTAVEL_OTHER_PLATFORM_FILES /platform/sdl/ /platform/movie\\.cpp$
  /music/library_loader\\.cpp$ /music/system_threads\\.cpp$)

# The page: one HTML file holding the engine (the wasm inlined), with an empty slot element
# for the editor to fill. The frame loop blocks as on the desktop; asyncify lets it wait for
# the page's frame deadlines in between.
function(brontavel_web_page target)
  set(shell ${PROJECT_SOURCE_DIR}/src/platform/web/page_shell.html)
  set_target_properties(${target} PROPERTIES SUFFIX .html LINK_DEPENDS ${shell})
  target_link_options(${target} PRIVATE --shell-file ${shell} -sSINGLE_FILE=1 -sASYNCIFY=1
    -sASYNCIFY_STACK_SIZE=262144 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
    -sENVIRONMENT=web -sEXPORTED_FUNCTIONS=_main,_malloc,_free -sMINIFY_HTML=0)
endfunction()

# The system libraries' Windows calling convention means nothing in wasm.
add_compile_options(-Wno-ignored-attributes)
