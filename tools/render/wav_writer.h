// The music of a headless run as a WAV file: 44,100 Hz stereo 16-bit. A file is written under
// a temporary name beside its place and put in place when complete, its header telling the
// sizes. A stream (standard output, a FIFO, a device) cannot be rewound for that header, so it
// gets the header streaming writers use: 0xFFFFFFFF for both sizes, "read to the end". The
// length is not known up front even with a frame limit: the demo may end before it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "output_files.h"

namespace brontavel {

class WavWriter {
 public:
  explicit WavWriter(std::string path) : path_(std::move(path)) {}
  // Opens the output and writes the header; false with error naming the path and the reason.
  bool open(std::string& error);
  // False once a write has failed; the first failure stays in error().
  bool append(const int16_t* frames, size_t frameCount);
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // Completes the header and puts the file in place; false with error.
  bool finish(std::string& error);

 private:
  std::string path_;
  OutputFile file_;
  uint64_t frames_ = 0;
  std::string error_;
};

}  // namespace brontavel
