// One Windows program that links every carried library and works each once: a picture of each
// format written and read back, a tracker module and a SID tune played to sound, FFmpeg's
// logo decoders and demuxers found and the GIF decoded through them and scaled, SDL's window
// and sound on its dummy drivers. It prints what failed and exits non-zero on any failure.
#include <SDL.h>
#include <gif_lib.h>
#include <libopenmpt/libopenmpt.h>
#include <png.h>
#include <sidplayfp/SidInfo.h>
#include <sidplayfp/SidTune.h>
#include <sidplayfp/builders/residfp.h>
#include <sidplayfp/sidplayfp.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

extern "C" {
#include <jpeglib.h>
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "tools/musicgen/tracker_music.h"

namespace {

// Both sizes stay small on purpose of the ramp: x * 16 + y * 2 peaks at 15 * 16 + 7 * 2 = 254, so
// a wider or taller picture would wrap in a byte.
constexpr int kWidth = 16;
constexpr int kHeight = 8;

// Raised only by Check and read by main once every step has run; it turns into the exit status
// there.
int failures = 0;

// A failed check is counted but does not stop the program, so the later libraries still get their
// turn.
void Check(bool good, const std::string& what) {
  std::printf("%s %s\n", good ? "ok  " : "FAIL", what.c_str());
  if (!good) ++failures;
}

// A grey ramp across and down, so that a decoder that loses rows or columns shows it.
std::vector<uint8_t> GreyRamp() {
  std::vector<uint8_t> pixels(kWidth * kHeight);
  // Neighbouring columns differ by 16 and neighbouring rows by 2: the pixel at x = 3, y = 5 is 48
  // + 10 = 58.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) pixels[y * kWidth + x] = static_cast<uint8_t>(x * 16 + y * 2);
  return pixels;
}

void PngRoundTrip() {
  std::vector<uint8_t> pixels = GreyRamp();
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = PNG_FORMAT_GRAY;
  png_alloc_size_t size = 0;
  // With a null buffer libpng writes nothing and only reports the bytes needed in size. The row
  // stride of 0 means tightly packed rows.
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::vector<uint8_t> file(size);
  // Here size goes in as the buffer's capacity and comes out as the bytes written, which is the
  // length the reader is given below.
  bool written = png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr);
  png_image_free(&image);
  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> back(kWidth * kHeight);
  bool decoded = written && png_image_begin_read_from_memory(&read, file.data(), size);
  if (decoded) {
    // Reading the header sets format to what the file holds; it is set again so that finish_read
    // delivers one grey byte per pixel, as back expects.
    read.format = PNG_FORMAT_GRAY;
    // The dimensions are compared before any pixels are decoded because back has room for exactly
    // kWidth * kHeight bytes.
    decoded = read.width == kWidth && read.height == kHeight &&
              png_image_finish_read(&read, nullptr, back.data(), 0, nullptr);
  }
  png_image_free(&read);
  Check(decoded && back == pixels, "libpng writes and reads back a grey ramp");
}

void JpegRoundTrip() {
  std::vector<uint8_t> pixels = GreyRamp();
  jpeg_error_mgr errors;
  jpeg_compress_struct compress;
  // The standard error manager ends the process on a fatal libjpeg error, which is why the calls
  // below have no result to test. It must be in place before jpeg_create_compress, which can
  // itself report an error.
  compress.err = jpeg_std_error(&errors);
  jpeg_create_compress(&compress);
  unsigned char* file = nullptr;
  unsigned long size = 0;
  // Since file is null and size is 0, libjpeg allocates the output buffer itself and grows it as
  // needed. The buffer outlives the compressor and belongs to this function, which frees it after
  // decoding.
  jpeg_mem_dest(&compress, &file, &size);
  compress.image_width = kWidth;
  compress.image_height = kHeight;
  compress.input_components = 1;
  compress.in_color_space = JCS_GRAYSCALE;
  // The defaults depend on in_color_space, so that is set first; the quality comes after, as the
  // defaults would overwrite it.
  jpeg_set_defaults(&compress);
  jpeg_set_quality(&compress, 95, TRUE);
  jpeg_start_compress(&compress, TRUE);
  // The library advances next_scanline with each row written, so it serves as the loop counter and
  // the row index at once.
  while (compress.next_scanline < compress.image_height) {
    JSAMPROW row = &pixels[compress.next_scanline * kWidth];
    jpeg_write_scanlines(&compress, &row, 1);
  }
  // Finishing flushes the last data and sets file and size to their final values; neither is ready
  // for the decompressor before this.
  jpeg_finish_compress(&compress);
  jpeg_destroy_compress(&compress);

  jpeg_decompress_struct decompress;
  decompress.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&decompress);
  jpeg_mem_src(&decompress, file, size);
  jpeg_read_header(&decompress, TRUE);
  jpeg_start_decompress(&decompress);
  std::vector<uint8_t> back(kWidth * kHeight);
  bool shape = decompress.output_width == kWidth && decompress.output_height == kHeight &&
               decompress.output_components == 1;
  while (shape && decompress.output_scanline < decompress.output_height) {
    JSAMPROW row = &back[decompress.output_scanline * kWidth];
    jpeg_read_scanlines(&decompress, &row, 1);
  }
  jpeg_finish_decompress(&decompress);
  jpeg_destroy_decompress(&decompress);
  // The decompressor reads straight from this buffer, so it is released only once decoding is
  // over.
  std::free(file);
  int worst = 0;
  // JPEG is lossy, so the test is the largest difference rather than equality. The bytes are
  // promoted to int before subtracting: 10 against 12 gives -2 and counts as 2, without wrapping.
  for (size_t i = 0; i < back.size(); ++i) worst = std::max(worst, std::abs(back[i] - pixels[i]));
  Check(shape && worst <= 8, "libjpeg writes and reads back a grey ramp (largest error " +
                                 std::to_string(worst) + ")");
}

// An in-memory file shared by the giflib and FFmpeg callbacks. Writing appends to data and leaves
// at alone; reading moves at forward, and at never passes the end of data.
struct MemoryFile {
  std::vector<uint8_t> data;
  size_t at = 0;
};

// giflib's write callback: UserData is the pointer handed to EGifOpen, and returning the full
// length tells giflib that the write succeeded.
int GifPut(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* out = static_cast<MemoryFile*>(gif->UserData);
  out->data.insert(out->data.end(), bytes, bytes + length);
  return length;
}

// Up to length bytes from where in has got to; how many.
int Take(MemoryFile& in, uint8_t* bytes, int length) {
  // The request is cut to what remains: with 10 bytes and at = 8, asking for 4 copies 2, and the
  // next call returns 0.
  int count = static_cast<int>(std::min<size_t>(length, in.data.size() - in.at));
  std::memcpy(bytes, in.data.data() + in.at, count);
  in.at += count;
  return count;
}

int GifGet(GifFileType* gif, GifByteType* bytes, int length) {
  return Take(*static_cast<MemoryFile*>(gif->UserData), bytes, length);
}

// Index i of the test picture is colour (i / 3) % 4 of kGifColours.
const GifColorType kGifColours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
// Runs of three pixels share a colour, and 16 columns are not a multiple of the 12-pixel cycle, so
// rows start differently: row 0 with index 0, row 1 (i = 16) with 5 % 4 = 1. A shifted or repeated
// neighbouring row therefore shows up.
GifPixelType GifIndex(int i) { return static_cast<GifPixelType>((i / 3) % 4); }

// The four-colour test picture as a GIF file; empty when giflib fails.
std::vector<uint8_t> TestGif() {
  MemoryFile file;
  int error = 0;
  GifFileType* out = EGifOpen(&file, GifPut, &error);
  ColorMapObject* map = GifMakeMapObject(4, kGifColours);
  bool written = out && EGifPutScreenDesc(out, kWidth, kHeight, 2, 0, map) == GIF_OK &&
                 EGifPutImageDesc(out, 0, 0, kWidth, kHeight, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> row(kWidth);
  for (int y = 0; written && y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) row[x] = GifIndex(y * kWidth + x);
    written = EGifPutLine(out, row.data(), kWidth) == GIF_OK;
  }
  // Closing comes before the test of written so that the encoder is released even after a failed
  // row. It also writes the file's trailer, so its own result counts towards success.
  written = out && EGifCloseFile(out, &error) == GIF_OK && written;
  GifFreeMapObject(map);
  return written ? file.data : std::vector<uint8_t>{};
}

void GifRoundTrip() {
  MemoryFile file{TestGif()};
  int error = 0;
  // An empty file means that encoding failed; in stays null then, and the check reports the
  // failure without decoding.
  GifFileType* in = file.data.empty() ? nullptr : DGifOpen(&file, GifGet, &error);
  bool decoded = in && DGifSlurp(in) == GIF_OK && in->ImageCount == 1 &&
                 in->SavedImages[0].ImageDesc.Width == kWidth &&
                 in->SavedImages[0].ImageDesc.Height == kHeight;
  // giflib keeps one byte per pixel in RasterBits, so palette indices are compared directly,
  // without going through the colours.
  for (int i = 0; decoded && i < kWidth * kHeight; ++i)
    decoded = in->SavedImages[0].RasterBits[i] == GifIndex(i);
  if (in) DGifCloseFile(in, &error);
  Check(decoded, "giflib writes and reads back a four-colour picture");
}

// Root mean square of the samples: {3, -4} gives the square root of 25 / 2, about 3.5. Silence and
// an empty buffer both give 0.
double Loudness(const std::vector<int16_t>& samples) {
  double sum = 0;
  for (int16_t s : samples) sum += double(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / samples.size());
}

void ModulePlays() {
  std::vector<uint8_t> mod = brontavel::musicgen::ToneMod(12);
  openmpt_module* module = openmpt_module_create_from_memory2(
      mod.data(), mod.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  // Room for 4410 stereo frames, a tenth of a second at 44100 Hz; libopenmpt counts frames, not
  // single samples, hence the factor of 2. The buffer starts as zeros, so a module that fails to
  // load measures as silent.
  std::vector<int16_t> sound(2 * 4410);
  size_t frames = module ? openmpt_module_read_interleaved_stereo(module, 44100, 4410, sound.data()) : 0;
  if (module) openmpt_module_destroy(module);
  double loudness = Loudness(sound);
  Check(frames == 4410 && loudness > 100, "libopenmpt plays a one-note module (loudness " +
                                              std::to_string(int(loudness)) + ")");
}

void SidPlays() {
  std::vector<uint8_t> tune = brontavel::musicgen::ToneSid(brontavel::musicgen::SidFrequencyRegister(440.0));
  SidTune sidTune(tune.data(), static_cast<uint_least32_t>(tune.size()));
  // Song 0 asks for the tune's own default song.
  sidTune.selectSong(0);
  sidplayfp player;
  ReSIDfpBuilder builder("carried");
  builder.create(player.info().maxsids());
  SidConfig config = player.config();
  config.sidEmulation = &builder;
  config.frequency = 44100;
  config.playback = SidConfig::MONO;
  // The conditions run in order and stop at the first failure, so the player is configured with
  // the builder before the tune is loaded, and only when both are in good state.
  bool loaded = sidTune.getStatus() && builder.getStatus() && player.config(config) &&
                player.load(&sidTune);
  // A fifth of a second; in mono one sample is one frame, so no doubling is needed here.
  std::vector<int16_t> sound(44100 / 5);
  if (loaded) player.play(sound.data(), static_cast<uint_least32_t>(sound.size()));
  double loudness = Loudness(sound);
  Check(loaded && loudness > 100, "libsidplayfp plays a one-note SID tune (loudness " +
                                      std::to_string(int(loudness)) + ")");
}

int ReadPacketFromMemory(void* opaque, uint8_t* bytes, int length) {
  int count = Take(*static_cast<MemoryFile*>(opaque), bytes, length);
  // FFmpeg wants the end of the data as AVERROR_EOF; a read callback must not return 0 for it.
  return count == 0 ? AVERROR_EOF : count;
}

// The picture's first frame through FFmpeg's GIF demuxer and decoder, scaled to RGB; empty
// when any step fails.
std::vector<uint8_t> FfmpegDecodeGif(std::vector<uint8_t> gif) {
  MemoryFile file{std::move(gif)};
  constexpr int kBufferSize = 4096;
  // The buffer has to come from av_malloc because FFmpeg may free it and put another in its place
  // while probing.
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
  AVIOContext* io = avio_alloc_context(buffer, kBufferSize, 0, &file, ReadPacketFromMemory, nullptr, nullptr);
  AVFormatContext* format = avformat_alloc_context();
  // Setting pb before opening makes FFmpeg read through the callback, which is why the open call
  // gets no file name. The I/O context stays this function's to free.
  format->pb = io;
  std::vector<uint8_t> rgb;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  if (avformat_open_input(&format, nullptr, av_find_input_format("gif"), nullptr) == 0 &&
      avformat_find_stream_info(format, nullptr) >= 0 && format->nb_streams == 1) {
    const AVCodec* decoder = avcodec_find_decoder(format->streams[0]->codecpar->codec_id);
    codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    bool open = codec && avcodec_parameters_to_context(codec, format->streams[0]->codecpar) >= 0 &&
                avcodec_open2(codec, decoder, nullptr) == 0;
    bool got = false;
    // A packet need not yield a frame at once, so packets are fed until the first frame comes out
    // or the input ends.
    while (open && !got && av_read_frame(format, packet) == 0) {
      got = avcodec_send_packet(codec, packet) == 0 && avcodec_receive_frame(codec, frame) == 0;
      av_packet_unref(packet);
    }
    if (got && frame->width == kWidth && frame->height == kHeight) {
      rgb.resize(kWidth * kHeight * 3);
      // Source and target sizes are equal, so the scaler only converts the decoder's pixel format
      // to RGB; point sampling keeps the colours from being blended across pixels.
      SwsContext* scale = sws_getContext(kWidth, kHeight, static_cast<AVPixelFormat>(frame->format),
                                         kWidth, kHeight, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
      uint8_t* planes[1] = {rgb.data()};
      int strides[1] = {kWidth * 3};
      // sws_scale returns the number of rows written; anything but the full height empties the
      // result, which the caller takes as failure.
      if (!scale || sws_scale(scale, frame->data, frame->linesize, 0, kHeight, planes, strides) != kHeight)
        rgb.clear();
      sws_freeContext(scale);
    }
    avformat_close_input(&format);
  } else {
    // When opening fails, avformat_open_input has already freed the context and set the pointer to
    // null, which this call accepts.
    avformat_free_context(format);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  // Freed through io and not through the local pointer, since FFmpeg may have replaced the buffer,
  // and before io itself, which does not free it.
  av_freep(&io->buffer);
  avio_context_free(&io);
  return rgb;
}

void FfmpegDecodesLogos() {
  bool all = true;
  for (AVCodecID id : {AV_CODEC_ID_GIF, AV_CODEC_ID_MJPEG, AV_CODEC_ID_MPEG4, AV_CODEC_ID_H264,
                       AV_CODEC_ID_VP8, AV_CODEC_ID_VP9, AV_CODEC_ID_THEORA})
    all = all && avcodec_find_decoder(id) != nullptr;
  for (const char* format : {"avi", "mov", "matroska", "ogg", "gif", "mpegts", "flv"})
    all = all && av_find_input_format(format) != nullptr;
  Check(all, "FFmpeg has the logo decoders and demuxers");

  std::vector<uint8_t> rgb = FfmpegDecodeGif(TestGif());
  // A failed decode returns an empty vector, so the size test also keeps the loop from indexing
  // into nothing.
  bool same = rgb.size() == kWidth * kHeight * 3;
  for (int i = 0; same && i < kWidth * kHeight; ++i) {
    const GifColorType& colour = kGifColours[GifIndex(i)];
    same = rgb[i * 3] == colour.Red && rgb[i * 3 + 1] == colour.Green && rgb[i * 3 + 2] == colour.Blue;
  }
  Check(same, "FFmpeg decodes the four-colour GIF and swscale turns it into RGB");
}

void SdlDummyDrivers() {
  // The hints are read while SDL starts its subsystems, so they must come before SDL_Init. The
  // dummy drivers need neither a display nor a sound card.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  bool started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS) == 0;
  SDL_Window* window = started ? SDL_CreateWindow("carried", 0, 0, 64, 32, 0) : nullptr;
  SDL_AudioSpec wanted{};
  wanted.freq = 44100;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = 1024;
  // No changes to the format are allowed, so SDL converts if the device differs from wanted. A
  // result of 0 means failure.
  SDL_AudioDeviceID audio = started ? SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0) : 0;
  // The check runs before the teardown, while the driver name can still be queried. That name is
  // null when video did not start, and a std::string must not be built from null.
  Check(window != nullptr && audio != 0 &&
            std::string(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "") == "dummy",
        std::string("SDL opens a window and a sound device on its dummy drivers ") + SDL_GetError());
  if (audio) SDL_CloseAudioDevice(audio);
  if (window) SDL_DestroyWindow(window);
  SDL_Quit();
}

void ZlibRoundTrip() {
  std::string text(1000, 'a');
  // compressBound gives the worst-case size; compress takes it as the capacity and replaces it
  // with the actual packed length.
  uLongf packedSize = compressBound(text.size());
  std::vector<Bytef> packed(packedSize);
  compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.data()), text.size());
  std::string back(text.size(), '\0');
  uLongf backSize = back.size();
  bool good = uncompress(reinterpret_cast<Bytef*>(back.data()), &backSize, packed.data(), packedSize) == Z_OK;
  // The limit of 100 bytes for 1000 equal letters shows that the data was really compressed and
  // not merely stored.
  Check(good && back == text && packedSize < 100, "zlib packs and unpacks a run of letters");
}

}  // namespace

int main() {
  ZlibRoundTrip();
  PngRoundTrip();
  JpegRoundTrip();
  GifRoundTrip();
  ModulePlays();
  SidPlays();
  FfmpegDecodesLogos();
  SdlDummyDrivers();
  return failures == 0 ? 0 : 1;
}
