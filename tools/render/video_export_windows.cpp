// The Windows renderer carries only FFmpeg's decoders, which the logo movies need: it writes
// PNG frames and WAV music, and no video. It knows no video format, and an export refuses.
#include "video_export.h"

namespace brontavel {

const VideoFormat* VideoFormatOf(const std::string&) { return nullptr; }

const VideoFormat* VideoFormatNamed(const std::string&) { return nullptr; }

struct VideoExport::Encoder {};

VideoExport::VideoExport(VideoSettings settings) : settings_(std::move(settings)), format_(nullptr) {}

VideoExport::~VideoExport() = default;

bool VideoExport::open(std::string& error) {
  error = "this brontavel-render writes no video: the Linux one does";
  return false;
}

void VideoExport::add(const Surface&, std::vector<int16_t>) {}

bool VideoExport::finish(std::string& error) { return open(error); }

void VideoExport::abandon() {}

}  // namespace brontavel
