/*
 * Turns rendered frames and their music into a finished video file or stream. open() chooses the
 * encoders, opens the output and starts a thread; add() feeds that thread through the queue, and
 * work() sets up FFmpeg on the first frame and encodes as items arrive. finish() lets the queue
 * run empty, joins the thread, drains what the resampler and encoders still hold and puts the file
 * in place. A GIF differs: its frames are only collected by the thread and are encoded in
 * finish(). The Encoder belongs to the thread from its start until the join, so other code must
 * not touch it in between; failures cross over through error_ and failed_.
 */
#include "video_export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "gif_palette.h"
#include "platform/picture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace brontavel {
namespace {

// The order of encoders is the order of preference. evenSides also selects the YUV 4:2:0 path with
// its crf in work(), so a row with it set needs a real default quality; the rows without it keep
// RGB or palette pixels and never use their -1.
const VideoFormat kFormats[] = {
    {".mp4", "mp4", {"libx264"}, {"aac"}, 20, 51, true, true},
    {".webm", "webm", {"libvpx-vp9"}, {"libopus", "opus"}, 31, 63, true, false},
    {".mkv", "matroska", {"ffv1"}, {"flac"}, -1, -1, false, false},
    {".gif", "gif", {"gif"}, {}, -1, -1, false, false},
};

// GIF delays are whole hundredths and viewers slow anything under two of them down, so a
// GIF keeps every n-th frame to stay at 50 frames/s or below.
constexpr int kGifMaxFramesPerSecond = 50;
// A GIF's frames wait in memory for the palette; beyond this the clip is too long for one.
constexpr size_t kGifMaxBufferedBytes = size_t{1} << 30;

// av_strerror writes a generic text even for a code it does not know, so its result needs no
// check.
std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// An empty list gives nullptr just as a list without a match does; open() tells the two apart by
// looking at the list.
const AVCodec* FirstEncoder(const std::vector<const char*>& names) {
  for (const char* name : names)
    if (const AVCodec* codec = avcodec_find_encoder_by_name(name)) return codec;
  return nullptr;
}

}  // namespace

const VideoFormat* VideoFormatOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  // A slash behind the last dot means the dot belongs to a folder: "clips.v2/intro" has no
  // extension. "-" has none either, which is why standard output needs the format by name.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return nullptr;
  return VideoFormatNamed(path.substr(dot + 1));
}

const VideoFormat* VideoFormatNamed(const std::string& name) {
  std::string extension = "." + name;
  // tolower is undefined for negative values, which a plain char above 127 can be, hence the cast
  // to unsigned first.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const VideoFormat& format : kFormats)
    if (extension == format.extension) return &format;
  return nullptr;
}

Surface ScaleFrame(const Surface& frame, int width, int height) {
  if (width == frame.width && height == frame.height) return frame;
  // Both sides must be whole multiples. 320x200 to 640x400 repeats pixels, while 640x480 leaves 80
  // rows over and is smoothed. A smaller target leaves a remainder too (160 % 320 is 160), so the
  // factors below are at least 1.
  if (width % frame.width != 0 || height % frame.height != 0) return ResizeSmooth(frame, width, height);
  // The two factors may differ: 320x200 to 640x600 gives 2 across and 3 down, so target rows 0 to
  // 2 all read source row 0.
  const int across = width / frame.width, down = height / frame.height;
  Surface scaled(width, height);
  for (int y = 0; y < height; ++y) {
    const uint32_t* source = frame.row(y / down);
    uint32_t* target = scaled.row(y);
    for (int x = 0; x < width; ++x) target[x] = source[x / across];
  }
  return scaled;
}

// Everything FFmpeg: made on the first frame, when the size is known, by the encoder thread.
struct VideoExport::Encoder {
  AVFormatContext* output = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  const AVCodec* videoCodec = nullptr;
  const AVCodec* audioCodec = nullptr;
  SwsContext* toYuv = nullptr;
  SwrContext* resample = nullptr;
  AVAudioFifo* fifo = nullptr;
  AVFrame* picture = nullptr;
  AVFrame* sound = nullptr;
  AVPacket* packet = nullptr;
  // Set before the setup, so it is true even when the setup fails; still false in finish(), it
  // means that no frame came.
  bool started = false;
  bool headerWritten = false;
  int width = 0, height = 0;
  // Counts the frames taken from the queue, those a GIF skips included, and serves as the
  // timestamp of the other formats.
  int64_t framesSeen = 0;
  // Counted at the codec's rate, which may differ from the music's; it is the timestamp of the
  // next audio frame.
  int64_t samplesSent = 0;
  int gifStep = 1;
  // One 15-bit colour for each pixel, two bytes instead of four while the clip waits for its
  // palette.
  std::vector<std::vector<uint16_t>> gifFrames;
  std::vector<uint32_t> gifCounts;

  // Runs after any stage of the setup, as FFmpeg's free functions accept pointers that are still
  // null.
  ~Encoder() {
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    sws_freeContext(toYuv);
    swr_free(&resample);
    if (fifo) av_audio_fifo_free(fifo);
    av_frame_free(&picture);
    av_frame_free(&sound);
    av_packet_free(&packet);
    if (output) {
      // Freeing the format context does not close its file, so that comes first. avio_closep
      // clears the pointer, so an output finish() has closed is not closed twice.
      avio_closep(&output->pb);
      avformat_free_context(output);
    }
  }

  // Sends a frame (nullptr: the end) and writes the packets that come out. A negative code
  // on failure.
  int send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
    int result = avcodec_send_frame(codec, frame);
    while (result >= 0) {
      // One frame may yield no packet, while the encoder looks ahead, or several. EAGAIN (more
      // input wanted) and EOF (drained) are therefore the normal ends of the loop, and emptying
      // the encoder each time keeps it ready for the next frame.
      result = avcodec_receive_packet(codec, packet);
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
      if (result < 0) break;
      // The muxer may have replaced the stream's time base when the header was written. Frame 3 at
      // 1/50 s becomes 60 in the milliseconds of Matroska.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // The muxer takes over the packet's data and leaves the packet blank, so it can be used
      // again without an unref.
      result = av_interleaved_write_frame(output, packet);
    }
    return result;
  }

  // Converts music to the codec's format and rate into the queue of samples; nullptr and 0
  // drain what the resampler holds back.
  bool convertMusic(const int16_t* music, int frames) {
    // An upper bound that includes samples held back from earlier calls: 882 frames at 44.1 kHz
    // become about 960 at 48 kHz. The real number is what swr_convert returns.
    const int room = swr_get_out_samples(resample, frames);
    if (room <= 0) return true;
    uint8_t** converted = nullptr;
    if (av_samples_alloc_array_and_samples(&converted, nullptr, 2, room, audio->sample_fmt, 0) < 0)
      return false;
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(music)};
    const int got = swr_convert(resample, converted, room, music ? in : nullptr, frames);
    const bool stored = got >= 0 && av_audio_fifo_write(fifo, reinterpret_cast<void**>(converted), got) >= 0;
    // The sample buffer goes before the array that holds the pointer to it, and both go whether or
    // not the conversion worked.
    av_freep(&converted[0]);
    av_freep(&converted);
    return stored;
  }

  // Encodes the queued samples in the codec's frame size; at the end also the shorter rest.
  int sendMusic(bool atEnd) {
    // Encoders that take any number of samples report 0; they get 1024 at a time.
    const int frameSize = audio->frame_size > 0 ? audio->frame_size : 1024;
    // Only the last audio frame may be short, so a rest waits for more music. With a frame size of
    // 1024, 960 queued samples send nothing; 960 more make 1920, of which 1024 go and 896 stay.
    while (av_audio_fifo_size(fifo) >= frameSize || (atEnd && av_audio_fifo_size(fifo) > 0)) {
      const int samples = std::min(frameSize, av_audio_fifo_size(fifo));
      // The encoder may still hold the previous buffer. Dropping this reference and taking a new
      // buffer leaves that one intact, but it also resets the fields, so they are filled in each
      // time.
      av_frame_unref(sound);
      sound->nb_samples = samples;
      sound->format = audio->sample_fmt;
      sound->sample_rate = audio->sample_rate;
      av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
      if (av_frame_get_buffer(sound, 0) < 0) return AVERROR(ENOMEM);
      av_audio_fifo_read(fifo, reinterpret_cast<void**>(sound->data), samples);
      sound->pts = samplesSent;
      samplesSent += samples;
      if (const int result = send(audio, audioStream, sound); result < 0) return result;
    }
    return 0;
  }

  // The GIF's frames, kept until now, through one palette made from all of them.
  int sendGif(int framesPerSecond) {
    const GifPalette palette = MakeGifPalette(gifCounts);
    // At 60 frames/s with every second frame kept, the pictures fall at 0, 3, 7 and 10 hundredths.
    for (size_t n = 0; n < gifFrames.size(); ++n) {
      if (av_frame_make_writable(picture) < 0) return AVERROR(ENOMEM);
      auto* colours = reinterpret_cast<uint32_t*>(picture->data[1]);
      // PAL8 keeps its palette in the second plane; 0xff in the top byte makes each colour opaque.
      for (int i = 0; i < 256; ++i) colours[i] = 0xff000000u | palette.colours[i];
      const std::vector<uint16_t>& frame = gifFrames[n];
      for (int y = 0; y < height; ++y) {
        uint8_t* row = picture->data[0] + static_cast<ptrdiff_t>(y) * picture->linesize[0];
        for (int x = 0; x < width; ++x) row[x] = palette.indexOf[frame[size_t(y) * width + x]];
      }
      // In hundredths of a second, rounded, so that the delays add up to the clip's length.
      picture->pts = (static_cast<int64_t>(n) * gifStep * 100 + framesPerSecond / 2) / framesPerSecond;
      // The indices are in the picture now. Swapping with an empty vector gives the memory back at
      // once, where clear() would keep it.
      std::vector<uint16_t>().swap(gifFrames[n]);
      if (const int result = send(video, videoStream, picture); result < 0) return result;
    }
    return 0;
  }
};

// format_ is read from settings_ and not from the parameter, which has been moved from by then.
// This relies on settings_ being declared before format_ in the class.
VideoExport::VideoExport(VideoSettings settings)
    : settings_(std::move(settings)),
      format_(settings_.format ? settings_.format : VideoFormatOf(settings_.path)) {}

VideoExport::~VideoExport() { abandon(); }

bool VideoExport::open(std::string& error) {
  if (!format_) {
    error = settings_.path + ": not a video file name (.mp4, .webm, .mkv or .gif)";
    return false;
  }
  encoder_ = std::make_unique<Encoder>();
  Encoder& e = *encoder_;
  // Looked up before the output is opened, so that a missing encoder leaves no file behind.
  e.videoCodec = FirstEncoder(format_->videoEncoders);
  e.audioCodec = FirstEncoder(format_->audioEncoders);
  if (!e.videoCodec || (!format_->audioEncoders.empty() && !e.audioCodec)) {
    error = settings_.path + ": this FFmpeg has no " +
            (e.videoCodec ? format_->audioEncoders[0] : format_->videoEncoders[0]) + " encoder";
    return false;
  }
  OutputPlace place;
  if (!FindOutputPlace(settings_.path, place, error)) return false;
  if (place.folder) {
    error = settings_.path + ": is a folder; name a file";
    return false;
  }
  if (place.stream && format_->needsSeeking) {
    error = settings_.path + ": " + format_->extension + " keeps its index in front of the "
            "frames, which needs a file it can read back; stream .mkv or .webm instead";
    return false;
  }
  if (!file_.open(place, 0666, error)) return false;
  // By name with "file:", so that no part of the name is taken for a protocol.
  const std::string url = file_.stream() ? "pipe:" + std::to_string(file_.descriptor())
                                         : "file:" + file_.temporaryPath();
  int result = avformat_alloc_output_context2(&e.output, nullptr, format_->muxer, url.c_str());
  if (result >= 0) result = avio_open(&e.output->pb, url.c_str(), AVIO_FLAG_WRITE);
  if (result < 0) {
    error = settings_.path + ": cannot be written (" + AvError(result) + ")";
    // No thread runs yet, so this skips the join and only frees the encoder and gives up the file.
    abandon();
    return false;
  }
  e.packet = av_packet_alloc();
  // Started last, because work() uses the encoder and its output from its first item on.
  thread_ = std::thread([this] { work(); });
  return true;
}

void VideoExport::add(const Surface& frame, std::vector<int16_t> music) {
  // After a failure frames are dropped without being copied; the caller learns of it from failed()
  // or finish().
  if (!failed_) queue_.push(Item{frame, std::move(music)});
}

void VideoExport::work() {
  Encoder& e = *encoder_;
  // error_ is written before the atomic failed_, so whoever sees the flag can read the text.
  // Closing the queue keeps add() from waiting for a thread that is ending. A code of 0 leaves out
  // FFmpeg's own message.
  auto fail = [&](const std::string& what, int code) {
    error_ = settings_.path + ": " + what + (code < 0 ? " (" + AvError(code) + ")" : "");
    failed_ = true;
    queue_.close(/*discard=*/true);
  };
  const bool gif = std::strcmp(format_->extension, ".gif") == 0;
  const int fps = settings_.framesPerSecond;

  while (std::optional<Item> item = queue_.pop()) {
    if (failed_) continue;
    if (!e.started) {
      e.started = true;
      e.width = settings_.width > 0 ? settings_.width : item->frame.width;
      e.height = settings_.height > 0 ? settings_.height : item->frame.height;
      // Clearing the lowest bit rounds down to even, 321 to 320; a side of 1 would become 0 and is
      // raised to 2.
      if (format_->evenSides) e.width = std::max(2, e.width & ~1), e.height = std::max(2, e.height & ~1);

      e.video = avcodec_alloc_context3(e.videoCodec);
      e.video->width = e.width;
      e.video->height = e.height;
      e.video->thread_count = settings_.threads;
      // Division rounded up: 50 frames/s give (50 + 49) / 50 = 1, 60 give 2 (30 shown each
      // second), 101 give 3.
      e.gifStep = gif ? (fps + kGifMaxFramesPerSecond - 1) / kGifMaxFramesPerSecond : 1;
      e.video->time_base = gif ? AVRational{1, 100} : AVRational{1, fps};
      e.video->framerate = AVRational{fps, e.gifStep};
      AVDictionary* options = nullptr;
      const int crf = settings_.crf >= 0 ? settings_.crf : format_->defaultCrf;
      if (gif) {
        e.video->pix_fmt = AV_PIX_FMT_PAL8;
        e.gifCounts.assign(1 << 15, 0);
      } else if (format_->evenSides) {
        e.video->pix_fmt = AV_PIX_FMT_YUV420P;
        // swscale converts RGB with the BT.601 matrix into the limited range unless told
        // otherwise. The stream is labelled to match, so that players undo the same conversion;
        // changing one side alone would shift the colours.
        e.video->color_range = AVCOL_RANGE_MPEG;
        e.video->colorspace = AVCOL_SPC_SMPTE170M;
        e.video->color_primaries = AVCOL_PRI_SMPTE170M;
        e.video->color_trc = AVCOL_TRC_SMPTE170M;
        av_dict_set_int(&options, "crf", crf, 0);
        if (std::strcmp(e.videoCodec->name, "libvpx-vp9") == 0) {
          e.video->bit_rate = 0;  // constant quality
          av_dict_set(&options, "deadline", "good", 0);
          av_dict_set(&options, "cpu-used", "4", 0);
          av_dict_set(&options, "row-mt", "1", 0);
        }
        // Both sizes are the same: this converts colours only, as ScaleFrame has already done the
        // scaling.
        e.toYuv = sws_getContext(e.width, e.height, AV_PIX_FMT_BGR0, e.width, e.height,
                                 AV_PIX_FMT_YUV420P, SWS_BILINEAR | SWS_ACCURATE_RND, nullptr,
                                 nullptr, nullptr);
      } else {
        e.video->pix_fmt = AV_PIX_FMT_BGR0;  // 0x00RRGGBB in memory: the frames as they are
        // Version 3 of FFV1 divides a frame into slices, which several threads can encode at once.
        av_dict_set(&options, "level", "3", 0);
        av_dict_set(&options, "slices", "12", 0);
      }
      // Such containers store the codec's header once, in their own header. The flag has to be set
      // before the encoder is opened.
      if (e.output->oformat->flags & AVFMT_GLOBALHEADER) e.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
      int result = avcodec_open2(e.video, e.videoCodec, &options);
      av_dict_free(&options);
      if (result < 0) return fail(std::string("the ") + e.videoCodec->name + " encoder refused", result);
      e.videoStream = avformat_new_stream(e.output, nullptr);
      // Only the opened encoder has its final parameters and header data, so they are copied after
      // avcodec_open2.
      avcodec_parameters_from_context(e.videoStream->codecpar, e.video);
      e.videoStream->time_base = e.video->time_base;
      e.videoStream->avg_frame_rate = e.video->framerate;
      e.picture = av_frame_alloc();
      e.picture->format = e.video->pix_fmt;
      e.picture->width = e.width;
      e.picture->height = e.height;
      if (av_frame_get_buffer(e.picture, 0) < 0) return fail("out of memory", -1);

      if (e.audioCodec) {
        e.audio = avcodec_alloc_context3(e.audioCodec);
        // The music's own rate is kept if the codec lists it or has no list. Otherwise 48 kHz is
        // used, as for Opus, which does not take 44.1 kHz.
        int rate = 48000;
        for (const int* r = e.audioCodec->supported_samplerates; r && *r; ++r)
          if (*r == settings_.sampleRate) rate = *r;
        if (!e.audioCodec->supported_samplerates) rate = settings_.sampleRate;
        e.audio->sample_rate = rate;
        e.audio->sample_fmt = e.audioCodec->sample_fmts ? e.audioCodec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&e.audio->ch_layout, 2);
        e.audio->time_base = AVRational{1, rate};
        if (std::strcmp(e.audioCodec->name, "flac") != 0) e.audio->bit_rate = 192000;
        e.audio->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;  // FFmpeg's own Opus
        if (e.output->oformat->flags & AVFMT_GLOBALHEADER) e.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        result = avcodec_open2(e.audio, e.audioCodec, nullptr);
        if (result < 0) return fail(std::string("the ") + e.audioCodec->name + " encoder refused", result);
        e.audioStream = avformat_new_stream(e.output, nullptr);
        avcodec_parameters_from_context(e.audioStream->codecpar, e.audio);
        e.audioStream->time_base = e.audio->time_base;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        result = swr_alloc_set_opts2(&e.resample, &e.audio->ch_layout, e.audio->sample_fmt, rate,
                                     &stereo, AV_SAMPLE_FMT_S16, settings_.sampleRate, 0, nullptr);
        if (result >= 0) result = swr_init(e.resample);
        if (result < 0) return fail("cannot convert the music", result);
        // Room for one second to begin with; the queue grows by itself when more is written.
        e.fifo = av_audio_fifo_alloc(e.audio->sample_fmt, 2, rate);
        e.sound = av_frame_alloc();
      }
      AVDictionary* muxing = nullptr;
      if (format_->needsSeeking) av_dict_set(&muxing, "movflags", "+faststart", 0);
      // Both streams must exist by now, since the header describes them.
      result = avformat_write_header(e.output, &muxing);
      av_dict_free(&muxing);
      if (result < 0) return fail("cannot be written", result);
      e.headerWritten = true;
    }

    const int64_t number = e.framesSeen++;
    if (gif) {
      if (number % e.gifStep == 0) {
        const Surface scaled = ScaleFrame(item->frame, e.width, e.height);
        // Checked with the new frame counted in, before it is stored. At 640x480 a frame takes
        // 614,400 bytes, so 1747 frames fit, about 35 seconds at 50 frames/s.
        if ((e.gifFrames.size() + 1) * scaled.pixels.size() * 2 > kGifMaxBufferedBytes)
          return fail("too long for a GIF at this size; use .mp4 or .webm", 0);
        std::vector<uint16_t>& colours = e.gifFrames.emplace_back(scaled.pixels.size());
        // Stores the pixel's 15-bit colour and counts it in the same step; the palette is made
        // from these counts.
        for (size_t i = 0; i < colours.size(); ++i) ++e.gifCounts[colours[i] = ToRgb555(scaled.pixels[i])];
      }
      continue;
    }
    const Surface scaled = ScaleFrame(item->frame, e.width, e.height);
    // The encoder may still refer to the last picture. This gives the frame a buffer of its own in
    // that case, as overwriting a shared one would change pictures not yet encoded.
    if (av_frame_make_writable(e.picture) < 0) return fail("out of memory", -1);
    if (e.toYuv) {
      const uint8_t* planes[1] = {reinterpret_cast<const uint8_t*>(scaled.pixels.data())};
      const int strides[1] = {scaled.width * 4};
      sws_scale(e.toYuv, planes, strides, 0, scaled.height, e.picture->data, e.picture->linesize);
    } else {
      // Row by row, because FFmpeg may pad its rows beyond width x 4 bytes.
      for (int y = 0; y < scaled.height; ++y)
        std::memcpy(e.picture->data[0] + static_cast<ptrdiff_t>(y) * e.picture->linesize[0],
                    scaled.row(y), static_cast<size_t>(scaled.width) * 4);
    }
    e.picture->pts = number;
    if (const int result = e.send(e.video, e.videoStream, e.picture); result < 0)
      return fail("the video could not be encoded", result);

    if (!e.audio || item->music.empty()) continue;
    // Two values make one stereo frame: 1764 values are 882 frames, the music of 1/50 s at 44.1
    // kHz.
    if (!e.convertMusic(item->music.data(), static_cast<int>(item->music.size() / 2)))
      return fail("cannot convert the music", -1);
    if (const int result = e.sendMusic(false); result < 0)
      return fail("the music could not be encoded", result);
  }
}

bool VideoExport::finish(std::string& error) {
  // Closed without discarding, so the thread still encodes what is queued before it ends.
  queue_.close();
  if (thread_.joinable()) thread_.join();
  if (!encoder_) return false;
  Encoder& e = *encoder_;
  // The encoder thread has ended: what is left runs here.
  error = failed_ ? error_ : !e.started ? settings_.path + ": no frames were rendered" : "";
  int result = 0;
  if (error.empty() && e.audio) {
    // Drained in the order the music flows: the resampler's rest goes into the sample queue, the
    // queue into the encoder, and the nullptr then brings out the encoder's last packets.
    if (!e.convertMusic(nullptr, 0)) result = AVERROR(ENOMEM);
    if (result >= 0) result = e.sendMusic(true);
    if (result >= 0) result = e.send(e.audio, e.audioStream, nullptr);
  }
  if (error.empty() && result >= 0 && !e.gifFrames.empty()) result = e.sendGif(settings_.framesPerSecond);
  if (error.empty() && result >= 0) result = e.send(e.video, e.videoStream, nullptr);
  if (error.empty() && result >= 0) {
    result = av_write_trailer(e.output);
  } else if (e.headerWritten && std::strcmp(format_->extension, ".gif") == 0) {
    // The GIF muxer holds the last frame back until its trailer and frees it only there.
    av_write_trailer(e.output);
  }
  // Closing writes out the last buffered bytes, so a full disk may show only here. It has to
  // succeed before the file is put in place.
  if (error.empty() && result >= 0) result = avio_closep(&e.output->pb);
  if (error.empty() && result < 0) error = settings_.path + ": cannot be written (" + AvError(result) + ")";
  if (!error.empty() || !file_.commit(error)) {
    abandon();
    return false;
  }
  encoder_.reset();
  return true;
}

void VideoExport::abandon() {
  // Discarding frees a waiting add() and lets the thread end soon. The join must come before the
  // encoder is freed, since the thread works with it, and the output is closed before its file is
  // given up.
  queue_.close(/*discard=*/true);
  if (thread_.joinable()) thread_.join();
  encoder_.reset();
  file_.abandon();
}

}  // namespace brontavel
