// Frames per second of the packed demos, full screen at 640 x 480, 1920 x 1080 and
// 3840 x 2160, drawn on 1, 2, 4 and 8 threads: the table of the README's performance
// section. With arguments, one figure: scaling_bench default|showcase WIDTHxHEIGHT THREADS
// [FRAMES], for alternated pairs under taskset.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/slot_file.h"
#include "demo_play.h"

namespace {

using namespace brontavel;

struct Size {
  int width, height;
  int frames;  // timed: about the same seconds at every size
};
constexpr Size kSizes[] = {{640, 480, 1500}, {1920, 1080, 500}, {3840, 2160, 200}};
constexpr int kThreadCounts[] = {1, 2, 4, 8};

// An unknown name and an unreadable player file both give an empty vector, with the reason already
// on stderr, so callers only test for empty.
std::vector<uint8_t> slotsOf(const std::string& name) {
  for (const DemoPlayer& demo : kDemos) {
    if (name != demo.name) continue;
    std::string error;
    std::vector<uint8_t> slots = ReadSlotBlockFromFile(demo.path, error);
    if (slots.empty()) std::fprintf(stderr, "scaling_bench: %s\n", error.c_str());
    return slots;
  }
  std::fprintf(stderr, "scaling_bench: no demo named %s (default or showcase)\n", name.c_str());
  return {};
}

// FullScreenAt changes its own copy of the slots, so one loaded demo serves every size and thread
// count. 0 stands for no valid figure.
double framesPerSecond(const std::vector<uint8_t>& slots, Size size, int threads) {
  int width = 0, height = 0;
  const double seconds = PlayTimedFrames(FullScreenAt(slots, size.width, size.height), threads,
                                         kWarmUpFrames, size.frames, width, height);
  // Width and height stay 0 when no frame is shown; a frame of another size would give a rate for
  // the wrong amount of drawing.
  if (seconds <= 0 || width != size.width || height != size.height) return 0;
  return 1.0 / seconds;
}

// Exit status 2 means unusable slots or size, 1 a run without a figure. Needs argv[1] to argv[3],
// which main checks.
int oneFigure(char** argv, int argc) {
  const std::vector<uint8_t> slots = slotsOf(argv[1]);
  Size size{0, 0, argc > 4 ? std::atoi(argv[4]) : 300};
  // Both numbers must parse: "1920x1080" gives 2, "1920" alone gives 1 and is refused.
  if (slots.empty() || std::sscanf(argv[2], "%dx%d", &size.width, &size.height) != 2) return 2;
  const double figure = framesPerSecond(slots, size, std::atoi(argv[3]));
  if (figure <= 0) return 1;
  std::printf("%.1f\n", figure);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // argc counts the program name, so 4 means demo, size and threads are present.
  if (argc >= 4) return oneFigure(argv, argc);
  std::printf("| demo | size |");
  for (int threads : kThreadCounts) std::printf(" %d thread%s |", threads, threads == 1 ? "" : "s");
  std::printf("\n|---|---|");
  // One right-aligned column per entry of kThreadCounts; the 4 has to match that array's length.
  for (int i = 0; i < 4; ++i) std::printf("---:|");
  std::printf("\n");
  for (const DemoPlayer& demo : kDemos) {
    const std::vector<uint8_t> slots = slotsOf(demo.name);
    if (slots.empty()) return 1;
    for (const Size& size : kSizes) {
      std::printf("| %s | %d x %d |", demo.name, size.width, size.height);
      for (int threads : kThreadCounts) {
        std::printf(" %.0f |", framesPerSecond(slots, size, threads));
        // Shows each figure as soon as it is measured, even when stdout is buffered.
        std::fflush(stdout);
      }
      std::printf("\n");
    }
  }
  return 0;
}
