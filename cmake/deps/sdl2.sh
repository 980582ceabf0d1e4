# SDL2, static, with every desktop interface it talks to (X11, Wayland, ALSA, PulseAudio,
# PipeWire, libdecor, KMS/DRM, udev, D-Bus) loaded at run time, so that a player starts where
# any one of them is present and links none of them. Joysticks, haptics and sensors, which the
# player does not use, are left out, and so are the unwind tables of its C code. Produces
# lib/libSDL2.a, lib/pkgconfig/sdl2.pc.
source_package=libsdl2
dev_package=libsdl2-dev
build_packages=(patch cmake ninja-build pkg-config libx11-dev libxext-dev libxcursor-dev libxi-dev
  libxfixes-dev libxrandr-dev libxrender-dev libxss-dev libxkbcommon-dev libwayland-dev
  wayland-protocols libegl-dev libgl-dev libgles-dev libdrm-dev libgbm-dev libasound2-dev
  libpulse-dev libpipewire-0.3-dev libdecor-0-dev libudev-dev libdbus-1-dev)

carried_build() { # source folder, install prefix
  # A window's frame callback and surface wrapper are released before their event queue, so
  # that libwayland 1.23 and later have no objects left on a destroyed queue to warn about.
  patch -d "$1" -p1 <<'PATCH'
--- a/src/video/wayland/SDL_waylandwindow.c
+++ b/src/video/wayland/SDL_waylandwindow.c
@@ -2254,9 +2254,9 @@
         SDL_free(wind->outputs);
 
         if (wind->gles_swap_frame_callback) {
-            WAYLAND_wl_event_queue_destroy(wind->gles_swap_frame_event_queue);
-            WAYLAND_wl_proxy_wrapper_destroy(wind->gles_swap_frame_surface_wrapper);
             wl_callback_destroy(wind->gles_swap_frame_callback);
+            WAYLAND_wl_proxy_wrapper_destroy(wind->gles_swap_frame_surface_wrapper);
+            WAYLAND_wl_event_queue_destroy(wind->gles_swap_frame_event_queue);
         }
 
         if (wind->surface_damage_frame_callback) {
PATCH
  cmake -S "$1" -B "$1/build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_INSTALL_PREFIX="$2" \
    -DCMAKE_C_FLAGS="-ffunction-sections -fdata-sections -fno-asynchronous-unwind-tables" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_STATIC_PIC=ON -DSDL_TEST=OFF -DSDL_RPATH=OFF \
    -DSDL_X11=ON -DSDL_X11_SHARED=ON -DSDL_WAYLAND=ON -DSDL_WAYLAND_SHARED=ON \
    -DSDL_WAYLAND_LIBDECOR=ON -DSDL_WAYLAND_LIBDECOR_SHARED=ON \
    -DSDL_KMSDRM=ON -DSDL_KMSDRM_SHARED=ON \
    -DSDL_ALSA=ON -DSDL_ALSA_SHARED=ON -DSDL_PULSEAUDIO=ON -DSDL_PULSEAUDIO_SHARED=ON \
    -DSDL_PIPEWIRE=ON -DSDL_PIPEWIRE_SHARED=ON -DSDL_DISKAUDIO=ON -DSDL_DUMMYAUDIO=ON \
    -DSDL_LIBSAMPLERATE=OFF -DSDL_JACK=OFF -DSDL_SNDIO=OFF -DSDL_ESD=OFF -DSDL_ARTS=OFF \
    -DSDL_NAS=OFF -DSDL_FUSIONSOUND=OFF -DSDL_DIRECTFB=OFF -DSDL_OSS=OFF \
    -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_VULKAN=OFF \
    -DSDL_LIBUDEV=ON -DSDL_DBUS=ON
  cmake --build "$1/build" -j "$CARRIED_JOBS"
  cmake --install "$1/build"
}
