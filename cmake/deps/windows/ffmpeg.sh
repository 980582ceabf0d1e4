# FFmpeg for logo movies, with the switches of the Linux build: only FFmpeg's own decoders,
# demuxers and parsers that a logo needs and the scaler, built for size, no external library,
# no hand-written SIMD; no data sections (see platform.bash). Produces lib/libavformat.a,
# libavcodec.a, libswscale.a, libavutil.a and their pkgconfig files.
source_package=ffmpeg
build_packages=()

carried_build() { # source folder, install prefix
  cd "$1"
  ./configure --prefix="$2" --enable-cross-compile --target-os=mingw32 --arch=x86_64 \
    --cross-prefix="$host-" --cc="$CC" --cxx="$CXX" --pkg-config=pkg-config \
    --enable-static --disable-shared \
    --enable-small --disable-x86asm --disable-programs --disable-doc --disable-debug --disable-autodetect --disable-everything \
    --disable-avdevice --disable-avfilter --disable-swresample --disable-postproc \
    --disable-network --enable-avformat --enable-avcodec --enable-swscale \
    --enable-decoder=gif,mjpeg,mpeg4,h264,vp8,vp9,theora \
    --enable-demuxer=avi,mov,matroska,ogg,gif,mpegps,mpegts,flv,asf,m4v,mjpeg \
    --enable-parser=h264,mpeg4video,vp8,vp9,mjpeg \
    --enable-protocol=file \
    --extra-cflags="-ffunction-sections -fno-asynchronous-unwind-tables"
  make -j "$CARRIED_JOBS"
  make install
}
