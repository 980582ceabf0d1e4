# SDL2, static, for the window, the events and the sound (WASAPI, DirectSound, winmm, and the
# disk and dummy drivers the tests use). Joysticks, haptics and sensors, which the player does
# not use, are left out; built for size, as on Linux. Produces lib/libSDL2.a, lib/libSDL2main.a,
# lib/pkgconfig/sdl2.pc.
source_package=libsdl2
build_packages=(cmake ninja-build)

carried_build() { # source folder, install prefix
  cmake_build_type=MinSizeRel windows_cmake_build "$1" "$2" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_VULKAN=OFF \
    -DSDL_DISKAUDIO=ON -DSDL_DUMMYAUDIO=ON -DSDL_DUMMYVIDEO=ON -DSDL_LIBSAMPLERATE=OFF
}
