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
  movie.renderFrame(own, 0);
  movie.play(1000);
  for (uint32_t now : {1000u, 1040u, 1500u, 9000u}) movie.renderFrame(own, now);
  movie.renderFrame(small, 9100);
  movie.stop();
  movie.renderFrame(own, 9200);
  return 0;
}
