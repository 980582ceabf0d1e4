#include "render_options.h"

#include <cctype>
#include <charconv>
#include <map>

namespace brontavel {
namespace {

template <typename Number>
bool ParseNumber(const std::string& text, Number& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

int ParseKeyName(const std::string& name) {
  int number = 0;
  if (ParseNumber(name, number)) return number >= 1 && number <= 255 ? number : -1;
  const std::string key = Upper(name);
  static const std::map<std::string, int> named = {
      {"LBUTTON", 1}, {"RBUTTON", 2},  {"BACKSPACE", 8}, {"TAB", 9},   {"RETURN", 13},
      {"ENTER", 13},  {"ESCAPE", 27},  {"ESC", 27},      {"SPACE", 32}, {"LEFT", 37},
      {"UP", 38},     {"RIGHT", 39},   {"DOWN", 40},
  };
  if (const auto it = named.find(key); it != named.end()) return it->second;
  if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) return key[0];
  if (key.size() >= 2 && key[0] == 'F') {
    int f = 0;
    if (ParseNumber(key.substr(1), f) && f >= 1 && f <= 12) return 111 + f;
  }
  return -1;
}

ParseResult ParseRenderOptions(const std::vector<std::string>& arguments, RenderOptions& options,
                               std::string& error) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= arguments.size()) {
        error = argument + " needs a value";
        return false;
      }
      out = arguments[++i];
      return true;
    };
    std::string text;
    if (argument == "--help" || argument == "-h") return ParseResult::Help;
    if (argument == "--version") return ParseResult::Version;
    if (argument == "--") {
      options.playerOptions.assign(arguments.begin() + i + 1, arguments.end());
      break;
    }
    if (argument == "--frames") {
      if (!value(text)) return ParseResult::Error;
      if (!ParseNumber(text, options.frames) || options.frames < 0) {
        error = "--frames: '" + text + "' is not a frame count (0 or more)";
        return ParseResult::Error;
      }
    } else if (argument == "--seconds") {
      if (!value(text)) return ParseResult::Error;
      if (!ParseNumber(text, options.seconds) || options.seconds < 0 || options.seconds > 86400) {
        error = "--seconds: '" + text + "' is not a number of seconds (0 to 86400)";
        return ParseResult::Error;
      }
    } else if (argument == "--out") {
      if (!value(options.outDirectory)) return ParseResult::Error;
    } else if (argument == "--every") {
      if (!value(text)) return ParseResult::Error;
      if (!ParseNumber(text, options.every) || options.every < 0) {
        error = "--every: '" + text + "' is not a frame interval (0 or more)";
        return ParseResult::Error;
      }
    } else if (argument == "--seed") {
      if (!value(text)) return ParseResult::Error;
      if (!ParseNumber(text, options.seed)) {
        error = "--seed: '" + text + "' is not a seed (0 to 4294967295)";
        return ParseResult::Error;
      }
      options.hasSeed = true;
    } else if (argument == "--press") {
      if (!value(text)) return ParseResult::Error;
      const size_t colon = text.find(':');
      ScriptedKey press;
      if (colon == std::string::npos || !ParseNumber(text.substr(0, colon), press.frame) ||
          press.frame < 0 || (press.virtualKey = ParseKeyName(text.substr(colon + 1))) < 0) {
        error = "--press: '" + text + "' is not FRAME:KEY (for example 100:F1 or 50:27)";
        return ParseResult::Error;
      }
      options.presses.push_back(press);
    } else if (argument == "--wav") {
      if (!value(options.wavPath)) return ParseResult::Error;
    } else if (argument == "--desktop") {
      if (!value(text)) return ParseResult::Error;
      const size_t x = text.find('x');
      if (x == std::string::npos || !ParseNumber(text.substr(0, x), options.desktopWidth) ||
          !ParseNumber(text.substr(x + 1), options.desktopHeight) || options.desktopWidth < 1 ||
          options.desktopHeight < 1 || options.desktopWidth > 16384 || options.desktopHeight > 16384) {
        error = "--desktop: '" + text + "' is not WIDTHxHEIGHT (1 to 16384 each)";
        return ParseResult::Error;
      }
    } else if (!argument.empty() && argument[0] == '-') {
      error = "unknown option " + argument;
      return ParseResult::Error;
    } else if (options.player.empty()) {
      options.player = argument;
    } else {
      error = "only one player file can be rendered, got '" + options.player + "' and '" + argument + "'";
      return ParseResult::Error;
    }
  }
  if (options.player.empty()) {
    error = "no player file given";
    return ParseResult::Error;
  }
  return ParseResult::Run;
}

}  // namespace brontavel
