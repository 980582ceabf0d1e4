#include "fxlib/copper.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "platform/fields.h"
#include "fxlib/colour_channels.h"
#include "fxlib/colour_key.h"
#include "fxlib/fxlib.h"
#include "fxlib/numeric.h"
#include "platform/platform.h"
#include "platform/render.h"

namespace brontavel {

namespace {

constexpr int kLastTableEntry = 1000;
constexpr int32_t kWindowMargin = 512;  // strip rows a tile column shows beyond the wave height
constexpr uint32_t kWhite = 0xFFFFFF;

// Which channels of the base colour a run's end keeps.
constexpr int kR = 1, kG = 2, kB = 4;

struct ColourRun {
  int first, last;
  int from, to;
};

constexpr ColourRun kLongRuns[] = {
    {0, 255, kR | kG, kR | kG | kB},
    {256, 500, kR | kG | kB, kR | kB},
    {501, 755, kR | kB, kR},
    {756, 1000, kR, kR | kG},
};

constexpr ColourRun kShortRuns[] = {
    {0, 99, kR | kG | kB, kG | kB},  {100, 199, kG | kB, kR | kG}, {200, 299, kR | kG, kR | kB},
    {300, 399, kR | kB, kB},         {400, 499, kB, kR},           {500, 599, kR, kG},
    {600, 699, kG, kG | kB},         {700, 799, kG | kB, kR | kG}, {800, 899, kR | kG, kR | kB},
    {900, 1000, kR | kB, kR | kG | kB},
};

uint32_t keptChannels(uint32_t base, int channels) {
  return ColourFromChannels(channels & kR ? Red(base) : 0, channels & kG ? Green(base) : 0,
                            channels & kB ? Blue(base) : 0);
}

// Phases are 32-bit and wrap as the machine's adds do; a large step must not overflow.
int32_t wrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The band must cover the whole area: the texture is keyed with a colour it never holds (it
// only ever gets table colours, the tile's first black and its own first white).
uint32_t unusedColour(const CopperState& copper) {
  std::vector<uint32_t> used{0, kWhite};
  for (int k = 0; k <= kLastTableEntry; ++k) used.push_back(pixelFromColour(copper.colourTable[k]));
  return UnusedColour(std::move(used));
}

void freeCopperObjects(CopperState& copper, Renderer& renderer) {
  for (int* sprite : {&copper.colourStrip, &copper.tile, &copper.texture, &copper.areaSurface}) {
    if (*sprite != kNoObjectNumber) renderer.freeSprite(*sprite);
    *sprite = kNoObjectNumber;
  }
  if (copper.bandSprite3D != kNoObjectNumber) renderer.freeSprite3D(copper.bandSprite3D);
  copper.bandSprite3D = kNoObjectNumber;
}

int createSprite(Renderer& renderer, ObjectNumberAllocator& numbers, int width, int height,
                 bool texture = false) {
  const int number = NextFreeObjectNumber(numbers, renderer);
  if (number == kNoObjectNumber || !renderer.createSprite(number, width, height, texture))
    return kNoObjectNumber;
  return number;
}

// Strip row s shows table entry s - 256, taken cyclically over 1000 entries.
void fillStrip(const CopperState& copper, Renderer& renderer) {
  if (!renderer.beginDrawing(copper.colourStrip)) return;
  const auto plotEntries = [&](int firstRow, int firstEntry, int lastEntry) {
    for (int k = firstEntry; k <= lastEntry; ++k)
      renderer.plot(0, firstRow + k - firstEntry, pixelFromColour(copper.colourTable[k]));
  };
  plotEntries(0, 744, kLastTableEntry);
  plotEntries(256, 0, kLastTableEntry);
  plotEntries(1256, 0, 256);
  renderer.endDrawing();
}

void fillWhite(Renderer& renderer, int sprite) {
  if (!renderer.beginDrawing(sprite)) return;
  renderer.drawBox(0, 0, kCopperTileSide, kCopperTileSide, kWhite, true);
  renderer.endDrawing();
}

void makeBandSprite(CopperState& copper, Renderer& renderer, int displayWidth) {
  if (copper.texture == kNoObjectNumber) return;
  fillWhite(renderer, copper.texture);
  renderer.setSpriteKey(copper.texture, unusedColour(copper));
  if (!renderer.createSprite3D(copper.texture)) return;
  copper.bandSprite3D = copper.texture;
  renderer.zoomSprite3D(copper.bandSprite3D, displayWidth, 300);
}

// Column c of the tile shows the strip from row p on, moved up by 256 less the column's
// wave offset. A window running past the strip's end is cut, so the tile keeps its earlier
// pixels below it.
void drawTile(CopperState& c, Renderer& renderer, int32_t p) {
  const int64_t windowHeight =
      std::min<int64_t>(static_cast<int64_t>(c.waveHeight) + kWindowMargin, kCopperStripHeight);
  if (windowHeight <= 0) return;
  renderer.setDisplayTarget(c.tile);
  std::array<SpriteColumn, kCopperTileSide> columns;
  int32_t phase = c.wavePhase;
  for (int column = 0; column < kCopperTileSide; ++column) {
    const float offset = wave(static_cast<float>(phase)) * static_cast<float>(c.waveHeight);
    phase = wrappingAdd(phase, c.waveStep);
    columns[column] = {0, column, rnd(offset - 256.0f)};
  }
  renderer.showSpriteColumns(c.colourStrip, p, 1, static_cast<int>(windowHeight), columns.data(),
                             columns.size(), false);
}

// Row r of the texture is row r of the tile shifted sideways by the row's shake offset.
void drawTexture(CopperState& c, Renderer& renderer) {
  renderer.setDisplayTarget(c.texture);
  int32_t phase = c.shakePhase;
  for (int row = 0; row < kCopperTileSide; ++row) {
    const float offset = wave(static_cast<float>(phase)) * static_cast<float>(c.shakeWidth);
    phase = wrappingAdd(phase, c.shakeStep);
    renderer.clipSprite(c.tile, 0, row, kCopperTileSide, 1);
    renderer.showSprite(c.tile, rnd(offset), row);
  }
}

// A viewport the screen's passes keep (the textured object's border band) must not cut the
// area surface: its copy is placed on the screen as a whole.
void drawBand(const CopperState& c, Renderer& renderer) {
  const Rect screenViewport = renderer.viewport();
  const Rect screen{0, 0, renderer.backBuffer().width, renderer.backBuffer().height};
  const bool viewportSet = screenViewport.x != screen.x || screenViewport.y != screen.y ||
                           screenViewport.width != screen.width ||
                           screenViewport.height != screen.height;
  if (viewportSet) renderer.resetViewport();
  if (renderer.begin3D(c.areaSurface)) {
    renderer.showSprite3D(c.bandSprite3D, c.areaWidth / 2 - c.widenedWidth / 2, 0, 255);
    renderer.end3D();
  }
  if (viewportSet) renderer.setViewport(screenViewport);
}

}  // namespace

void SetColourRun(FXLib& fx, int first, int last, uint32_t start, uint32_t end) {
  const int n = last - first;
  const int32_t from[3] = {Red(start), Green(start), Blue(start)};
  const int32_t to[3] = {Red(end), Green(end), Blue(end)};
  float channels[3], steps[3];
  for (int c = 0; c < 3; ++c) {
    channels[c] = static_cast<float>(from[c]);
    steps[c] = n == 0 || from[c] == to[c] ? 0.0f : static_cast<float>(to[c] - from[c]) / n;
  }
  for (int k = first; k <= last; ++k) {
    if (k >= 0 && k < kCopperColourTableSize)
      fx.copper.colourTable[k] =
          ColourFromChannels(rnd(channels[0]), rnd(channels[1]), rnd(channels[2]));
    for (int c = 0; c < 3; ++c) channels[c] += steps[c];
  }
}

uint32_t CopperBaseColour(Backend& backend, int32_t field) {
  if (field != -1) return static_cast<uint32_t>(field);
  const int32_t red = backend.Random(255);
  const int32_t green = backend.Random(255);
  const int32_t blue = backend.Random(255);
  return ColourFromChannels(red, green, blue);
}

void FillCopperTable(FXLib& fx, int32_t layout, uint32_t base) {
  const auto fill = [&](const auto& runs) {
    for (const ColourRun& run : runs)
      SetColourRun(fx, run.first, run.last, keptChannels(base, run.from),
                   keptChannels(base, run.to));
  };
  if (layout == 0)
    fill(kLongRuns);
  else
    fill(kShortRuns);
}

void CreateCopperArea(FXLib& fx, Renderer& renderer, Backend& backend,
                      ObjectNumberAllocator& numbers, int32_t x, int32_t y, int32_t w, int32_t h) {
  QueryDisplaySize(fx, backend);
  CopperState& c = fx.copper;
  c.areaX = x;
  c.areaY = y;
  c.areaWidth = std::min(w, fx.displayWidth);
  c.areaHeight = std::min(h, fx.displayHeight);
  freeCopperObjects(c, renderer);
  c.colourStrip = createSprite(renderer, numbers, 1, kCopperStripHeight);
  c.tile = createSprite(renderer, numbers, kCopperTileSide, kCopperTileSide);
  c.texture = createSprite(renderer, numbers, kCopperTileSide, kCopperTileSide, true);
  c.areaSurface = createSprite(renderer, numbers, c.areaWidth, c.areaHeight);
  makeBandSprite(c, renderer, fx.displayWidth);
  fillStrip(c, renderer);
  c.position = kCopperStartPosition;
}

void SetCopperMotion(FXLib& fx, Renderer& renderer, int32_t waveHeight, int32_t waveStep,
                     int32_t shakeWidth, int32_t shakeStep, float speed) {
  CopperState& c = fx.copper;
  c.waveHeight = waveHeight;
  c.waveStep = waveStep;
  c.shakeWidth = std::min(shakeWidth, kMaxShakeWidth);
  c.shakeStep = shakeStep;
  c.speed = speed;
  c.widenedWidth = saturateToInt32(static_cast<double>(c.areaWidth) + kCopperOverhang);
  renderer.zoomSprite3D(c.bandSprite3D, c.widenedWidth, c.areaHeight);
}

void DrawCopperArea(FXLib& fx, Renderer& renderer) {
  CopperState& c = fx.copper;
  if (c.areaSurface == kNoObjectNumber || c.bandSprite3D == kNoObjectNumber) return;
  c.position += c.speed;
  if (c.position > kLastTableEntry && c.speed > 0) c.position -= kLastTableEntry;
  if (c.position < 0 && c.speed < 0) c.position += kLastTableEntry;

  drawTile(c, renderer, rnd(c.position));
  drawTexture(c, renderer);
  // Over the frame each phase moves by exactly one step.
  c.wavePhase = wrappingAdd(c.wavePhase, c.waveStep);
  c.shakePhase = wrappingAdd(c.shakePhase, c.shakeStep);

  renderer.setDisplayTarget(kBackBuffer);
  // The band covers the whole area surface, which only the screen shows: a frame nobody
  // sees needs neither. The tile and the texture keep pixels from frame to frame.
  if (renderer.screenDrawsSkipped()) return;
  drawBand(c, renderer);
  renderer.showSprite(c.areaSurface, c.areaX, c.areaY);
}

}  // namespace brontavel
