#include "png_frames.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace brontavel {
namespace {

void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

void appendToVector(png_structp png, png_bytep data, size_t length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

struct PngEncode {
  const Surface* surface;
  std::vector<uint8_t>* bytes;
  std::vector<uint8_t> row;
};

// The setjmp sits here, with every state it touches in the caller's struct.
bool writeRgbRows(png_structp png, png_infop info, PngEncode* encode) {
  if (setjmp(png_jmpbuf(png))) return false;
  const Surface& surface = *encode->surface;
  png_set_write_fn(png, encode->bytes, appendToVector, nullptr);
  png_set_IHDR(png, info, surface.width, surface.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  encode->row.resize(size_t(surface.width) * 3);
  for (int y = 0; y < surface.height; ++y) {
    const uint32_t* source = surface.row(y);
    for (int x = 0; x < surface.width; ++x) {
      encode->row[x * 3] = static_cast<uint8_t>(source[x] >> 16);
      encode->row[x * 3 + 1] = static_cast<uint8_t>(source[x] >> 8);
      encode->row[x * 3 + 2] = static_cast<uint8_t>(source[x]);
    }
    png_write_row(png, encode->row.data());
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(const Surface& surface) {
  std::vector<uint8_t> bytes;
  if (surface.width <= 0 || surface.height <= 0 ||
      surface.pixels.size() != size_t(surface.width) * surface.height) {
    return bytes;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  PngEncode encode{&surface, &bytes, {}};
  if (info == nullptr || !writeRgbRows(png, info, &encode)) bytes.clear();
  png_destroy_write_struct(&png, &info);
  return bytes;
}

bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string temporary = path + ".XXXXXX";
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) return false;
  // mkstemp makes the file private; a written frame is an ordinary document.
  bool written = fchmod(descriptor, 0644) == 0;
  for (size_t at = 0; written && at < bytes.size();) {
    const ssize_t wrote = ::write(descriptor, bytes.data() + at, bytes.size() - at);
    if (wrote < 0 && errno == EINTR) continue;
    written = wrote > 0;
    if (written) at += static_cast<size_t>(wrote);
  }
  written = close(descriptor) == 0 && written;
  written = written && std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!written) unlink(temporary.c_str());
  return written;
}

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
    if (failed_) continue;
    const std::string path = folder_ + "/" + job->name;
    const std::vector<uint8_t> bytes = EncodePng(job->frame);
    if (bytes.empty() || !WriteFileAtomically(path, bytes)) {
      std::lock_guard lock(errorMutex_);
      if (!failed_.exchange(true)) firstError_ = path + ": cannot be written";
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
  // One sync of the file system holding the folder makes every frame's data and name
  // durable; syncing the folder alone would keep the names but not the contents.
  const int folder = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool synced = folder >= 0 && syncfs(folder) == 0;
  if (folder >= 0) close(folder);
  if (!failed_ && !synced) {
    failed_ = true;
    firstError_ = folder_ + ": the frames could not be synced to disk";
  }
  error = firstError_;
  return !failed_;
}

void PngFrameWriter::abandon() {
  queue_.close(/*discard=*/true);
  join();
}

}  // namespace brontavel
