#include "core/options.h"

#include <cctype>
#include <limits>

namespace brontavel {
namespace {

// Payload offsets the options write.
constexpr size_t kShowSetup = 0, kDisplayMode = 4, kScreenWidth = 8, kScreenHeight = 12,
                 kWindowX = 16, kWindowY = 20, kQuitKey = 28;
constexpr size_t kMusicEnabled = 24, kSkinEnabled = 68;
constexpr size_t kRestartWatch = 40;

std::string upperCased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The next parameter, upper-cased; the empty text past the end.
const std::string& nextParameter(CommandLine& commandLine) {
  commandLine.currentParameter =
      commandLine.parameterIndex < commandLine.parameters.size()
          ? upperCased(commandLine.parameters[commandLine.parameterIndex])
          : std::string();
  ++commandLine.parameterIndex;
  return commandLine.currentParameter;
}

}  // namespace

int32_t ParseDecimal(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > std::numeric_limits<int32_t>::max()) {
      value = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                       : std::numeric_limits<int32_t>::max();
      break;
    }
  }
  return static_cast<int32_t>(negative ? -value : value);
}

void ReadCommandLine(CommandLine& commandLine, const Slots& slots) {
  for (;;) {
    const std::string option = nextParameter(commandLine);
    if (option.empty()) return;
    auto setScreen = [&](size_t offset) {
      slots.setInt32(SlotId::SCR, offset, ParseDecimal(nextParameter(commandLine)));
    };
    if (option == "-S") {
      slots.setInt32(SlotId::SCR, kShowSetup, 0);
      slots.setInt32(SlotId::SCR, kDisplayMode, 1);
      slots.setInt32(SlotId::SCR, kScreenWidth, 640);
      slots.setInt32(SlotId::SCR, kScreenHeight, 480);
      slots.setInt32(SlotId::DAT, kSkinEnabled, 0);
    } else if (option == "-M") {
      slots.setInt32(SlotId::DAT, kMusicEnabled, 0);
      slots.setInt32(SlotId::SPC, kRestartWatch, 0);
    } else if (option == "-W") {
      setScreen(kScreenWidth);
    } else if (option == "-H") {
      setScreen(kScreenHeight);
    } else if (option == "-K") {
      setScreen(kQuitKey);
    } else if (option == "-X") {
      setScreen(kWindowX);
    } else if (option == "-Y") {
      setScreen(kWindowY);
    } else if (option == "-@") {
      slots.setInt32(SlotId::SCR, kShowSetup, 1);
    }
    // A value option whose value was the last parameter read the empty text: stop there.
    if (commandLine.currentParameter.empty()) return;
  }
}

}  // namespace brontavel
