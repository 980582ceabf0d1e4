// The backend of the web page: frames drawn into the page's canvas, keys and mouse from the
// page, and the page's clock at fixed frame deadlines. Windows, modes and the desktop are
// the headless backend's: a page has one canvas and no desktop to show through a skin.
// In the page's test mode the clock is the headless one, one frame period per frame, so a
// seed gives the frames brontavel-render gives.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/headless/headless_backend.h"

namespace brontavel {

class WebBackend : public HeadlessBackend {
 public:
  WebBackend(HeadlessSettings settings, bool virtualClock);

  void setFrameRate(int framesPerSecond) override;
  void present(const Surface& frame) override;
  WindowEventKind pollWindowEvent() override;
  MouseState mouse() override;
  uint32_t milliseconds() override;
  void sleep(uint32_t ms) override;

  // CRC-32 of every frame shown so far, over its bytes red, green, blue per pixel.
  const std::vector<uint32_t>& frameChecksums() const { return frameChecksums_; }

 protected:
  void pollInput() override;

 private:
  void sendAudio();

  bool virtualClock_;
  int frameRate_ = 0;
  double nextDeadline_ = 0;  // page milliseconds
  std::vector<uint32_t> rgba_;  // the frame as the canvas takes it
  std::vector<uint32_t> frameChecksums_;
  std::vector<int16_t> audioChunk_;
  uint64_t framesSent_ = 0;  // test mode: sample frames taken from the stream so far
};

}  // namespace brontavel
