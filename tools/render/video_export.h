// A render as a video file with its music, through FFmpeg's libraries. Frames and their music
// go through a bounded queue to an encoder thread; the file is written under a temporary name
// in the target folder and renamed into place only when it is complete, or a stream (standard
// output, a FIFO) is written straight through where the container allows it. An .mp4 keeps
// its index in front of the frames, for playback while it downloads; putting it there reads
// the file back, so an .mp4 is never a stream.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bounded_queue.h"
#include "output_files.h"
#include "platform/surface.h"

namespace brontavel {

struct VideoFormat {
  const char* extension;
  const char* muxer;
  std::vector<const char*> videoEncoders;  // the first one this FFmpeg has is used
  std::vector<const char*> audioEncoders;  // none: a silent format
  int defaultCrf, maxCrf;                  // -1: no quality setting
  bool evenSides;                          // 4:2:0 chroma needs even sides
  bool needsSeeking;                       // cannot be written to a stream
};

// The format for a file name by its extension; nullptr when there is none.
const VideoFormat* VideoFormatOf(const std::string& path);
// The format by its name, the extension without the dot ("mkv"); nullptr when unknown.
const VideoFormat* VideoFormatNamed(const std::string& name);

// The size a frame is scaled to: whole multiples repeat pixels, other sizes are smoothed.
Surface ScaleFrame(const Surface& frame, int width, int height);

struct VideoSettings {
  std::string path;                      // "-": standard output
  const VideoFormat* format = nullptr;  // nullptr: by the path's extension
  int width = 0, height = 0;  // 0: the frames' own size
  int crf = -1;               // -1: the format's default
  int threads = 1;
  int framesPerSecond = 50;
  int sampleRate = 44100;  // of the interleaved stereo 16-bit music
};

class VideoExport {
 public:
  explicit VideoExport(VideoSettings settings);
  ~VideoExport();  // abandons an unfinished file

  // Checks the encoders and opens the output (a temporary file in the target folder).
  bool open(std::string& error);
  // Queues a frame with the music that plays during it; waits while the queue is full.
  void add(const Surface& frame, std::vector<int16_t> music);
  // Encodes what is queued, completes the file and renames it into place.
  bool finish(std::string& error);
  // Stops the encoder and removes the temporary file.
  void abandon();
  bool failed() const { return failed_; }

 private:
  struct Item {
    Surface frame;
    std::vector<int16_t> music;
  };
  struct Encoder;
  void work();

  VideoSettings settings_;
  const VideoFormat* format_;
  OutputFile file_;
  std::unique_ptr<Encoder> encoder_;
  BoundedQueue<Item> queue_{8};
  std::thread thread_;
  std::atomic<bool> failed_{false};
  std::string error_;  // set by the encoder thread before failed_
};

}  // namespace brontavel
