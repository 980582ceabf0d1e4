/*
 * Streams samples to disk behind a 44-byte header whose sizes are known only at the end. open()
 * writes that header for zero frames, append() adds samples and counts frames, and finish()
 * rewrites the header before the rename. A failed write sticks in failed_, so later appends do
 * nothing and finish() deletes the partial file.
 */
#include "wav_writer.h"

#include <cstdio>
#include <cstring>

#include "platform/audio.h"
#include "platform/fields.h"

namespace brontavel {
namespace {

constexpr uint32_t kBytesPerFrame = AudioStream::kChannels * 2;

std::vector<uint8_t> WavHeader(uint64_t frames) {
  const uint32_t dataBytes = static_cast<uint32_t>(frames * kBytesPerFrame);
  std::vector<uint8_t> header(44);
  uint8_t* h = header.data();
  std::memcpy(h, "RIFF", 4);
  // The RIFF size omits the first 8 bytes: 44 - 8 = 36, so one 4-byte stereo frame gives 40.
  writeInt32(h + 4, static_cast<int32_t>(36 + dataBytes));
  std::memcpy(h + 8, "WAVEfmt ", 8);
  writeInt32(h + 16, 16);
  // Single-byte stores into 16-bit fields rely on the vector's zero fill for the high byte.
  h[20] = 1;  // PCM
  h[22] = AudioStream::kChannels;
  writeInt32(h + 24, AudioStream::kSampleRate);
  writeInt32(h + 28, AudioStream::kSampleRate * kBytesPerFrame);
  h[32] = kBytesPerFrame;
  h[34] = 16;
  std::memcpy(h + 36, "data", 4);
  writeInt32(h + 40, static_cast<int32_t>(dataBytes));
  return header;
}

}  // namespace

WavWriter::WavWriter(std::string path) : path_(std::move(path)), temporaryPath_(path_ + ".part") {}

WavWriter::~WavWriter() {
  if (file_) {
    std::fclose(file_);
    std::remove(temporaryPath_.c_str());
  }
}

bool WavWriter::open() {
  file_ = std::fopen(temporaryPath_.c_str(), "wb");
  if (!file_) return false;
  const std::vector<uint8_t> header = WavHeader(0);
  failed_ = std::fwrite(header.data(), 1, header.size(), file_) != header.size();
  return !failed_;
}

void WavWriter::append(const int16_t* frames, size_t frameCount) {
  if (!file_ || failed_) return;
  // Samples are little-endian in the file as in memory on this host.
  failed_ = std::fwrite(frames, kBytesPerFrame, frameCount, file_) != frameCount;
  frames_ += frameCount;
}

bool WavWriter::finish() {
  if (!file_) return false;
  const std::vector<uint8_t> header = WavHeader(frames_);
  if (std::fseek(file_, 0, SEEK_SET) != 0 ||
      std::fwrite(header.data(), 1, header.size(), file_) != header.size()) {
    failed_ = true;
  }
  // Closing flushes buffered samples, so a full disk may show only here.
  if (std::fclose(file_) != 0) failed_ = true;
  // Null keeps the destructor from closing it again.
  file_ = nullptr;
  if (failed_ || std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
    std::remove(temporaryPath_.c_str());
    return false;
  }
  return true;
}

}  // namespace brontavel
