#include "platform/sdl/sdl_backend.h"

#include <SDL2/SDL_shape.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/picture.h"
#include "platform/signals.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/terminal.h"
#include "platform/sdl/x11_session.h"

namespace brontavel {
namespace {

constexpr int kFallbackRefreshRate = 60;
// Clicks beyond this many unread ones are dropped from the window queue, so it can't grow without
// end when nobody polls; the button state is still reported.
constexpr size_t kMaxPendingWindowEvents = 64;
constexpr int kAudioBufferFrames = 1024;

// SDL calls this on its audio thread, so it touches nothing but the stream. SDL counts in bytes
// and read in frames of one 16-bit sample per channel, hence the division.
void pullAudio(void* stream, Uint8* out, int bytes) {
  const size_t frameBytes = sizeof(int16_t) * AudioStream::kChannels;
  static_cast<AudioStream*>(stream)->read(reinterpret_cast<int16_t*>(out),
                                          static_cast<size_t>(bytes) / frameBytes);
}

// Any depth other than 16 gets the 32-bit layout, which matches the pixels of a Surface and needs
// no conversion.
Uint32 pixelFormatFor(int bitsPerPixel) {
  return bitsPerPixel == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
}

// Keeps the top 5, 6 and 5 bits of red, green and blue. For 0xFF8040 the three parts are 0xF800,
// 0x0400 and 0x0008, giving 0xFC08.
uint16_t rgb565(uint32_t pixel) {
  return static_cast<uint16_t>(((pixel >> 8) & 0xF800) | ((pixel >> 5) & 0x07E0) |
                               ((pixel >> 3) & 0x001F));
}

// The skin window's content: the picture repeated from the top-left corner, as a
// window background brush paints.
Surface tiled(const Surface& picture, int width, int height) {
  Surface content(width, height);
  // An empty picture would make the remainders below divide by zero.
  if (picture.width <= 0 || picture.height <= 0) return content;
  for (int y = 0; y < height; ++y) {
    // With a picture 100 rows high, row 250 of the window repeats picture row 50.
    const uint32_t* source = picture.row(y % picture.height);
    uint32_t* target = content.row(y);
    for (int x = 0; x < width; ++x) target[x] = source[x % picture.width];
  }
  return content;
}

// The name of the GL implementation behind the renderer just made, empty for one without GL.
std::string glRendererName() {
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  if (!SDL_GL_GetCurrentContext()) return "";
  // The function is looked up at run time, so the program needs no link to a GL library. The
  // lookup works on the current context, which SDL has just made current for a GL renderer.
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

// GL drawn by the processor: its present costs several milliseconds and varies, where SDL's
// own software renderer copies the frame in a fraction of one.
bool isSoftwareGl(const std::string& glRenderer) {
  // The markers are searched for as substrings, because drivers add details such as version
  // numbers to their names.
  for (const char* marker : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (glRenderer.find(marker) != std::string::npos) return true;
  return false;
}

// A view of the pixels for SDL's blits and shape; the surface must outlive it.
SDL_Surface* wrap(Surface& surface) {
  // Rows lie without padding, so the pitch is the width times 4 bytes. Freeing the result releases
  // just SDL's header, since SDL doesn't own pixels passed in this way.
  return SDL_CreateRGBSurfaceWithFormatFrom(surface.pixels.data(), surface.width, surface.height,
                                            32, surface.width * 4, SDL_PIXELFORMAT_RGB888);
}

}  // namespace

SdlBackend::SdlBackend() {
  // The player handles the end signals itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // A click that activates the window still counts as a click (it may start a window move).
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // A window surface drawn through a GL renderer would make SDL re-create the skin window,
  // which loses its shape.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The demo's windows are borderless: decorations drawn by libdecor are never wanted.
  SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
  QuietLibraryMessages();
  std::string fallback;
  videoReady_ = StartSdlVideo(displayProblem_, fallback);
  if (!fallback.empty()) TellUser(fallback);
  if (!videoReady_) return;
  onWayland_ = VideoOnWayland();
  rendererIndex_ = PrepareWaylandGl();
  // SDL settles on the first driver that starts, and ALSA's starts wherever its library is,
  // also where the sound goes through PipeWire alone and ALSA opens no device. Each of these
  // starts only where its library is present and its server answers.
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "pipewire,pulseaudio,alsa");
  // Without an audio device the demo plays silently.
  audioReady_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!audioReady_) {
    tellNoSound();
    return;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = AudioStream::kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = AudioStream::kChannels;
  wanted.samples = kAudioBufferFrames;
  wanted.callback = pullAudio;
  wanted.userdata = &audio_;
  audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (audioDevice_ != 0) SDL_PauseAudioDevice(audioDevice_, 0);
  if (audioDevice_ == 0) tellNoSound();
}

void SdlBackend::tellUser(const std::string& line) { TellUser(line); }

void SdlBackend::tellNoSound() {
  // SDL keeps one current error text, so it is read right after the failed call, before another
  // SDL call can replace it.
  TellUser(std::string("no sound device (") + SDL_GetError() + "): the demo plays silently");
}

// The device goes first, so that the callback has stopped before audio_ is destroyed. Windows and
// renderer go before the video subsystem they depend on.
SdlBackend::~SdlBackend() {
  if (audioDevice_ != 0) SDL_CloseAudioDevice(audioDevice_);
  if (audioReady_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  closeDisplay();
  if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::vector<DisplayMode> SdlBackend::displayModes() {
  std::vector<DisplayMode> modes;
  if (!videoReady_) return modes;
  // A failed query returns a negative count, which skips the loop and leaves the list empty.
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
    // This counts colour bits, not storage, so RGB888 is listed as 24 although each pixel takes 4
    // bytes. A size can appear several times, once per refresh rate or format.
    modes.push_back({mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format))});
  }
  return modes;
}

DisplayInfo SdlBackend::currentDisplay() {
  SDL_DisplayMode mode{};
  // The size 0 x 0 marks an unknown display, but the rate stays positive because setFrameRate
  // divides by it.
  if (!videoReady_ || SDL_GetCurrentDisplayMode(0, &mode) != 0) return {0, 0, kFallbackRefreshRate};
  return {mode.w, mode.h, mode.refresh_rate > 0 ? mode.refresh_rate : kFallbackRefreshRate};
}

// The parameter found is also the scratch space of the search, so it is meaningful just when the
// result is true. For one size SDL lists deeper formats and then higher rates first, so the first
// match is the best of them.
bool SdlBackend::findListedMode(int width, int height, SDL_DisplayMode& found) {
  std::vector<std::string> sizes;
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    if (SDL_GetDisplayMode(0, i, &found) != 0) continue;
    if (found.w == width && found.h == height) return true;
    const std::string size = std::to_string(found.w) + " x " + std::to_string(found.h);
    // Modes that differ in rate or depth share a size, which the message should name once.
    if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) sizes.push_back(size);
  }
  std::string listed;
  for (const std::string& size : sizes) listed += (listed.empty() ? "" : ", ") + size;
  displayProblem_ = "full screen " + std::to_string(width) + " x " + std::to_string(height) +
                    " is not among the display's modes (" + (listed.empty() ? "none" : listed) +
                    ")";
  return false;
}

bool SdlBackend::createRenderer(int surfaceWidth, int surfaceHeight, int bitsPerPixel) {
  renderer_ = SDL_CreateRenderer(window_, rendererIndex_, 0);
  const std::string gl = renderer_ ? glRendererName() : "";
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool chosenByUser = renderer_ && driver && *driver;
  // On Wayland a window surface is itself shown through GL, so the software renderer would
  // add a copy and gain nothing.
  if (!renderer_ || (!chosenByUser && !onWayland_ && isSoftwareGl(gl))) {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) return false;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  bitsPerPixel_ = bitsPerPixel;
  const std::string rendererName =
      std::string("SDL's ") + (info.name ? info.name : "unknown") + " renderer";
  std::string whyNotShared;
  // A renderer asked for by name is the one that shows the frames.
  if (!chosenByUser && (info.flags & SDL_RENDERER_SOFTWARE))
    openSharedPresent(surfaceWidth, surfaceHeight, whyNotShared);
  std::vector<std::string> notes;
  if (sharedPresent_) notes.push_back(rendererName + " for frames of another size");
  if (chosenByUser)
    notes.push_back("chosen by SDL_RENDER_DRIVER");
  else if (!gl.empty())
    notes.push_back("the GL renderer is " + gl);
  if (!whyNotShared.empty()) notes.push_back("no X11 shared memory: " + whyNotShared);
  presentPath_ = sharedPresent_
                     ? "X11 shared memory, handed over without waiting for the server's copy"
                     : rendererName;
  for (size_t i = 0; i < notes.size(); ++i) presentPath_ += (i == 0 ? " (" : "; ") + notes[i];
  if (!notes.empty()) presentPath_ += ")";
  // The player stays silent; a demo maker who wonders about uneven frames asks for the path.
  const char* verbose = std::getenv("BRONTAVEL_VERBOSE");
  if (verbose && *verbose && std::strcmp(verbose, "0") != 0)
    std::fprintf(stderr, "brontavel: presenting through %s\n", presentPath_.c_str());
  // The shared path leaves the texture to the first frame of another size.
  if (sharedPresent_) return true;
  texture_ = SDL_CreateTexture(renderer_, pixelFormatFor(bitsPerPixel),
                               SDL_TEXTUREACCESS_STREAMING, surfaceWidth, surfaceHeight);
  textureWidth_ = texture_ ? surfaceWidth : 0;
  textureHeight_ = texture_ ? surfaceHeight : 0;
  return texture_ != nullptr;
}

// Only where the frames fill the window unstretched, and in 32 bits: the 16-bit look comes
// from SDL's texture.
void SdlBackend::openSharedPresent(int surfaceWidth, int surfaceHeight, std::string& whyNot) {
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (bitsPerPixel_ != 32 || width != surfaceWidth || height != surfaceHeight) return;
  sharedPresent_ = OpenSharedPresent(window_, width, height, whyNot);
  sharedWidth_ = sharedPresent_ ? width : 0;
  sharedHeight_ = sharedPresent_ ? height : 0;
}

bool SdlBackend::fitsSharedPresent(const Surface& frame) {
  if (!sharedPresent_ || frame.width != sharedWidth_ || frame.height != sharedHeight_)
    return false;
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  return width == sharedWidth_ && height == sharedHeight_;
}

bool SdlBackend::openWindow(const WindowPlacement& placement, int surfaceWidth,
                            int surfaceHeight) {
  if (!videoReady_ || surfaceWidth <= 0 || surfaceHeight <= 0) return false;
  closeDisplay();
  const int x = placement.centred ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : placement.x;
  const int y = placement.centred ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : placement.y;
  window_ = SDL_CreateWindow(placement.title.c_str(), x, y, placement.clientWidth,
                             placement.clientHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  fullScreen_ = false;
  if (!window_ || !createRenderer(surfaceWidth, surfaceHeight, 32)) {
    displayProblem_ = std::string("no window can be made on ") + SDL_GetCurrentVideoDriver() +
                      " (" + SDL_GetError() + ")";
    closeDisplay();
    return false;
  }
  return true;
}

bool SdlBackend::openFullScreen(int width, int height, int bitsPerPixel,
                                const std::string& title) {
  if (!videoReady_ || width <= 0 || height <= 0) return false;
  closeDisplay();
  // Only a size the display lists: another would play stretched or cut.
  SDL_DisplayMode listed{};
  if (!findListedMode(width, height, listed)) return false;
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, SDL_WINDOW_HIDDEN | SDL_WINDOW_FULLSCREEN);
  if (!window_ || SDL_SetWindowDisplayMode(window_, &listed) != 0 ||
      !createRenderer(width, height, bitsPerPixel)) {
    displayProblem_ = "full screen " + std::to_string(width) + " x " + std::to_string(height) +
                      " cannot be opened (" + SDL_GetError() + ")";
    closeDisplay();
    return false;
  }
  fullScreen_ = true;
  guardDisplay("the full-screen window did not appear");
  SDL_ShowWindow(window_);
  watchdog_.clear();
  SDL_ShowCursor(SDL_DISABLE);
  return true;
}

// A display call that has not come back in this has stalled: only the display's calls are
// guarded, never the drawing of a frame, so a loaded machine does not trip it.
constexpr std::chrono::milliseconds kDisplayStallBound{2000};

void SdlBackend::guardDisplay(const char* stage) {
  watchdog_.guard(kDisplayStallBound, std::string("the demo cannot be shown: ") + stage +
                                          " within 2 s (" + SDL_GetCurrentVideoDriver() +
                                          ", " + presentPath_ + ")");
}

void SdlBackend::showDemoWindow() {
  if (!window_) return;
  guardDisplay("the window did not appear");
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  if (skin_) SDL_RaiseWindow(skin_);
  watchdog_.clear();
}

void SdlBackend::closeDisplay() {
  watchdog_.clear();
  closeSkinWindow();
  // Before the window it draws into goes.
  sharedPresent_.reset();
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (fullScreen_) SDL_ShowCursor(SDL_ENABLE);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  fullScreen_ = false;
  dragging_ = false;
  textureWidth_ = textureHeight_ = 0;
}

void SdlBackend::setFrameRate(int framesPerSecond) {
  // Zero or less means the display's own rate. At 60 frames a second the period is 16,666,666 ns,
  // the fraction being dropped.
  const int rate = framesPerSecond > 0 ? framesPerSecond : currentDisplay().refreshRate;
  pacer_.setPeriod(std::chrono::nanoseconds(1'000'000'000LL / rate));
}

void SdlBackend::upload(const Surface& frame) {
  // The texture follows the frame, so a caller may change the frame size between calls to present.
  if (frame.width != textureWidth_ || frame.height != textureHeight_) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, pixelFormatFor(bitsPerPixel_),
                                 SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
    textureWidth_ = texture_ ? frame.width : 0;
    textureHeight_ = texture_ ? frame.height : 0;
    if (!texture_) return;
  }
  if (bitsPerPixel_ == 16) {
    // The buffer is a member, so its memory is reused from frame to frame. SDL takes the pitch in
    // bytes: 2 per pixel here, 4 in the other branch.
    pixels565_.resize(frame.pixels.size());
    std::transform(frame.pixels.begin(), frame.pixels.end(), pixels565_.begin(), rgb565);
    SDL_UpdateTexture(texture_, nullptr, pixels565_.data(), frame.width * 2);
  } else {
    SDL_UpdateTexture(texture_, nullptr, frame.pixels.data(), frame.width * 4);
  }
}

// Everything but the hand-over is done before the wait, so that the frames reach the display
// at the deadlines, whatever the frame took to draw.
void SdlBackend::present(const Surface& frame) {
  pumpEvents();
  if (pacer_.period() == PacingClock::duration::zero()) setFrameRate(0);
  const bool whole = frame.width > 0 && frame.height > 0 &&
                     frame.pixels.size() == static_cast<size_t>(frame.width) * frame.height;
  const bool shown = renderer_ && whole;
  // A shared path the server stopped answering on gives way to SDL's renderer.
  bool shared = shown && fitsSharedPresent(frame);
  if (shared && !WriteSharedFrame(*sharedPresent_, frame)) {
    sharedPresent_.reset();
    shared = false;
  }
  if (shown && !shared) {
    upload(frame);
    SDL_RenderClear(renderer_);
    if (texture_) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderFlush(renderer_);
  }
  WaitUntil(pacer_.nextDeadline(PacingClock::now()));
  if (!shown) return;
  if (!frameShown_) guardDisplay("the first frame did not reach the display");
  // The first frame is awaited on the screen, so that a display that shows nothing is
  // caught by the watchdog; the others are not waited for.
  if (!shared)
    SDL_RenderPresent(renderer_);
  else if (!ShowSharedFrame(*sharedPresent_, !frameShown_))
    sharedPresent_.reset();
  if (!frameShown_) watchdog_.clear();
  frameShown_ = true;
  presentTimes_.add(PacingClock::now());
}

void SdlBackend::pumpEvents() {
  if (!videoReady_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        int sided = 0;
        const int code = VirtualKeyFromSdl(event.key.keysym.sym, &sided);
        reportKey(code, event.type == SDL_KEYDOWN);
        reportKey(sided, event.type == SDL_KEYDOWN);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        if (event.button.button == SDL_BUTTON_LEFT) reportKey(VirtualKey::LeftButton, down);
        if (event.button.button == SDL_BUTTON_RIGHT) reportKey(VirtualKey::RightButton, down);
        if (event.button.button == SDL_BUTTON_MIDDLE) reportKey(VirtualKey::MiddleButton, down);
        if (down && event.button.button == SDL_BUTTON_LEFT && window_ &&
            event.button.windowID == SDL_GetWindowID(window_) &&
            windowEvents_.size() < kMaxPendingWindowEvents)
          windowEvents_.push_back(WindowEventKind::LeftButtonDown);
        break;
      }
      case SDL_WINDOWEVENT:
        if (skin_ && event.window.windowID == SDL_GetWindowID(skin_) &&
            event.window.event == SDL_WINDOWEVENT_EXPOSED)
          drawSkin();
        // Alt+F4, the task list or a window manager closing the demo's window (or its skin)
        // ends the run as a stop signal does.
        if (event.window.event == SDL_WINDOWEVENT_CLOSE &&
            ((window_ && event.window.windowID == SDL_GetWindowID(window_)) ||
             (skin_ && event.window.windowID == SDL_GetWindowID(skin_))))
          RequestEnd();
        break;
      default:
        break;
    }
  }
  followDrag();
}

WindowEventKind SdlBackend::pollWindowEvent() {
  pumpEvents();
  if (windowEvents_.empty()) return WindowEventKind::NoEvent;
  const WindowEventKind event = windowEvents_.front();
  windowEvents_.pop_front();
  return event;
}

void SdlBackend::beginWindowDrag() {
  if (!window_ || fullScreen_) return;
  if (onWayland_) return waylandLimits_.tell(WaylandLimit::WindowMove);
  // Desktop coordinates are needed, since window-relative ones would shift as the window moves.
  // The button may have been let go since the click was queued, and then no drag starts.
  const Uint32 buttons = SDL_GetGlobalMouseState(&dragMouseX_, &dragMouseY_);
  if (!(buttons & SDL_BUTTON_LMASK)) return;
  SDL_GetWindowPosition(window_, &dragWindowX_, &dragWindowY_);
  dragging_ = true;
}

// The window follows the mouse until the left button is let go.
void SdlBackend::followDrag() {
  if (!dragging_ || !window_) return;
  int mouseX = 0, mouseY = 0;
  const Uint32 buttons = SDL_GetGlobalMouseState(&mouseX, &mouseY);
  if (!(buttons & SDL_BUTTON_LMASK)) {
    dragging_ = false;
    return;
  }
  // The position is worked out from the start of the drag, not from the last step, so errors can't
  // add up. With the window at 100 and the mouse going from 150 to 170, the window goes to 120.
  SDL_SetWindowPosition(window_, dragWindowX_ + mouseX - dragMouseX_,
                        dragWindowY_ + mouseY - dragMouseY_);
}

bool SdlBackend::openSkinWindow(const Surface& picture, uint32_t keyColour, int width,
                                int height, int offsetX, int offsetY) {
  if (!window_ || !PictureSizeAllowed(width, height)) return false;
  // A rectangular skin above the demo window would hide the demo.
  if (onWayland_) {
    waylandLimits_.tell(WaylandLimit::SkinShape);
    return false;
  }
  closeSkinWindow();
  // If the bounds can't be read they stay zero, and the skin is centred on the desktop's origin.
  SDL_Rect bounds{0, 0, 0, 0};
  SDL_GetDisplayBounds(0, &bounds);
  // On a display 1920 wide that begins at 0, a skin 400 wide with offset 10 lands at 760 + 10 =
  // 770.
  const int x = bounds.x + (bounds.w - width) / 2 + offsetX;
  const int y = bounds.y + (bounds.h - height) / 2 + offsetY;
  skin_ = SDL_CreateShapedWindow("", 0, 0, width, height,
                                 SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS |
                                     SDL_WINDOW_SKIP_TASKBAR);
  if (!skin_) return false;

  // The tiled picture is kept as a member, because later repaints copy from it. The wrapped view
  // is needed for this one call and freed at once.
  skinContent_ = tiled(picture, width, height);
  SDL_Surface* shape = wrap(skinContent_);
  if (shape) {
    SDL_WindowShapeMode mode;
    mode.mode = ShapeModeColorKey;
    // The key colour is packed as 0xRRGGBB and each cast keeps the low byte, so 0xFF00FF becomes
    // 255, 0, 255. Pixels of that colour are cut out of the window.
    mode.parameters.colorKey = {static_cast<Uint8>(keyColour >> 16),
                                static_cast<Uint8>(keyColour >> 8),
                                static_cast<Uint8>(keyColour), 255};
    SDL_SetWindowShape(skin_, shape, &mode);
    SDL_FreeSurface(shape);
  }
  // The position is set while the window is still hidden, so it doesn't appear in one place and
  // jump to another.
  SDL_SetWindowPosition(skin_, x, y);
  MakeWindowOwned(skin_, window_);
  SDL_ShowWindow(skin_);
  drawSkin();
  return true;
}

void SdlBackend::drawSkin() {
  // The surface is fetched on each draw, since SDL may replace it when the window changes. It
  // belongs to the window and must not be freed here, unlike the wrapped content.
  SDL_Surface* target = skin_ ? SDL_GetWindowSurface(skin_) : nullptr;
  SDL_Surface* content = target ? wrap(skinContent_) : nullptr;
  if (!content) return;
  SDL_BlitSurface(content, nullptr, target, nullptr);
  SDL_FreeSurface(content);
  SDL_UpdateWindowSurface(skin_);
}

void SdlBackend::closeSkinWindow() {
  if (skin_) SDL_DestroyWindow(skin_);
  skin_ = nullptr;
  skinContent_ = {};
}

void SdlBackend::activateSkinWindow() {
  if (skin_) SDL_RaiseWindow(skin_);
}

WindowGeometry SdlBackend::windowGeometry(int window) {
  SDL_Window* sdlWindow = window == kDemoWindow ? window_ : window == kSkinWindow ? skin_ : nullptr;
  WindowGeometry geometry;
  if (!sdlWindow) return geometry;
  // Pending events are handled first, so that position, focus and visibility reflect what the
  // window system has already reported. An unknown or closed window returned earlier with a
  // default geometry.
  pumpEvents();
  geometry.exists = true;
  SDL_GetWindowPosition(sdlWindow, &geometry.x, &geometry.y);
  SDL_GetWindowSize(sdlWindow, &geometry.width, &geometry.height);
  const Uint32 flags = SDL_GetWindowFlags(sdlWindow);
  geometry.visible = (flags & SDL_WINDOW_SHOWN) != 0;
  geometry.fullScreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
  geometry.borderless = (flags & SDL_WINDOW_BORDERLESS) != 0;
  geometry.active = (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
  return geometry;
}

bool SdlBackend::grabDesktop(int x, int y, int width, int height, Surface& out) {
  // Wayland gives programs no direct way to read the desktop, so the caller gets a new Surface of
  // the requested size and a success. A size that isn't allowed still goes to GrabDesktopArea for
  // its answer.
  if (onWayland_ && PictureSizeAllowed(width, height)) {
    waylandLimits_.tell(WaylandLimit::DesktopSnapshot);
    out = Surface(width, height);
    return true;
  }
  return GrabDesktopArea(x, y, width, height, out);
}

MouseState SdlBackend::mouse() {
  pumpEvents();
  MouseState state;
  // The position is relative to the window that has the mouse focus. The buttons come from the
  // reported key states, so they agree with what keyDown says for the same codes.
  SDL_GetMouseState(&state.x, &state.y);
  state.leftButton = keyDown(VirtualKey::LeftButton);
  state.rightButton = keyDown(VirtualKey::RightButton);
  return state;
}

// The counter starts when SDL does and wraps after about 49 days, so compare times by unsigned
// difference.
uint32_t SdlBackend::milliseconds() { return SDL_GetTicks(); }

void SdlBackend::sleep(uint32_t ms) {
  // Zero gives up the rest of the time slice without a timed wait; other values last at least the
  // given time and may run longer.
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  SDL_Delay(ms);
}

}  // namespace brontavel
