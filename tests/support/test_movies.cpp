/*
 * Encodes frames held in memory into a small movie file through libavcodec and libavformat.
 * WriteTestMovie opens one Encoding, then fills its reused AVFrame from each picture, numbers it
 * and sends it; a null frame drains the encoder before the trailer is written. GIF pictures are
 * mapped through a shared palette, the other kinds are converted by swscale. A step that fails
 * returns false, and the Encoding's destructor frees whatever was made by then.
 */
#include "support/test_movies.h"

#include <map>

#include "support/scratch.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace brontavel::test {

namespace {

struct Format {
  const char* muxer;
  AVCodecID codec;
  AVPixelFormat pixels;
};

Format FormatOf(TestMovieKind kind) {
  switch (kind) {
    case TestMovieKind::MjpegAvi: return {"avi", AV_CODEC_ID_MJPEG, AV_PIX_FMT_YUVJ420P};
    case TestMovieKind::Mpeg4Mp4: return {"mp4", AV_CODEC_ID_MPEG4, AV_PIX_FMT_YUV420P};
    case TestMovieKind::AnimatedGif: return {"gif", AV_CODEC_ID_GIF, AV_PIX_FMT_PAL8};
    case TestMovieKind::Mpeg1Mpg: return {"mpeg", AV_CODEC_ID_MPEG1VIDEO, AV_PIX_FMT_YUV420P};
  }
  return {};
}

// What one encoding holds; freed in the reverse order of making.
struct Encoding {
  AVFormatContext* output = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* scaler = nullptr;
  std::map<uint32_t, uint8_t> palette;

  // Also runs after a half-finished open, so members may still be null. The file is closed before
  // its context goes, because avformat_free_context does not close it.
  ~Encoding() {
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    if (output && output->pb) avio_closep(&output->pb);
    avformat_free_context(output);
  }

  bool open(const std::string& path, const Format& format, int width, int height, int frameMs) {
    if (avformat_alloc_output_context2(&output, nullptr, format.muxer, path.c_str()) < 0)
      return false;
    const AVCodec* encoder = avcodec_find_encoder(format.codec);
    stream = avformat_new_stream(output, nullptr);
    codec = encoder ? avcodec_alloc_context3(encoder) : nullptr;
    if (!stream || !codec) return false;
    codec->width = width;
    codec->height = height;
    codec->pix_fmt = format.pixels;
    // One tick lasts one frame, so a frame's index serves as its timestamp: 40 ms gives 40/1000 s
    // a tick and 25 frames a second.
    codec->time_base = av_make_q(frameMs, 1000);
    codec->framerate = av_inv_q(codec->time_base);
    codec->gop_size = 4;
    codec->max_b_frames = 0;
    // Holds the quantiser at 2 instead of aiming at a bit rate, which keeps colours close to the
    // input.
    codec->flags |= AV_CODEC_FLAG_QSCALE;
    codec->global_quality = FF_QP2LAMBDA * 2;
    // Must be set before avcodec_open2, which then puts the codec headers where the parameters
    // copied below carry them to the muxer.
    if (output->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(codec, encoder, nullptr) < 0 ||
        avcodec_parameters_from_context(stream->codecpar, codec) < 0)
      return false;
    // Only a wish: avformat_write_header may choose another time base, so send() rescales.
    stream->time_base = codec->time_base;
    return avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
           avformat_write_header(output, nullptr) >= 0;
  }

  // A fresh buffer per frame: the GIF encoder compares with the frame it was given before.
  bool fill(const Surface& picture) {
    av_frame_unref(frame);
    // The unref cleared these three, and av_frame_get_buffer needs them to size the planes.
    frame->format = codec->pix_fmt;
    frame->width = codec->width;
    frame->height = codec->height;
    if (av_frame_get_buffer(frame, 0) < 0) return false;
    if (codec->pix_fmt == AV_PIX_FMT_PAL8) return fillPalette(picture);
    // A 0x00RRGGBB pixel lies in little-endian memory as B, G, R, 0, hence BGR0. The output takes
    // the picture's size but the buffer has the first frame's, so all frames must share one size.
    scaler =
        sws_getCachedContext(scaler, picture.width, picture.height, AV_PIX_FMT_BGR0, picture.width,
                             picture.height, codec->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
    const uint8_t* planes[4] = {reinterpret_cast<const uint8_t*>(picture.pixels.data())};
    const int strides[4] = {picture.width * 4};
    return scaler &&
           sws_scale(scaler, planes, strides, 0, picture.height, frame->data, frame->linesize) > 0;
  }

  // One palette for every frame: the encoder writes only the first frame's.
  bool collectPalette(const std::vector<Surface>& frames) {
    for (const Surface& picture : frames) {
      for (uint32_t colour : picture.pixels) {
        if (palette.count(colour)) continue;
        // Indexes are one byte, 0 to 255: the 257th distinct colour fails the movie.
        if (palette.size() == 256) return false;
        palette.emplace(colour, static_cast<uint8_t>(palette.size()));
      }
    }
    return true;
  }

  bool fillPalette(const Surface& picture) {
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x)
        frame->data[0][y * frame->linesize[0] + x] = palette.at(picture.row(y)[x]);
    }
    // Plane 1 of a PAL8 frame holds the palette as 32-bit ARGB; the added alpha makes each colour
    // opaque, 0x00FF0000 becoming 0xFFFF0000.
    uint32_t* entries = reinterpret_cast<uint32_t*>(frame->data[1]);
    for (const auto& [colour, index] : palette) entries[index] = 0xFF000000u | colour;
    return true;
  }

  // Sends a frame (null: the end) and writes every packet that comes out.
  bool send(const AVFrame* input) {
    if (avcodec_send_frame(codec, input) < 0) return false;
    for (;;) {
      const int received = avcodec_receive_packet(codec, packet);
      // Neither is a failure: EAGAIN means the encoder wants another frame, EOF that it is drained
      // after the null one.
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
      if (received < 0) return false;
      // Without a duration the MP4 edit list ends before the last frame.
      packet->duration = 1;
      // From frame ticks to the stream's: with 40 ms frames and a 1/90000 s stream, timestamp 3
      // becomes 10800.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // Takes over the packet's data and leaves it blank for the next receive.
      if (av_interleaved_write_frame(output, packet) < 0) return false;
    }
  }
};

}  // namespace

bool WriteTestMovie(const std::string& path, TestMovieKind kind, const std::vector<Surface>& frames,
                    int frameMs) {
  if (frames.empty()) return false;
  av_log_set_level(AV_LOG_QUIET);
  Encoding encoding;
  if (!encoding.packet || !encoding.frame ||
      !encoding.open(path, FormatOf(kind), frames[0].width, frames[0].height, frameMs) ||
      (kind == TestMovieKind::AnimatedGif && !encoding.collectPalette(frames)))
    return false;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (!encoding.fill(frames[i])) return false;
    encoding.frame->pts = static_cast<int64_t>(i);
    // Set again for each frame, since fill() resets it along with the other fields.
    encoding.frame->quality = encoding.codec->global_quality;
    if (!encoding.send(encoding.frame)) return false;
  }
  return encoding.send(nullptr) && av_write_trailer(encoding.output) >= 0;
}

std::vector<uint8_t> TestMovieBytes(TestMovieKind kind, const std::vector<Surface>& frames,
                                    int frameMs) {
  const TemporaryFolder folder("test-movie");
  const std::string path = folder.file("movie");
  // The movie file is closed by the time WriteTestMovie returns, and is read before the folder is
  // removed. A failed encoding gives no bytes.
  return WriteTestMovie(path, kind, frames, frameMs) ? ReadFileBytes(path) : std::vector<uint8_t>();
}

Surface TestMovieFrame(int width, int height, uint32_t colour, uint32_t boxColour) {
  Surface frame(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // In a 64 x 48 frame the box covers x 8 to 31 and y 6 to 23, so a flip moves it to another
      // quarter.
      const bool inBox = x >= width / 8 && x < width / 2 && y >= height / 8 && y < height / 2;
      frame.row(y)[x] = inBox ? boxColour : colour;
    }
  }
  return frame;
}

}  // namespace brontavel::test
