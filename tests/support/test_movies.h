// Small movies made in the test with FFmpeg's own encoders, so no movie file is checked in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace brontavel::test {

enum class TestMovieKind {
  MjpegAvi,
  Mpeg4Mp4,
  AnimatedGif,  // a palette of at most 256 colours across all frames
  Mpeg1Mpg,     // a codec the player does not decode; frameMs 40 (25 frames a second)
};

// Encodes the frames (all of one size; even sides for the MPEG-4 movie) shown for
// frameMs each into a file at path. False when any step fails.
bool WriteTestMovie(const std::string& path, TestMovieKind kind, const std::vector<Surface>& frames,
                    int frameMs);

// The same, as the bytes of the file.
std::vector<uint8_t> TestMovieBytes(TestMovieKind kind, const std::vector<Surface>& frames,
                                    int frameMs);

// A width x height frame of one colour (0x00RRGGBB) with a box of another in its top-left
// quarter, so a frame shows which way up it is.
Surface TestMovieFrame(int width, int height, uint32_t colour, uint32_t boxColour);

}  // namespace brontavel::test
