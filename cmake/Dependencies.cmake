# Every dependency is a Debian 12 package; a missing one stops the configure step
# with the name of the package that brings it.
find_package(PkgConfig REQUIRED)

function(brontavel_require_pkg target module package)
  pkg_check_modules(${target} IMPORTED_TARGET ${module})
  if(NOT ${target}_FOUND)
    message(FATAL_ERROR "Brontavel needs ${module}: install the Debian package '${package}' (apt-get install ${package}), or run scripts/test which installs it.")
  endif()
endfunction()

brontavel_require_pkg(PNG libpng libpng-dev)
brontavel_require_pkg(ZLIB zlib zlib1g-dev)
brontavel_require_pkg(SDL2 sdl2 libsdl2-dev)
brontavel_require_pkg(GTK3 gtk+-3.0 libgtk-3-dev)
brontavel_require_pkg(X11 x11 libx11-dev)
brontavel_require_pkg(XEXT xext libxext-dev)
brontavel_require_pkg(WAYLAND_CLIENT wayland-client libwayland-dev)
brontavel_require_pkg(ALSA alsa libasound2-dev)
brontavel_require_pkg(AVFORMAT libavformat libavformat-dev)
brontavel_require_pkg(AVCODEC libavcodec libavcodec-dev)
brontavel_require_pkg(AVUTIL libavutil libavutil-dev)
brontavel_require_pkg(SWSCALE libswscale libswscale-dev)
brontavel_require_pkg(SWRESAMPLE libswresample libswresample-dev)
brontavel_require_pkg(OPENMPT libopenmpt libopenmpt-dev)
brontavel_require_pkg(SIDPLAYFP libsidplayfp libsidplayfp-dev)
brontavel_require_pkg(TOMLPP tomlplusplus libtomlplusplus-dev)

find_package(JPEG)
if(NOT JPEG_FOUND)
  message(FATAL_ERROR "Brontavel needs libjpeg: install the Debian package 'libjpeg62-turbo-dev'.")
endif()
find_package(GIF)
if(NOT GIF_FOUND)
  message(FATAL_ERROR "Brontavel needs giflib: install the Debian package 'libgif-dev'.")
endif()
if(BUILD_TESTING)
  find_package(GTest)
  if(NOT GTest_FOUND)
    message(FATAL_ERROR "Brontavel's tests need GoogleTest: install the Debian package 'libgtest-dev', or configure with -DBUILD_TESTING=OFF.")
  endif()
  find_package(benchmark)
  if(NOT benchmark_FOUND)
    message(FATAL_ERROR "Brontavel's benchmarks need Google Benchmark: install the Debian package 'libbenchmark-dev', or configure with -DBUILD_TESTING=OFF.")
  endif()
  # The reference the benchmarks measure our blitters against.
  brontavel_require_pkg(PIXMAN pixman-1 libpixman-1-dev)
endif()
find_program(MINGW_CC x86_64-w64-mingw32-gcc)
find_program(MINGW_DLLTOOL x86_64-w64-mingw32-dlltool)
if(NOT MINGW_CC OR NOT MINGW_DLLTOOL)
  message(FATAL_ERROR "Brontavel builds its music libraries with MinGW-w64: install the Debian packages 'gcc-mingw-w64-x86-64' and 'binutils-mingw-w64-x86-64'.")
endif()

# The web page's backend, which no library of this build takes (cmake/Web.cmake builds it).
set(BRONTAVEL_OTHER_PLATFORM_FILES /platform/web/)

include(${CMAKE_CURRENT_LIST_DIR}/Carried.cmake)

# What the SDL backend calls of the desktop itself. GTK, X11 and its shared-memory extension,
# Wayland and ALSA are opened at run time: the backend takes only their headers.
add_library(bv_desktop INTERFACE)
target_link_libraries(bv_desktop INTERFACE ${CMAKE_DL_LIBS})
foreach(opened IN ITEMS GTK3 X11 XEXT WAYLAND_CLIENT ALSA)
  target_include_directories(bv_desktop SYSTEM INTERFACE
    $<TARGET_PROPERTY:PkgConfig::${opened},INTERFACE_INCLUDE_DIRECTORIES>)
endforeach()
