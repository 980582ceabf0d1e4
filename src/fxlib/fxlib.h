// The effects library: every table its effects share, made once at program start, and the
// size of the display mode the library lays its effects out in.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "fxlib/copper.h"
#include "fxlib/fonts.h"
#include "fxlib/objects3d.h"
#include "fxlib/raster_bars.h"
#include "fxlib/sine_scroller_tables.h"
#include "fxlib/stars.h"

namespace brontavel {

class Backend;

struct FXLib {
  // DW x DH: the current display mode as the system reports it (the desktop in a window).
  int32_t displayWidth = 0;
  int32_t displayHeight = 0;

  std::array<Texture3DEntry, kTextureTableSize> textures;
  std::array<VectorColourEntry, kVectorColourTableSize> vectorColours;
  std::vector<VectorPoint> points;
  std::vector<VectorSurface> surfaces;
  std::array<CornerScratch, kCornerScratchSize> corners{};
  std::vector<FaceRecord> faces;
  std::vector<BobRecord> bobs;
  DotCloud dotCloud;
  BobGroupState bobGroup;
  VectorObjectState vectorObject;

  FontTables fonts;
  SineScrollerTables sineScrollers;
  Stars2D stars2D;
  Stars3D stars3D;
  RasterBarTable rasterBars;
  CopperState copper;
};

// Empties every table (the point and surface arrays hold 2 zeroed entries) and reads the
// display size.
void StartFXLib(FXLib& fx, Backend& backend);

// Refreshes DW and DH from the platform.
void QueryDisplaySize(FXLib& fx, Backend& backend);

}  // namespace brontavel
