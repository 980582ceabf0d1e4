/*
 * Writes 16-bit stereo music behind a 44-byte WAV header. open() writes the header before the
 * length is known, append() adds samples and counts their frames, and finish() writes a file's
 * header again with the real sizes before putting it in place. The first failed append() stops
 * later ones and makes finish() give the file up.
 */
#include "wav_writer.h"

#include <algorithm>
#include <cstring>

#include "platform/audio.h"
#include "platform/fields.h"

namespace brontavel {
namespace {

constexpr uint32_t kBytesPerFrame = AudioStream::kChannels * 2;
constexpr uint32_t kHeaderBytes = 44;
constexpr uint32_t kUnknownSize = 0xFFFFFFFF;

// dataBytes kUnknownSize: a stream's header. A file past 4 GB keeps the same mark.
std::vector<uint8_t> WavHeader(uint64_t dataBytes) {
  const uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(dataBytes, kUnknownSize));
  // The RIFF size leaves out its own first 8 bytes: one second has 176,400 bytes of samples, hence
  // 176,436. Near the limit the sum would wrap round, so the mark is used instead.
  const uint32_t riff = data > kUnknownSize - 36 ? kUnknownSize : 36 + data;
  std::vector<uint8_t> header(kHeaderBytes);
  uint8_t* h = header.data();
  std::memcpy(h, "RIFF", 4);
  writeInt32(h + 4, static_cast<int32_t>(riff));
  std::memcpy(h + 8, "WAVEfmt ", 8);
  writeInt32(h + 16, 16);
  h[20] = 1;  // PCM
  h[22] = AudioStream::kChannels;
  writeInt32(h + 24, AudioStream::kSampleRate);
  writeInt32(h + 28, AudioStream::kSampleRate * kBytesPerFrame);
  h[32] = kBytesPerFrame;
  h[34] = 16;
  std::memcpy(h + 36, "data", 4);
  writeInt32(h + 40, static_cast<int32_t>(data));
  return header;
}

}  // namespace

bool WavWriter::open(std::string& error) {
  OutputPlace place;
  if (!FindOutputPlace(path_, place, error)) return false;
  if (place.folder) {
    error = path_ + ": is a folder; name a file";
    return false;
  }
  const std::vector<uint8_t> header = WavHeader(place.stream ? kUnknownSize : 0);
  return file_.open(place, 0666, error) && file_.write(header.data(), header.size(), error);
}

bool WavWriter::append(const int16_t* frames, size_t frameCount) {
  if (failed()) return false;
  // Samples are little-endian in the file as in memory on this host.
  if (!file_.write(frames, frameCount * kBytesPerFrame, error_)) return false;
  frames_ += frameCount;
  return true;
}

bool WavWriter::finish(std::string& error) {
  if (failed()) {
    error = error_;
    file_.abandon();
    return false;
  }
  if (!file_.stream()) {
    // The new header is as long as the first, so it replaces it exactly and no sample moves.
    const std::vector<uint8_t> header = WavHeader(frames_ * kBytesPerFrame);
    if (!file_.writeAt(0, header.data(), header.size(), error)) {
      file_.abandon();
      return false;
    }
  }
  return file_.commit(error);
}

}  // namespace brontavel
