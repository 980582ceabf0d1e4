#include "field_notes.h"

namespace brontavel::pack {
namespace {

std::string colourBound(int64_t value) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text = "#";
  for (int shift : {0, 8, 16}) {
    const int channel = static_cast<int>(value >> shift) & 255;
    text.push_back(digits[channel >> 4]);
    text.push_back(digits[channel & 15]);
  }
  return text;
}

const char* contentText(DataContent content) {
  switch (content) {
    case DataContent::Picture: return "picture file (BMP, PNG, JPEG or GIF)";
    case DataContent::PictureUnlessMovie: return "picture file, or a movie file";
    case DataContent::Module: return "music module or music pack";
    case DataContent::DescriptionText: return "description text file";
    case DataContent::PlayerLibrary:
    case DataContent::SpectrumLibrary: return "library image (DLL, never packed)";
    case DataContent::Any: break;
  }
  return "data file";
}

}  // namespace

std::string RangeText(const SlotField& field) {
  if (field.range == kAnyInt32) return {};
  if (field.kind == FieldKind::Colour && field.range.max == kRgb.max) {
    const std::string rgb = colourBound(0) + ".." + colourBound(kRgb.max);
    if (field.range.min == 0) return rgb;
    return (field.range.min == kRgbOrNegative.min ? std::string("a negative value")
                                                   : std::to_string(field.range.min)) +
           " or " + rgb;
  }
  return std::to_string(field.range.min) + ".." + std::to_string(field.range.max);
}

std::string KindText(const SlotField& field, size_t space) {
  switch (field.kind) {
    case FieldKind::Int32: return "integer";
    case FieldKind::Float: return "float";
    case FieldKind::Colour: return "colour";
    case FieldKind::Switch: return "switch";
    case FieldKind::Text:
      return "text, at most " + std::to_string(field.width - 1) + " characters";
    case FieldKind::Data: break;
  }
  return std::string(contentText(field.content)) + ", up to " +
         std::to_string(FieldWidth(field, space)) + " bytes";
}

std::string FieldNote(const SlotField& field) {
  // Every colour is "#RRGGBB"; only the ranges of the others say something.
  const std::string range = field.range == kRgb ? std::string() : RangeText(field);
  return std::string(field.meaning) + (range.empty() ? "" : "; " + range);
}

const char* TypicalExtension(DataContent content) {
  switch (content) {
    case DataContent::Picture:
    case DataContent::PictureUnlessMovie: return ".png";
    case DataContent::Module: return ".mod";
    case DataContent::DescriptionText: return ".txt";
    case DataContent::PlayerLibrary:
    case DataContent::SpectrumLibrary: return ".dll";
    case DataContent::Any: break;
  }
  return ".bin";
}

}  // namespace brontavel::pack
