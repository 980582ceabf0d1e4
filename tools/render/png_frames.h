// The PNG frames of a render: compressed on worker threads, each written as every output of
// the tools is (a temporary file in the folder renamed into place), and the folder synced
// once at the end rather than every file on its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bounded_queue.h"
#include "platform/surface.h"

namespace brontavel {

class PngFrameWriter {
 public:
  PngFrameWriter(std::string folder, int threads);
  ~PngFrameWriter();  // drops what is still queued

  // Queues a frame to be written as folder/name; waits while the queue is full.
  void write(Surface frame, std::string name);
  // Writes what is queued and syncs the folder. False with the first failure in error.
  bool finish(std::string& error);
  // Drops what is queued; the frames being written are finished.
  void abandon();
  bool failed() const { return failed_; }

 private:
  struct Job {
    Surface frame;
    std::string name;
  };
  void work();
  void join();

  std::string folder_;
  BoundedQueue<Job> queue_;
  std::vector<std::thread> workers_;
  std::atomic<bool> failed_{false};
  std::mutex errorMutex_;
  std::string firstError_;
};

}  // namespace brontavel
