// The web page plays no movies: the page carries no video decoders (they would more than
// double it), and the editor refuses movie logos for a page. A logo that still names one
// shows nothing, as the player does with a movie it cannot open.
#include "platform/movie.h"

namespace brontavel {

const char* MovieErrorText(MovieError error) {
  return error == MovieError::None ? "no error" : "a web page plays no movies";
}

struct MoviePlayer::Decoder {};

MoviePlayer::MoviePlayer() = default;
MoviePlayer::~MoviePlayer() = default;

MovieError MoviePlayer::open(const std::string&) {
  lastError_ = MovieError::UnknownFormat;
  return lastError_;
}

void MoviePlayer::close() { lastError_ = MovieError::NotOpen; }
bool MoviePlayer::isOpen() const { return false; }
int MoviePlayer::width() const { return 0; }
int MoviePlayer::height() const { return 0; }
int MoviePlayer::frameCount() const { return 0; }
void MoviePlayer::play() {}
void MoviePlayer::stop() {}
MovieError MoviePlayer::renderFrame(Surface&) { return MovieError::NotOpen; }

}  // namespace brontavel
