#include "platform/sdl/shared_present.h"

#include <SDL2/SDL_syswm.h>
#include <emmintrin.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstdint>
#include <system_error>
#include <thread>

#include "platform/sdl/x11_libraries.h"

namespace brontavel {

// One frame's memory, shared with the server, and whether the server still reads it.
struct SharedBuffer {
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
  bool mapped = false;
  bool pending = false;
};

struct SharedPresent {
  const X11Functions* x11 = nullptr;
  const XShmFunctions* shm = nullptr;
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  int width = 0;
  int height = 0;
  int completionEvent = 0;
  SharedBuffer buffers[2];
  int next = 0;      // the buffer the next frame is written into
  int written = -1;  // the buffer written last and not yet shown
  int copyThreads = 1;
};

namespace {

// A server that has not copied a frame in this has stalled or lost it.
constexpr std::chrono::milliseconds kServerBound{2000};
// Two threads reach the memory's bandwidth for a large frame; more would each wait for a
// core on a busy machine and gain little.
constexpr int kMaxCopyThreads = 2;
constexpr int64_t kPixelsForTwoCopyThreads = 1920 * 1080;

bool attachFailed = false;

int noteAttachError(Display*, XErrorEvent*) {
  attachFailed = true;
  return 0;
}

// Attaches the segment to the server; a server on another machine, or one that may not
// read our memory, answers with an error, which is caught here rather than ending the
// program.
bool attach(SharedPresent& present, SharedBuffer& buffer) {
  attachFailed = false;
  const XErrorHandler previous = present.x11->XSetErrorHandler(noteAttachError);
  present.shm->XShmAttach(present.display, &buffer.segment);
  present.x11->XSync(present.display, False);
  present.x11->XSetErrorHandler(previous);
  return !attachFailed;
}

// The image and its memory, laid out as the frames are: 32 bits a pixel, 0x00RRGGBB in
// memory order from the lowest byte, rows unpadded.
bool makeBuffer(SharedPresent& present, SharedBuffer& buffer, const XWindowAttributes& window,
                std::string& whyNot) {
  buffer.image = present.shm->XShmCreateImage(present.display, window.visual,
                                              static_cast<unsigned>(window.depth), ZPixmap,
                                              nullptr, &buffer.segment,
                                              static_cast<unsigned>(present.width),
                                              static_cast<unsigned>(present.height));
  if (!buffer.image || buffer.image->bits_per_pixel != 32 ||
      buffer.image->bytes_per_line != present.width * 4 ||
      buffer.image->byte_order != LSBFirst) {
    whyNot = "the server's images are not laid out as the frames";
    return false;
  }
  const size_t bytes = static_cast<size_t>(present.width) * present.height * 4;
  buffer.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (buffer.segment.shmid < 0) {
    whyNot = "no shared memory segment of " + std::to_string(bytes) + " bytes";
    return false;
  }
  void* address = shmat(buffer.segment.shmid, nullptr, 0);
  buffer.mapped = address != reinterpret_cast<void*>(-1);
  if (buffer.mapped) {
    buffer.segment.shmaddr = static_cast<char*>(address);
    buffer.segment.readOnly = False;
    buffer.image->data = buffer.segment.shmaddr;
  }
  const bool shared = buffer.mapped && attach(present, buffer);
  // Marked for removal at once: it goes when both sides let go, however the program ends.
  shmctl(buffer.segment.shmid, IPC_RMID, nullptr);
  if (!buffer.mapped) {
    whyNot = "the shared memory segment cannot be mapped";
    return false;
  }
  if (!shared) {
    buffer.segment.shmid = -1;  // the server holds nothing to detach
    whyNot = "the X server cannot read this program's memory (a remote display?)";
    return false;
  }
  return true;
}

// The visual of the frames: 24 bits of 0xRRGGBB, so that the pixels go over as they are.
// SDL may give its window a DirectColor visual; its colour map then treats our pixels as it
// treats those of SDL's own window surface.
bool framesVisual(const XWindowAttributes& window) {
  const Visual* visual = window.visual;
  return window.depth == 24 && visual &&
         (visual->c_class == TrueColor || visual->c_class == DirectColor) &&
         visual->red_mask == 0xFF0000 && visual->green_mask == 0x00FF00 &&
         visual->blue_mask == 0x0000FF;
}

// Reads the server's answers until buffer is free again, or the bound passes.
bool awaitRelease(SharedPresent& present, SharedBuffer& buffer) {
  const auto giveUp = std::chrono::steady_clock::now() + kServerBound;
  while (buffer.pending) {
    while (present.x11->XPending(present.display) > 0) {
      XEvent event;
      present.x11->XNextEvent(present.display, &event);
      if (event.type != present.completionEvent) continue;
      const auto& done = reinterpret_cast<const XShmCompletionEvent&>(event);
      for (SharedBuffer& each : present.buffers)
        if (each.segment.shmseg == done.shmseg) each.pending = false;
    }
    if (!buffer.pending) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        giveUp - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd connection{ConnectionNumber(present.display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left.count()) + 1);
  }
  return true;
}

// A copy whose stores go past the caches: the server reads the pixels from another core,
// and a frame's worth would only push the next frame's data out. target is 16-byte aligned.
void streamCopy(uint32_t* target, const uint32_t* source, size_t count) {
  size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const auto* from = reinterpret_cast<const __m128i*>(source + i);
    auto* to = reinterpret_cast<__m128i*>(target + i);
    const __m128i a = _mm_loadu_si128(from), b = _mm_loadu_si128(from + 1);
    const __m128i c = _mm_loadu_si128(from + 2), d = _mm_loadu_si128(from + 3);
    _mm_stream_si128(to, a);
    _mm_stream_si128(to + 1, b);
    _mm_stream_si128(to + 2, c);
    _mm_stream_si128(to + 3, d);
  }
  for (; i < count; ++i) target[i] = source[i];
  _mm_sfence();
}

// The frame into the buffer on copyThreads threads, in parts that start on 64-byte
// boundaries; a thread that cannot be started leaves its part to the caller.
void copyFrame(const SharedPresent& present, uint32_t* target, const Surface& frame) {
  const size_t count = frame.pixels.size();
  const int parts = present.copyThreads;
  auto partStart = [&](int part) { return count * static_cast<size_t>(part) / parts / 16 * 16; };
  auto copyPart = [&](int part) {
    const size_t begin = partStart(part), end = part + 1 == parts ? count : partStart(part + 1);
    streamCopy(target + begin, frame.pixels.data() + begin, end - begin);
  };
  std::thread helpers[kMaxCopyThreads - 1];
  int started = 1;
  for (; started < parts; ++started) {
    try {
      helpers[started - 1] = std::thread(copyPart, started);
    } catch (const std::system_error&) {
      break;
    }
  }
  for (int part = started; part < parts; ++part) copyPart(part);
  copyPart(0);
  for (int helper = 1; helper < started; ++helper) helpers[helper - 1].join();
}

}  // namespace

SharedPresentHandle OpenSharedPresent(SDL_Window* window, int width, int height,
                                      std::string& whyNot) {
  whyNot.clear();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  SharedPresentHandle present(new SharedPresent);
  present->x11 = X11Library();
  present->shm = XShmLibrary();
  if (!present->x11 || !present->shm) {
    whyNot = "libXext is missing";
    return nullptr;
  }
  // A connection of our own: SDL's waits for every server reply it asks for, and its
  // events stay SDL's.
  const X11Functions& x11 = *present->x11;
  present->display = x11.XOpenDisplay(x11.XDisplayString(info.info.x11.display));
  if (!present->display) {
    whyNot = "no display connection of its own";
    return nullptr;
  }
  if (!present->shm->XShmQueryExtension(present->display)) {
    whyNot = "the X server has no shared memory extension";
    return nullptr;
  }
  present->window = info.info.x11.window;
  present->width = width;
  present->height = height;
  XWindowAttributes attributes;
  if (!present->x11->XGetWindowAttributes(present->display, present->window, &attributes) ||
      attributes.width != width || attributes.height != height) {
    whyNot = "the window is not the frames' size";
    return nullptr;
  }
  if (!framesVisual(attributes)) {
    whyNot = "the window's visual is not 24-bit 0xRRGGBB";
    return nullptr;
  }
  for (SharedBuffer& buffer : present->buffers)
    if (!makeBuffer(*present, buffer, attributes, whyNot)) return nullptr;
  present->gc = present->x11->XCreateGC(present->display, present->window, 0, nullptr);
  present->completionEvent = present->shm->XShmGetEventBase(present->display) + ShmCompletion;
  const bool large = int64_t{width} * height >= kPixelsForTwoCopyThreads;
  present->copyThreads = large && std::thread::hardware_concurrency() > 1 ? kMaxCopyThreads : 1;
  return present;
}

void SharedPresentClose::operator()(SharedPresent* present) const {
  if (present->display) {
    for (SharedBuffer& buffer : present->buffers)
      if (buffer.mapped && buffer.segment.shmid >= 0)
        present->shm->XShmDetach(present->display, &buffer.segment);
    if (present->gc) present->x11->XFreeGC(present->display, present->gc);
    // Every put and detach is done before the memory goes.
    present->x11->XSync(present->display, False);
  }
  for (SharedBuffer& buffer : present->buffers) {
    if (buffer.image) {
      // The image's memory is the segment, its extra data our segment description.
      buffer.image->data = nullptr;
      buffer.image->obdata = nullptr;
      present->x11->XFree(buffer.image);
    }
    if (buffer.mapped) shmdt(buffer.segment.shmaddr);
  }
  if (present->display) present->x11->XCloseDisplay(present->display);
  delete present;
}

bool WriteSharedFrame(SharedPresent& present, const Surface& frame) {
  SharedBuffer& buffer = present.buffers[present.next];
  if (!awaitRelease(present, buffer)) return false;
  copyFrame(present, reinterpret_cast<uint32_t*>(buffer.segment.shmaddr), frame);
  present.written = present.next;
  present.next ^= 1;
  return true;
}

bool ShowSharedFrame(SharedPresent& present, bool waitUntilShown) {
  if (present.written < 0) return true;
  SharedBuffer& buffer = present.buffers[present.written];
  present.written = -1;
  // The server tells us when it is done with the memory: until then the buffer is not
  // written into again, and nothing else waits for it.
  present.shm->XShmPutImage(present.display, present.window, present.gc, buffer.image, 0, 0, 0,
                            0, static_cast<unsigned>(present.width),
                            static_cast<unsigned>(present.height), True);
  buffer.pending = true;
  present.x11->XFlush(present.display);
  return !waitUntilShown || awaitRelease(present, buffer);
}

}  // namespace brontavel
