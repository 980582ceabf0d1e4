// Movies through libavformat, libavcodec and libswscale: one video stream, decoded in order
// one frame at a time; the frames' own timestamps are not used.
#include "platform/movie.h"

#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "platform/files.h"

namespace brontavel {

namespace {

// Plain movie containers only: playlist and sequence formats (HLS, DASH, concat, image
// sequences) would let a movie file make FFmpeg open other files or addresses.
constexpr const char* kContainers = "avi,mov,matroska,gif,mpeg,mpegts,flv,asf,ogg,m4v,mjpeg";
// The decoders a handed-out player carries (cmake/deps/ffmpeg.sh), here too, so that the tools
// built on the system's FFmpeg take only the movies that the player plays.
constexpr const char* kDecoders = "gif,mjpeg,mpeg4,h264,vp8,vp9,theora";

}  // namespace

const char* MovieErrorText(MovieError error) {
  switch (error) {
    case MovieError::None: return "no error";
    case MovieError::NotOpen: return "no movie is open";
    case MovieError::CannotOpenFile: return "the file cannot be opened";
    case MovieError::UnknownFormat: return "the file is not a movie the player reads";
    case MovieError::NoVideoStream: return "the movie has no video stream";
    case MovieError::UnsupportedCodec: return "the movie's video codec cannot be decoded";
    case MovieError::BadVideoSize: return "the movie's picture size is missing or too large";
    case MovieError::NoFrame: return "no frame of the movie decodes";
  }
  return "unknown error";
}

struct MoviePlayer::Decoder {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* scaler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* shown = nullptr;  // the frame renderFrame writes
  AVFrame* next = nullptr;   // where the frame after it is decoded
  bool inputEnded = false;
  int stream = -1;
  int width = 0;
  int height = 0;
  int frameCount = 0;

  // Each of these calls accepts null, so a Decoder whose open stopped halfway can be destroyed
  // too.
  ~Decoder() {
    sws_freeContext(scaler);
    av_frame_free(&next);
    av_frame_free(&shown);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }

  MovieError open(const std::string& path);
  void countFrames();
  bool rewind();
  bool restart();
  bool decode(AVFrame* frame);
  void advance();
  bool convert(Surface& target);
};

MovieError MoviePlayer::Decoder::open(const std::string& path) {
  if (!IsReadableFile(path)) return MovieError::CannotOpenFile;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "format_whitelist", kContainers, 0);
  av_dict_set(&options, "codec_whitelist", kDecoders, 0);
  const int opened = avformat_open_input(&format, path.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0 || avformat_find_stream_info(format, nullptr) < 0)
    return MovieError::UnknownFormat;

  const AVCodec* decoder = nullptr;
  stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (stream == AVERROR_STREAM_NOT_FOUND) return MovieError::NoVideoStream;
  if (stream < 0 || !decoder) return MovieError::UnsupportedCodec;
  const AVCodecParameters* parameters = format->streams[stream]->codecpar;
  width = parameters->width;
  height = parameters->height;
  if (width <= 0 || height <= 0 || width > kMaxMovieSide || height > kMaxMovieSide)
    return MovieError::BadVideoSize;

  codec = avcodec_alloc_context3(decoder);
  if (!codec || avcodec_parameters_to_context(codec, parameters) < 0)
    return MovieError::UnsupportedCodec;
  // One thread and the exact code paths: the same frames on every machine.
  codec->thread_count = 1;
  codec->flags |= AV_CODEC_FLAG_BITEXACT;
  codec->max_pixels = static_cast<int64_t>(kMaxMovieSide) * kMaxMovieSide;
  AVDictionary* decoderOptions = nullptr;
  av_dict_set(&decoderOptions, "codec_whitelist", kDecoders, 0);
  const int decoderOpened = avcodec_open2(codec, decoder, &decoderOptions);
  av_dict_free(&decoderOptions);
  if (decoderOpened < 0) return MovieError::UnsupportedCodec;

  packet = av_packet_alloc();
  shown = av_frame_alloc();
  next = av_frame_alloc();
  if (!packet || !shown || !next) return MovieError::NoFrame;
  countFrames();
  return restart() ? MovieError::None : MovieError::NoFrame;
}

// Containers such as GIF store no frame count, so the packets are counted.
void MoviePlayer::Decoder::countFrames() {
  frameCount = 0;
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == stream) ++frameCount;
    av_packet_unref(packet);
  }
}

bool MoviePlayer::Decoder::rewind() {
  const AVStream* video = format->streams[stream];
  const int64_t start = video->start_time != AV_NOPTS_VALUE ? video->start_time : 0;
  if (av_seek_frame(format, stream, start, AVSEEK_FLAG_BACKWARD) < 0 &&
      avformat_seek_file(format, -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BYTE) < 0)
    return false;
  avcodec_flush_buffers(codec);
  inputEnded = false;
  return true;
}

// Back at the first frame, decoded and shown.
bool MoviePlayer::Decoder::restart() { return rewind() && decode(shown); }

// The next frame of the video stream; false once the stream has no more.
bool MoviePlayer::Decoder::decode(AVFrame* frame) {
  for (;;) {
    const int received = avcodec_receive_frame(codec, frame);
    if (received == 0) return true;
    // Only EAGAIN asks for more input. Once inputEnded is set the drain request has been sent, and
    // no further packet is read.
    if (received != AVERROR(EAGAIN) || inputEnded) return false;
    if (av_read_frame(format, packet) < 0) {
      inputEnded = true;
      avcodec_send_packet(codec, nullptr);  // the frames the decoder still holds
      continue;
    }
    // A packet the decoder refuses is skipped: the next one may decode.
    if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
    // The packet is reused for the next read, so its data is released here, also for packets of
    // other streams.
    av_packet_unref(packet);
  }
}

// The next frame becomes the one shown; at the end of the stream the last one stays.
void MoviePlayer::Decoder::advance() {
  if (decode(next)) std::swap(shown, next);
}

bool MoviePlayer::Decoder::convert(Surface& target) {
  const AVFrame* frame = shown;
  if (frame->width <= 0 || frame->height <= 0) return false;
  // Reuses the scaler while sizes and pixel format stay the same and otherwise replaces it, so the
  // result must be stored back: the old pointer may have been freed.
  scaler = sws_getCachedContext(
      scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), target.width,
      target.height, AV_PIX_FMT_BGR0,
      SWS_POINT | SWS_BITEXACT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
  if (!scaler) return false;
  uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(target.pixels.data()), nullptr, nullptr,
                        nullptr};
  // Rows are written without padding, so pixels must hold width * height entries of four bytes.
  const int strides[4] = {target.width * 4, 0, 0, 0};
  if (sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0)
    return false;
  // BGR0 in memory is 0x??RRGGBB: the fourth byte is not ours to keep.
  for (uint32_t& pixel : target.pixels) pixel &= 0x00FFFFFFu;
  return true;
}

MoviePlayer::MoviePlayer() = default;
// Defined here, where Decoder is a complete type, because the unique_ptr needs that to delete it.
MoviePlayer::~MoviePlayer() = default;

MovieError MoviePlayer::open(const std::string& path) {
  close();
  av_log_set_level(AV_LOG_QUIET);  // the demo never logs
  auto decoder = std::make_unique<Decoder>();
  lastError_ = decoder->open(path);
  // Only a fully opened decoder is kept; a failed one is freed on return, leaving its reason in
  // lastError_.
  if (lastError_ == MovieError::None) decoder_ = std::move(decoder);
  return lastError_;
}

void MoviePlayer::close() {
  decoder_.reset();
  playing_ = false;
  lastError_ = MovieError::NotOpen;
}

bool MoviePlayer::isOpen() const { return decoder_ != nullptr; }
int MoviePlayer::width() const { return decoder_ ? decoder_->width : 0; }
int MoviePlayer::height() const { return decoder_ ? decoder_->height : 0; }
int MoviePlayer::frameCount() const { return decoder_ ? decoder_->frameCount : 0; }

void MoviePlayer::play() { playing_ = decoder_ != nullptr; }

void MoviePlayer::stop() {
  playing_ = false;
  if (!decoder_) return;
  // advanceTo only goes forward, so the first frame has to be decoded again for position 0 to show
  // it.
  decoder_->restart();
}

MovieError MoviePlayer::renderFrame(Surface& target) {
  if (!decoder_) return MovieError::NotOpen;
  if (target.width <= 0 || target.height <= 0) return MovieError::BadVideoSize;
  const bool converted = decoder_->convert(target);
  if (playing_) decoder_->advance();
  return converted ? MovieError::None : MovieError::NoFrame;
}

}  // namespace brontavel
