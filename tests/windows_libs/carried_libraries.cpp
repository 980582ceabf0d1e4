// One Windows program that links every carried library and works each once: a picture of each
// format written and read back, a tracker module and a SID tune played to sound, FFmpeg's
// logo decoders and demuxers found and a frame scaled, SDL's window and sound on its dummy
// drivers. It prints what failed and exits non-zero on any failure.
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

constexpr int kWidth = 16;
constexpr int kHeight = 8;

int failures = 0;

void Check(bool good, const std::string& what) {
  std::printf("%s %s\n", good ? "ok  " : "FAIL", what.c_str());
  if (!good) ++failures;
}

// A grey ramp across, so that a decoder that loses rows or columns shows it.
uint8_t Shade(int x, int y) { return static_cast<uint8_t>(x * 16 + y * 2); }

void PngRoundTrip() {
  std::vector<uint8_t> pixels(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) pixels[y * kWidth + x] = Shade(x, y);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = PNG_FORMAT_GRAY;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::vector<uint8_t> file(size);
  bool written = png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr);
  png_image_free(&image);
  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> back(kWidth * kHeight);
  bool decoded = written && png_image_begin_read_from_memory(&read, file.data(), size);
  if (decoded) {
    read.format = PNG_FORMAT_GRAY;
    decoded = read.width == kWidth && read.height == kHeight &&
              png_image_finish_read(&read, nullptr, back.data(), 0, nullptr);
  }
  png_image_free(&read);
  Check(decoded && back == pixels, "libpng writes and reads back a grey ramp");
}

void JpegRoundTrip() {
  std::vector<uint8_t> pixels(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) pixels[y * kWidth + x] = Shade(x, y);
  jpeg_error_mgr errors;
  jpeg_compress_struct compress;
  compress.err = jpeg_std_error(&errors);
  jpeg_create_compress(&compress);
  unsigned char* file = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&compress, &file, &size);
  compress.image_width = kWidth;
  compress.image_height = kHeight;
  compress.input_components = 1;
  compress.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&compress);
  jpeg_set_quality(&compress, 95, TRUE);
  jpeg_start_compress(&compress, TRUE);
  while (compress.next_scanline < compress.image_height) {
    JSAMPROW row = &pixels[compress.next_scanline * kWidth];
    jpeg_write_scanlines(&compress, &row, 1);
  }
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
  std::free(file);
  int worst = 0;
  for (size_t i = 0; i < back.size(); ++i) worst = std::max(worst, std::abs(back[i] - pixels[i]));
  Check(shape && worst <= 8, "libjpeg writes and reads back a grey ramp (largest error " +
                                 std::to_string(worst) + ")");
}

struct GifBytes {
  std::vector<uint8_t> data;
  size_t at = 0;
};

int GifPut(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* out = static_cast<GifBytes*>(gif->UserData);
  out->data.insert(out->data.end(), bytes, bytes + length);
  return length;
}

int GifGet(GifFileType* gif, GifByteType* bytes, int length) {
  auto* in = static_cast<GifBytes*>(gif->UserData);
  int count = static_cast<int>(std::min<size_t>(length, in->data.size() - in->at));
  std::memcpy(bytes, in->data.data() + in->at, count);
  in->at += count;
  return count;
}

void GifRoundTrip() {
  GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  std::vector<GifPixelType> pixels(kWidth * kHeight);
  for (int i = 0; i < kWidth * kHeight; ++i) pixels[i] = static_cast<GifPixelType>((i / 3) % 4);
  GifBytes file;
  int error = 0;
  GifFileType* out = EGifOpen(&file, GifPut, &error);
  ColorMapObject* map = GifMakeMapObject(4, colours);
  bool written = out && EGifPutScreenDesc(out, kWidth, kHeight, 2, 0, map) == GIF_OK &&
                 EGifPutImageDesc(out, 0, 0, kWidth, kHeight, false, nullptr) == GIF_OK;
  for (int y = 0; written && y < kHeight; ++y)
    written = EGifPutLine(out, &pixels[y * kWidth], kWidth) == GIF_OK;
  if (out) EGifCloseFile(out, &error);
  GifFreeMapObject(map);
  GifFileType* in = written ? DGifOpen(&file, GifGet, &error) : nullptr;
  bool decoded = in && DGifSlurp(in) == GIF_OK && in->ImageCount == 1 &&
                 in->SavedImages[0].ImageDesc.Width == kWidth &&
                 std::memcmp(in->SavedImages[0].RasterBits, pixels.data(), pixels.size()) == 0;
  if (in) DGifCloseFile(in, &error);
  Check(decoded, "giflib writes and reads back a four-colour picture");
}

double Loudness(const std::vector<int16_t>& samples) {
  double sum = 0;
  for (int16_t s : samples) sum += double(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / samples.size());
}

void ModulePlays() {
  std::vector<uint8_t> mod = brontavel::musicgen::ToneMod(12);
  openmpt_module* module = openmpt_module_create_from_memory2(
      mod.data(), mod.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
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
  sidTune.selectSong(0);
  sidplayfp player;
  ReSIDfpBuilder builder("carried");
  builder.create(player.info().maxsids());
  SidConfig config = player.config();
  config.sidEmulation = &builder;
  config.frequency = 44100;
  config.playback = SidConfig::MONO;
  bool loaded = sidTune.getStatus() && builder.getStatus() && player.config(config) &&
                player.load(&sidTune);
  std::vector<int16_t> sound(44100 / 5);
  if (loaded) player.play(sound.data(), static_cast<uint_least32_t>(sound.size()));
  double loudness = Loudness(sound);
  Check(loaded && loudness > 100, "libsidplayfp plays a one-note SID tune (loudness " +
                                      std::to_string(int(loudness)) + ")");
}

void FfmpegHasTheLogoCodecs() {
  bool all = true;
  for (AVCodecID id : {AV_CODEC_ID_GIF, AV_CODEC_ID_MJPEG, AV_CODEC_ID_MPEG4, AV_CODEC_ID_H264,
                       AV_CODEC_ID_VP8, AV_CODEC_ID_VP9, AV_CODEC_ID_THEORA})
    all = all && avcodec_find_decoder(id) != nullptr;
  for (const char* format : {"avi", "mov", "matroska", "ogg", "gif", "mpegts", "flv"})
    all = all && av_find_input_format(format) != nullptr;
  Check(all, "FFmpeg has the logo decoders and demuxers");

  uint8_t source[kWidth * kHeight * 3];
  for (int i = 0; i < kWidth * kHeight * 3; ++i) source[i] = static_cast<uint8_t>(i);
  uint8_t target[kWidth * kHeight * 4] = {};
  SwsContext* scale = sws_getContext(kWidth, kHeight, AV_PIX_FMT_RGB24, kWidth, kHeight,
                                     AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
  const uint8_t* sourcePlanes[1] = {source};
  int sourceStrides[1] = {kWidth * 3};
  uint8_t* targetPlanes[1] = {target};
  int targetStrides[1] = {kWidth * 4};
  int rows = scale ? sws_scale(scale, sourcePlanes, sourceStrides, 0, kHeight, targetPlanes, targetStrides) : 0;
  sws_freeContext(scale);
  // The last pixel, RGB 381..383 mod 256, as BGRA.
  bool converted = rows == kHeight && target[sizeof target - 4] == source[sizeof source - 1] &&
                   target[sizeof target - 2] == source[sizeof source - 3];
  Check(converted, "swscale turns RGB into BGRA");
}

void SdlDummyDrivers() {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  bool started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS) == 0;
  SDL_Window* window = started ? SDL_CreateWindow("carried", 0, 0, 64, 32, 0) : nullptr;
  SDL_AudioSpec wanted{};
  wanted.freq = 44100;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = 1024;
  SDL_AudioDeviceID audio = started ? SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0) : 0;
  Check(window != nullptr && audio != 0 &&
            std::string(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "") == "dummy",
        std::string("SDL opens a window and a sound device on its dummy drivers ") + SDL_GetError());
  if (audio) SDL_CloseAudioDevice(audio);
  if (window) SDL_DestroyWindow(window);
  SDL_Quit();
}

void ZlibRoundTrip() {
  std::string text(1000, 'a');
  uLongf packedSize = compressBound(text.size());
  std::vector<Bytef> packed(packedSize);
  compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.data()), text.size());
  std::string back(text.size(), '\0');
  uLongf backSize = back.size();
  bool good = uncompress(reinterpret_cast<Bytef*>(back.data()), &backSize, packed.data(), packedSize) == Z_OK;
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
  FfmpegHasTheLogoCodecs();
  SdlDummyDrivers();
  return failures == 0 ? 0 : 1;
}
