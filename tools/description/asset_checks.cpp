#include "asset_checks.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/fields.h"
#include "core/slot_data.h"
#include "core/unpack.h"
#include "fxlib/fonts.h"
#include "music/decoder_music.h"
#include "music/library_loader.h"
#include "music/sid_header.h"
#include "music/system_libraries.h"
#include "platform/audio.h"
#include "platform/movie.h"
#include "platform/picture.h"
#include "platform/surface.h"

namespace brontavel::pack {
namespace {

// The image is mapped and bound but none of its code runs: the editor never executes an
// asset it is given.
std::string libraryProblem(const std::vector<uint8_t>& image,
                           std::initializer_list<const char*> exports) {
  AudioStream audio;
  BuiltInSystemLibraries system(audio);
  // The player's own loader, so that what the pack accepts the player loads.
  MappedLibrary* library = MapLibraryImage(image.data(), image.size(), system, false);
  if (!library) {
    const std::string why = CheckLibraryImage(image.data(), image.size(), system);
    return why.empty() ? "does not map on this host (not a well-formed DLL image built for x86-64)"
                       : why;
  }
  std::string problem;
  for (const char* name : exports) {
    if (problem.empty() && !FindImageExport(library, name)) {
      problem = std::string("lacks the export ") + name;
    }
  }
  UnmapLibraryImage(library);
  return problem;
}

bool startsWith(const uint8_t* bytes, size_t size, std::string_view magic) {
  return size >= magic.size() && std::memcmp(bytes, magic.data(), magic.size()) == 0;
}

bool hasAt(const std::vector<uint8_t>& bytes, size_t at, std::string_view magic) {
  return bytes.size() >= at && startsWith(bytes.data() + at, bytes.size() - at, magic);
}

// Empty when the player library's decoders open the tune (a SID tune or a tracker module),
// else what is wrong with it, worded to follow the tune's name; notAModule when it is
// neither.
std::string tuneProblem(const uint8_t* bytes, size_t size, const char* notAModule) {
  if (IsSidTune(bytes, size)) {
    std::string problem = SidHeaderProblem(bytes, size);
    if (problem.empty() && !OpenSidDecoder(bytes, size)) {
      problem = "is a SID tune the player's SID decoder does not open";
    }
    return problem;
  }
  return OpenModuleDecoder(bytes, size) ? std::string() : notAModule;
}

// A music pack: "MPAK", a word not read, then offset and size of tracks 0..9 (size 0 = none).
std::string packProblem(const std::vector<uint8_t>& pack) {
  constexpr size_t kTrackTable = 8, kTracks = 10;
  if (pack.size() < kTrackTable + 8 * kTracks)
    return "is a music pack too short for its track table";
  int tracks = 0;
  for (size_t i = 0; i < kTracks; ++i) {
    const int64_t offset = readInt32(pack.data() + kTrackTable + 8 * i);
    const int64_t size = readInt32(pack.data() + kTrackTable + 8 * i + 4);
    if (size == 0) continue;
    const std::string track = "is a music pack whose track " + std::to_string(i);
    if (offset < 0 || size < 0 || offset + size > static_cast<int64_t>(pack.size())) {
      return track + " lies outside the pack";
    }
    const std::string problem = tuneProblem(pack.data() + offset, static_cast<size_t>(size),
                                            "is no module the player reads");
    if (!problem.empty()) return track + " " + problem;
    ++tracks;
  }
  return tracks == 0 ? "is a music pack without tracks" : "";
}

std::string moduleProblem(const std::vector<uint8_t>& bytes) {
  if (startsWith(bytes.data(), bytes.size(), "MPAK")) return packProblem(bytes);
  return tuneProblem(bytes.data(), bytes.size(),
                     "is no music the player reads (a tracker module such as MOD, XM, S3M or "
                     "IT, a SID tune, or a music pack)");
}


// A tracker module's kind from its signature; the MOD tag at 1080 counts its channels.
const char* moduleExtension(const std::vector<uint8_t>& bytes) {
  if (hasAt(bytes, 0, "Extended Module: ")) return ".xm";
  if (hasAt(bytes, 0, "IMPM")) return ".it";
  if (hasAt(bytes, 44, "SCRM")) return ".s3m";
  if (IsSidTune(bytes.data(), bytes.size())) return ".sid";
  if (hasAt(bytes, 0, "MPAK")) return ".mpak";
  if (bytes.size() < 1084) return nullptr;
  const std::string_view tag(reinterpret_cast<const char*>(bytes.data()) + 1080, 4);
  for (std::string_view known : {"M.K.", "M!K!", "M&K!", "FLT4", "FLT8", "4CHN", "6CHN", "8CHN",
                                 "CD81", "OKTA", "OCTA"}) {
    if (tag == known) return ".mod";
  }
  const bool digits = std::isdigit(static_cast<unsigned char>(tag[0])) &&
                      std::isdigit(static_cast<unsigned char>(tag[1]));
  if (digits && (tag.substr(2) == "CH" || tag.substr(2) == "CN")) return ".mod";
  return nullptr;
}

// The text effects find a character's cell by rows of 320 pixels: a picture of another width
// shifts every row after the first, and a partial row of cells holds no whole glyph.
std::string fontPictureProblem(const Surface& picture, int cell) {
  if (picture.width == kFontPictureWidth && picture.height >= cell && picture.height % cell == 0) return {};
  const int perRow = kFontPictureWidth / cell;
  const int rows = (96 + perRow - 1) / perRow;  // characters 32 to 127
  return "is " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
         " pixels; a font of " + std::to_string(cell) + "-pixel cells is " + std::to_string(kFontPictureWidth) +
         " wide (" + std::to_string(perRow) + " cells a row) and a whole number of " + std::to_string(cell) +
         "-pixel rows high: " + std::to_string(kFontPictureWidth) + " x " + std::to_string(rows * cell) +
         " holds characters 32 to 127";
}

}  // namespace

std::vector<uint8_t> AsThePlayerSees(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kProductPrefix, 4) != 0) return bytes;
  const int32_t length = readInt32(bytes.data() + 4);
  if (length < 0 || length > kMaxUnpackedLength) return {};
  std::vector<uint8_t> unpacked(static_cast<size_t>(length) + 4);
  const uint32_t produced = UnpackBlock(bytes.data() + 8, bytes.size() - 8, unpacked.data(),
                                        unpacked.size(), static_cast<uint32_t>(length));
  unpacked.resize(std::min<size_t>(produced, static_cast<size_t>(length)));
  return unpacked;
}

const char* MovieExtension(const std::vector<uint8_t>& bytes) {
  if (hasAt(bytes, 0, "RIFF") && hasAt(bytes, 8, "AVI ")) return ".avi";
  if (hasAt(bytes, 4, "ftypqt")) return ".mov";
  if (hasAt(bytes, 4, "ftyp")) return ".mp4";
  if (hasAt(bytes, 0, "\x1A\x45\xDF\xA3")) {
    const std::string_view head(reinterpret_cast<const char*>(bytes.data()),
                                std::min<size_t>(bytes.size(), 64));
    return head.find("webm") != std::string_view::npos ? ".webm" : ".mkv";
  }
  if (hasAt(bytes, 0, "OggS")) return ".ogv";
  if (hasAt(bytes, 0, "FLV")) return ".flv";
  if (hasAt(bytes, 0, std::string_view("\0\0\1\xBA", 4))) return ".mpg";
  return nullptr;
}

std::string AssetExtension(const std::vector<uint8_t>& bytes) {
  if (hasAt(bytes, 0, "\x89PNG")) return ".png";
  if (hasAt(bytes, 0, "BM")) return ".bmp";
  if (hasAt(bytes, 0, "GIF8")) return ".gif";
  if (hasAt(bytes, 0, "\xFF\xD8\xFF")) return ".jpg";
  if (hasAt(bytes, 0, "MZ")) return ".dll";
  if (const char* module = moduleExtension(bytes)) return module;
  if (const char* movie = MovieExtension(bytes)) return movie;
  for (uint8_t byte : bytes) {
    if (byte < 32 && byte != '\r' && byte != '\n' && byte != '\t') return ".bin";
  }
  return ".txt";
}

std::string MovieProblem(const std::string& path) {
  MoviePlayer movie;
  const MovieError error = movie.open(path);
  if (error == MovieError::None) return {};
  return std::string("is no movie the player plays (") + MovieErrorText(error) + ")";
}

int FontCellOf(SlotId slot) {
  switch (slot) {
    case SlotId::F08: return 8;
    case SlotId::F16: return 16;
    case SlotId::F32: return 32;
    default: return 0;
  }
}

std::string AssetProblem(const std::vector<uint8_t>& asset, DataContent content, int fontCell) {
  const std::vector<uint8_t> bytes = MayBePacked(content) ? AsThePlayerSees(asset) : asset;
  switch (content) {
    case DataContent::Picture: {
      Surface picture;
      if (!DecodePicture(bytes.data(), bytes.size(), picture))
        return WhyPictureIsRefused(bytes.data(), bytes.size());
      return fontCell > 0 ? fontPictureProblem(picture, fontCell) : std::string();
    }
    case DataContent::PlayerLibrary: return libraryProblem(bytes, {"VELQ_Play", "VELQ_Stop"});
    case DataContent::SpectrumLibrary: return libraryProblem(bytes, {"VELQ_GetFFT"});
    case DataContent::Module: return moduleProblem(bytes);
    case DataContent::Any:
    case DataContent::DescriptionText:
    case DataContent::PictureUnlessMovie: return {};
  }
  return {};
}

}  // namespace brontavel::pack
