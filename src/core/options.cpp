/*
 * Walks the parameters once, in order, and writes what they ask for straight into the slot block,
 * so a later option overrides an earlier one on the same field. Option names and their values come
 * from the same cursor, kept in CommandLine, and values go through ParseDecimal. An unknown option
 * is passed over.
 */
#include "core/options.h"

#include <cctype>
#include <limits>

#include "core/slot_fields.h"

namespace brontavel {
namespace {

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
    // Tested after each digit, so value cannot overflow 64 bits. For "-2147483648" the limit is
    // passed at the last digit, value becomes 2147483648, and the negation below gives the 32-bit
    // minimum.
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
    auto setScreen = [&](Int32Field field) {
      // The next parameter is taken as the value even when it looks like an option: "-W -H" sets
      // the width to 0 and -H is used up.
      slots.setInt32(field, ParseDecimal(nextParameter(commandLine)));
    };
    if (option == "-S") {
      slots.setInt32(SCRFields::showSetup, 0);
      slots.setInt32(SCRFields::displayMode, 1);
      slots.setInt32(SCRFields::screenWidth, 640);
      slots.setInt32(SCRFields::screenHeight, 480);
      slots.setInt32(DATFields::skinEnabled, 0);
    } else if (option == "-M") {
      slots.setInt32(DATFields::musicEnabled, 0);
      slots.setInt32(SPCFields::watchFlag, 0);
    } else if (option == "-W") {
      setScreen(SCRFields::screenWidth);
    } else if (option == "-H") {
      setScreen(SCRFields::screenHeight);
    } else if (option == "-K") {
      setScreen(SCRFields::quitKey);
    } else if (option == "-X") {
      setScreen(SCRFields::windowX);
    } else if (option == "-Y") {
      setScreen(SCRFields::windowY);
    } else if (option == "-@") {
      slots.setInt32(SCRFields::showSetup, 1);
    }
    // A value option whose value was the last parameter read the empty text: stop there.
    if (commandLine.currentParameter.empty()) return;
  }
}

}  // namespace brontavel
