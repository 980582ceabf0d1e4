# The Windows build links only the libraries cross-built from Debian's sources into the cache
# (cmake/CarriedWindows.cmake: the bv_* targets of the Linux build, static), and mingw-w64's
# C++ and C runtime with them: the .exe needs nothing beside it but system DLLs.
include(${CMAKE_CURRENT_LIST_DIR}/CarriedWindows.cmake)

# M_PI and localtime_r, which glibc gives without asking.
add_compile_definitions(_USE_MATH_DEFINES _POSIX_THREAD_SAFE_FUNCTIONS)
# -fno-ipa-ra: GCC lets a caller keep values in registers that its own copy of an inline
# function (std::mt19937's refill, say) leaves alone, but the linker keeps one copy of such a
# function from any object, a carried library's built with other options among them, and
# that copy may use those registers: the caller then reads garbage.
add_compile_options(-ffunction-sections -fdata-sections -fno-ipa-ra)

# What the SDL backend itself calls of the system: GDI for the desktop picture, winmm for
# the frame timer.
add_library(bv_desktop INTERFACE)
target_link_libraries(bv_desktop INTERFACE gdi32 user32 winmm)

# A program handed out as one file: only what it uses, no symbol table.
function(brontavel_handout_program target)
  target_link_options(${target} PRIVATE -Wl,--gc-sections -s)
endfunction()

# The web page's backend, which no library of this build takes (cmake/Web.cmake builds it).
set(BRONTAVEL_OTHER_PLATFORM_FILES /platform/web/)
