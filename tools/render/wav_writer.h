// The music of a headless run as a WAV file: 44,100 Hz stereo 16-bit, written to a
// temporary file beside the target and renamed over it when complete.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace brontavel {

class WavWriter {
 public:
  explicit WavWriter(std::string path);
  ~WavWriter();
  bool open();
  void append(const int16_t* frames, size_t frameCount);
  // Writes the header and renames the file into place; false when anything failed.
  bool finish();

 private:
  std::string path_, temporaryPath_;
  std::FILE* file_ = nullptr;
  uint64_t frames_ = 0;
  bool failed_ = false;
};

}  // namespace brontavel
