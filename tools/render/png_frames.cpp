/*
 * Encodes frames as PNG on worker threads and writes them into one folder. write() moves a frame
 * into a bounded queue, which the workers empty until finish() or abandon() closes it and joins
 * them. The first failure is kept for finish() to return.
 */
#include "png_frames.h"

#include "output_files.h"
#include "platform/picture.h"

namespace brontavel {

// Two queued frames per worker: 4 threads let 8 wait.
PngFrameWriter::PngFrameWriter(std::string folder, int threads)
    : folder_(std::move(folder)), queue_(static_cast<size_t>(2 * threads)) {
  for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

PngFrameWriter::~PngFrameWriter() { abandon(); }

void PngFrameWriter::write(Surface frame, std::string name) {
  queue_.push(Job{std::move(frame), std::move(name)});
}

void PngFrameWriter::work() {
  while (std::optional<Job> job = queue_.pop()) {
    // Jobs are still taken after a failure, so that a write() waiting on a full queue can go on.
    if (failed_) continue;
    const std::string path = folder_ + "/" + job->name;
    const std::vector<uint8_t> bytes = EncodePng(job->frame);
    std::string error = bytes.empty() ? path + ": the frame does not encode as PNG" : "";
    if (error.empty() && !WriteOutputFile(path, bytes.data(), bytes.size(), 0666, error)) {
      std::lock_guard lock(errorMutex_);
      // The exchange lets only the first failing worker store its text.
      if (!failed_.exchange(true)) firstError_ = error;
    }
  }
}

void PngFrameWriter::join() {
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

bool PngFrameWriter::finish(std::string& error) {
  queue_.close();
  join();
  // One sync for all frames, not one per frame.
  if (!failed_ && !SyncFilesIn(folder_)) {
    failed_ = true;
    firstError_ = folder_ + ": the frames could not be synced to disk";
  }
  // Read without the lock, since join() has ended the workers.
  error = firstError_;
  return !failed_;
}

void PngFrameWriter::abandon() {
  queue_.close(/*discard=*/true);
  join();
}

}  // namespace brontavel
