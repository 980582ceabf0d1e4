#include "platform/web/web_backend.h"

#include <emscripten.h>
#include <zlib.h>

#include <algorithm>

#include "platform/audio.h"
#include "platform/web/page_threads.h"

namespace brontavel {
namespace {

// The page's side (its script, Module.page) of what the engine asks of it.
EM_JS(double, PageNow, (), { return performance.now(); });
EM_JS(void, PageDraw, (const uint8_t* rgba, int width, int height),
      { Module.page.draw(rgba, width, height); });
EM_ASYNC_JS(void, PageWaitUntil, (double deadline), { await Module.page.waitUntil(deadline); });
EM_ASYNC_JS(void, PageYield, (), { await new Promise((done) => setTimeout(done, 0)); });
// Key and button reports since the last call, as (virtual key, down) pairs; their count.
EM_JS(int, PageTakeKeys, (int* pairs, int capacity),
      { return Module.page.takeKeys(pairs, capacity); });
EM_JS(void, PageMouse, (int* state), { Module.page.mouse(state); });
EM_JS(int, PageAudioRoom, (), { return Module.page.audioRoom(); });
EM_JS(void, PageSendAudio, (const int16_t* frames, int count),
      { Module.page.sendAudio(frames, count); });

constexpr int kKeyCapacity = 64;
constexpr int kTestYieldFrames = 25;  // the test page stays responsive between frames
constexpr double kLateReset = 100;    // ms behind the deadline: start the deadlines afresh

}  // namespace

WebBackend::WebBackend(HeadlessSettings settings, bool virtualClock)
    : HeadlessBackend(std::move(settings)), virtualClock_(virtualClock) {}

void WebBackend::setFrameRate(int framesPerSecond) {
  HeadlessBackend::setFrameRate(framesPerSecond);
  frameRate_ = framesPerSecond > 0 ? framesPerSecond : currentDisplay().refreshRate;
  nextDeadline_ = 0;
}

void WebBackend::present(const Surface& frame) {
  if (!virtualClock_) {
    const double now = PageNow();
    const double period = 1000.0 / (frameRate_ > 0 ? frameRate_ : 60);
    if (nextDeadline_ == 0 || now - nextDeadline_ > kLateReset) nextDeadline_ = now;
    nextDeadline_ += period;
    PageWaitUntil(nextDeadline_);
  }
  // 0x00RRGGBB to the canvas's bytes red, green, blue, opaque (0xAABBGGRR in wasm's order).
  const size_t pixels = frame.pixels.size();
  rgba_.resize(pixels);
  for (size_t i = 0; i < pixels; ++i) {
    const uint32_t p = frame.pixels[i];
    rgba_[i] = 0xFF000000u | (p & 0x0000FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
  }
  PageDraw(reinterpret_cast<const uint8_t*>(rgba_.data()), frame.width, frame.height);
  if (virtualClock_) {
    uLong crc = crc32(0, nullptr, 0);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(rgba_.data());
    for (size_t i = 0; i < pixels; ++i) crc = crc32(crc, bytes + 4 * i, 3);
    frameChecksums_.push_back(static_cast<uint32_t>(crc));
  }
  HeadlessBackend::present(frame);
  sendAudio();
  if (virtualClock_ && shownFrames() % kTestYieldFrames == 0) PageYield();
}

// The music's threads run at every frame. The page's sound device takes what its worklet has
// room for; the test mode takes what brontavel-render takes after each frame: the samples up
// to the end of the frame's period, once the threads have made them.
void WebBackend::sendAudio() {
  RunPageThreads();
  size_t wanted = 0;
  if (virtualClock_) {
    const uint64_t due = static_cast<uint64_t>(shownFrames()) * AudioStream::kSampleRate /
                         static_cast<uint64_t>(frameRate_ > 0 ? frameRate_ : 60);
    wanted = static_cast<size_t>(due - framesSent_);
    framesSent_ = due;
    while (audio().queuedFrames() < wanted && RunPageThreads()) {
    }
  } else {
    wanted = static_cast<size_t>(std::max(PageAudioRoom(), 0));
  }
  if (wanted == 0) return;
  audioChunk_.assign(wanted * AudioStream::kChannels, 0);
  const size_t got = audio().read(audioChunk_.data(), wanted);
  // The test mode's music is that of the render: what the stream lacks counts as silence.
  const size_t sent = virtualClock_ ? wanted : got;
  if (sent > 0) PageSendAudio(audioChunk_.data(), static_cast<int>(sent));
  RunPageThreads();
}

void WebBackend::pollInput() {
  if (virtualClock_) return;  // the test mode's keys are scripted
  int pairs[2 * kKeyCapacity];
  const int count = PageTakeKeys(pairs, kKeyCapacity);
  for (int i = 0; i < count; ++i) reportKey(pairs[2 * i], pairs[2 * i + 1] != 0);
}

WindowEventKind WebBackend::pollWindowEvent() {
  // A page cannot be dragged about like a window.
  if (!virtualClock_) return WindowEventKind::NoEvent;
  return HeadlessBackend::pollWindowEvent();
}

MouseState WebBackend::mouse() {
  if (virtualClock_) return HeadlessBackend::mouse();
  int state[4] = {};
  PageMouse(state);
  return {state[0], state[1], state[2] != 0, state[3] != 0};
}

uint32_t WebBackend::milliseconds() {
  if (virtualClock_) return HeadlessBackend::milliseconds();
  return static_cast<uint32_t>(PageNow());
}

void WebBackend::sleep(uint32_t ms) {
  if (virtualClock_) {
    HeadlessBackend::sleep(ms);
    return;
  }
  PageWaitUntil(PageNow() + ms);
}

}  // namespace brontavel
