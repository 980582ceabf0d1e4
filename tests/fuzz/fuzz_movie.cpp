// A logo movie is outside input written to a file and opened: any bytes must either play or
// be refused with a reason, and a movie that opens must survive playing, stopping and
// rendering into targets of its own size and of another.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/movie.h"

namespace {

std::string MoviePath() {
  static const std::string path = "/tmp/brontavel-fuzz-movie-" + std::to_string(getpid());
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brontavel;
  FILE* file = std::fopen(MoviePath().c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  MoviePlayer movie;
  if (movie.open(MoviePath()) != MovieError::None) return 0;
  Surface own(movie.width(), movie.height()), small(7, 5);
  movie.renderFrame(own);
  movie.play();
  // Past the end of a short movie, and at another size.
  for (int frame = 0; frame < 8; ++frame) movie.renderFrame(own);
  movie.renderFrame(small);
  movie.stop();
  movie.renderFrame(own);
  return 0;
}
