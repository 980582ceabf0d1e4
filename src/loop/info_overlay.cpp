/*
 * Draws the schedule's figures and a cross onto the finished frame, after the 3D pass has closed
 * and before the frame is shown.
 */
#include "loop/info_overlay.h"

#include <cstdio>

#include "loop/engine.h"

namespace brontavel {

int32_t FramesPerSecond(Engine& engine) {
  FrameRateCounter& counter = engine.frameRate;
  const uint32_t now = PlatformMilliseconds(engine);
  // Unsigned subtraction stays right when the clock wraps. Calls 20 ms apart count 49 from 20 to
  // 980 ms; the call at 1000 ms publishes them.
  if (now - counter.lastCountTime > 999) {
    counter.lastCountTime = now;
    counter.result = counter.framesCounted;
    counter.framesCounted = 0;
  } else {
    ++counter.framesCounted;
  }
  return counter.result;
}

std::string InformationText(const Engine& engine, int32_t framesPerSecond) {
  const Schedule& schedule = engine.schedule;
  // Steps are read as seconds, so T keeps clock time only with steps of 1000 ms; step 3725 prints
  // 02:05.
  const int32_t seconds = schedule.stepCounter;
  char text[160];
  std::snprintf(text, sizeof text, "T:%02d:%02d - FPS:%d - FX:%d / %d - D:%d / %d",
                (seconds / 60) % 60, seconds % 60, framesPerSecond, schedule.waitingToStartCount,
                schedule.waitingToEndCount, engine.screen.B, engine.screen.H - engine.screen.B);
  return text;
}

void DrawInformationOverlay(Engine& engine) {
  Renderer& renderer = *engine.renderer;
  const int W = engine.screen.W, H = engine.screen.H;
  constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;
  if (!renderer.beginDrawing(kBackBuffer)) return;
  renderer.drawText(2, 1, InformationText(engine, FramesPerSecond(engine)), kWhite, kBlack);
  renderer.drawLine(W / 2, 0, W / 2, H, kWhite);
  renderer.drawLine(0, H / 2, W, H / 2, kWhite);
  renderer.endDrawing();
}

}  // namespace brontavel
