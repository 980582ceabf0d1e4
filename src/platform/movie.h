// The movie player the logo shows movies and animated GIFs with, over FFmpeg's libraries. It
// has no window and no clock: a playing movie steps one decoded frame per frame rendered, so
// the demo paces it by its own frames and a headless render shows what the player shows.
//
// The demo stays silent about movies that fail; the player still says why, so its caller (and
// its tests) can tell a missing file from a file that is no movie.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/surface.h"

namespace brontavel {

enum class MovieError {
  None,
  NotOpen,         // no movie was opened, or the last open failed
  CannotOpenFile,  // missing or unreadable
  UnknownFormat,   // not a movie container the player accepts
  NoVideoStream,
  UnsupportedCodec,
  BadVideoSize,  // no size, or a side above kMaxMovieSide
  NoFrame,       // not one frame decodes
};

const char* MovieErrorText(MovieError error);

// Larger movies are refused rather than given a sprite of gigabytes.
inline constexpr int kMaxMovieSide = 4096;

class MoviePlayer {
 public:
  MoviePlayer();
  ~MoviePlayer();
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;

  // Opens a movie file (closing any movie open before), stopped at its first frame.
  MovieError open(const std::string& path);
  void close();
  bool isOpen() const;
  MovieError lastError() const { return lastError_; }

  int width() const;
  int height() const;
  // Video frames in the stream, counted at open.
  int frameCount() const;

  // From now on every render moves on to the next frame; a movie already playing plays on.
  void play();
  // Halts the movie and rewinds it to the first frame.
  void stop();
  bool playing() const { return playing_; }

  // Writes the current frame into target as 0x00RRGGBB, scaled to the target's size; while
  // playing, the next decoded frame then becomes the current one. After the last frame the
  // last frame stays.
  MovieError renderFrame(Surface& target);

 private:
  struct Decoder;

  std::unique_ptr<Decoder> decoder_;
  MovieError lastError_ = MovieError::NotOpen;
  bool playing_ = false;
};

}  // namespace brontavel
