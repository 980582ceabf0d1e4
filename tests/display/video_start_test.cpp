// Which video driver the player starts SDL with, before SDL's own choice can crash on a
// compositor without a seat or settle on an invisible stand-in.
#include <gtest/gtest.h>

#include "platform/sdl/video_start.h"

namespace brontavel {
namespace {

TEST(ChooseVideoDriver, WaylandOnlyWhereItCanServeElseX11ElseAReason) {
  using enum WaylandCompositor;
  struct Case {
    const char* requested;
    bool x11;
    WaylandCompositor compositor;
    const char* driver;  // "" : SDL's own choice
    bool problem;
    bool note;
  };
  const Case cases[] = {
      {"", true, Ready, "", false, false},           // a desktop with both: SDL decides
      {"", false, Ready, "", false, false},          // Wayland alone
      {"", true, WithoutSeat, "x11", false, true},   // would crash: X11, told once
      {"", false, WithoutSeat, "", true, false},     // would crash, nothing else
      {"", true, WithoutGl, "x11", false, true},     // no window on Wayland: X11, told once
      {"", false, WithoutGl, "", true, false},       // no window anywhere
      {"", true, None, "x11", false, false},         // plain X11, libwayland left alone
      {"", false, None, "kmsdrm", false, false},     // a text console may still show it
      {"wayland", true, WithoutSeat, "x11", false, true},
      {"wayland", false, Ready, "wayland", false, false},
      {"x11", false, WithoutSeat, "x11", false, false},  // asked for: never probed
      {"offscreen", false, None, "offscreen", false, false},
  };
  for (const Case& c : cases) {
    const VideoDriverChoice choice = ChooseVideoDriver(c.requested, c.x11, c.compositor, "w-0");
    const std::string name = std::string(c.requested) + "/" + (c.x11 ? "X" : "-") + "/" +
                             std::to_string(static_cast<int>(c.compositor));
    EXPECT_EQ(choice.driver, c.driver) << name;
    EXPECT_EQ(!choice.problem.empty(), c.problem) << name << ": " << choice.problem;
    EXPECT_EQ(!choice.note.empty(), c.note) << name << ": " << choice.note;
    if (c.compositor == WithoutSeat && (c.problem || c.note)) {
      EXPECT_NE((choice.problem + choice.note).find("w-0 offers no seat"), std::string::npos);
    }
    if (c.compositor == WithoutGl && (c.problem || c.note)) {
      EXPECT_NE((choice.problem + choice.note).find("w-0 cannot be drawn on without GL"),
                std::string::npos);
    }
    if (!c.problem) {
      EXPECT_FALSE(choice.failure.empty()) << name;
    }
  }
}

}  // namespace
}  // namespace brontavel
