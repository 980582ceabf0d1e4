/*
 * Turns the command line of a render into RenderOptions or an error text. ParseRenderOptions runs
 * getopt_long over a copy of the arguments, hands options with values to TakeValue, and collects
 * the player file and whatever follows "--" for the player. TakeValue checks each value on its
 * own; CheckTogether then tests the combinations and settles whether PNG frames are written, so it
 * has to run last. The options are filled along the way, so after an error they hold what was read
 * before it.
 */
#include "render_options.h"

#include <getopt.h>

#include <cctype>
#include <charconv>
#include <map>

#include "video_export.h"

namespace brontavel {
namespace {

// True only when the whole text is one number in the type's range: empty text, a leading space or
// plus sign and trailing characters fail. "12x" stores 12 before it is refused, so the value
// counts only when this returns true.
template <typename Number>
bool ParseNumber(const std::string& text, Number& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

std::string Upper(std::string text) {
  // toupper is undefined for negative values other than EOF, hence the cast through unsigned char.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Splits at the first x, so "640x480" gives 640 and 480 and a second x makes the height fail. The
// sides may already be overwritten when the size is refused.
bool ParseSize(const std::string& text, int limit, int& width, int& height) {
  const size_t x = text.find('x');
  return x != std::string::npos && ParseNumber(text.substr(0, x), width) &&
         ParseNumber(text.substr(x + 1), height) && width >= 1 && height >= 1 &&
         width <= limit && height <= limit;
}

const std::vector<option> kOptions = LongOptionTable(kRenderOptionTable);
// The colon makes getopt_long answer ':' instead of '?' when a value is missing, which keeps the
// two errors apart.
const std::string kShortOptions = ShortOptionString(kRenderOptionTable, "+:");

// The spelling the user gave for the option getopt_long just looked at, without its value.
std::string Spelling(const char* argument, int longIndex, int code) {
  // A matched long option is named in full from the table, even if it was abbreviated.
  if (longIndex >= 0) return std::string("--") + kOptions[longIndex].name;
  if (code > 0 && code < 256 && code != '?' && code != ':') return std::string("-") + static_cast<char>(code);
  const std::string text = argument;  // refused: the option as given
  // A long option is cut at its "=" and a short one to two characters: "--foo=3" gives "--foo" and
  // "-xabc" gives "-x".
  return text.rfind("--", 0) == 0 ? text.substr(0, text.find('=')) : text.substr(0, 2);
}

// Checks one option's value; false with error set when it is refused.
bool TakeValue(int code, const std::string& name, const std::string& text, RenderOptions& options,
               std::string& error) {
  // The result is false every time, so that a case can end in "test || refuse(...)".
  auto refuse = [&](const std::string& what) {
    error = name + ": '" + text + "' is not " + what;
    return false;
  };
  switch (code) {
    case 'n':
      if (!ParseNumber(text, options.frames) || options.frames < 0)
        return refuse("a frame count (0 or more)");
      return true;
    case 's':
      // Written so that nan fails too.
      if (!ParseNumber(text, options.seconds) || !(options.seconds >= 0 && options.seconds <= 86400))
        return refuse("a number of seconds (0 to 86400)");
      return true;
    case 'o':
      options.outDirectory = text;
      // CheckTogether takes a named folder as a request for PNG frames, even beside a video or
      // sound file.
      options.outGiven = true;
      return (!text.empty() && text != "-") || refuse("a folder (PNG frames are files in a folder)");
    case 'e':
      // A negative interval is refused here because CheckTogether reads one as not given.
      if (!ParseNumber(text, options.every) || options.every < 0)
        return refuse("a frame interval (0 or more)");
      return true;
    case kSeedOption:
      if (!ParseNumber(text, options.seed)) return refuse("a seed (0 to 4294967295)");
      options.hasSeed = true;
      return true;
    case kPressOption: {
      const size_t colon = text.find(':');
      ScriptedKey press;
      // ParseKeyName runs only once the frame number has passed. "100:F1" gives frame 100 and key
      // 112.
      if (colon == std::string::npos || !ParseNumber(text.substr(0, colon), press.frame) ||
          press.frame < 0 || (press.virtualKey = ParseKeyName(text.substr(colon + 1))) < 0) {
        return refuse("FRAME:KEY (for example 100:F1 or 50:27)");
      }
      // Presses add up in the order given, while a repeated option with a single value keeps the
      // last one.
      options.presses.push_back(press);
      return true;
    }
    case kDesktopOption:
      return ParseSize(text, 16384, options.desktopWidth, options.desktopHeight) ||
             refuse("WIDTHxHEIGHT (1 to 16384 each)");
    case kDesktopPictureOption:
      options.desktopPicturePath = text;
      return !text.empty() || refuse("a picture file");
    case kWavOption:
      options.wavPath = text;
      return !text.empty() || refuse("a file name");
    case kVideoOption:
      options.videoPath = text;
      return !text.empty() || refuse("a video file");
    case kFormatOption:
      options.videoFormat = VideoFormatNamed(text);
      return options.videoFormat != nullptr || refuse("a video format (mp4, webm, mkv or gif)");
    case kSizeOption:
      return ParseSize(text, 8192, options.videoWidth, options.videoHeight) ||
             refuse("WIDTHxHEIGHT (1 to 8192 each)");
    case kCrfOption:
      // Its range depends on the format, which only the whole command line tells.
      if (!ParseNumber(text, options.crf) || options.crf < 0) return refuse("a quality (a whole number, 0 or more)");
      return true;
    case 'j':
      if (!ParseNumber(text, options.jobs) || options.jobs < 1 || options.jobs > 64)
        return refuse("a number of threads (1 to 64)");
      return true;
  }
  return true;
}

// What only the whole command line can tell.
bool CheckTogether(RenderOptions& options, std::string& error) {
  if (options.player.empty()) {
    error = "no player file given";
    return false;
  }
  // A given --format wins over the ending of the file name.
  const VideoFormat* format = options.videoFormat ? options.videoFormat : VideoFormatOf(options.videoPath);
  if (options.videoFormat && options.videoPath.empty()) {
    error = "--format: only a --video has a format";
    return false;
  }
  if (!options.videoPath.empty() && !format) {
    error = "--video: '" + options.videoPath + "' is not a video file: " +
            (options.videoPath == "-" ? "standard output needs --format (mkv, webm or gif)"
                                      : "the name must end in .mp4, .webm, .mkv or .gif, or give --format");
    return false;
  }
  // format is not null here, as a video path without one was refused above.
  if (options.videoPath == "-" && format->needsSeeking) {
    error = std::string("--video: ") + format->extension + " cannot go to standard output: its index is "
            "put in front of the frames once they are written, which needs a file (stream .mkv or .webm)";
    return false;
  }
  if (options.videoPath == "-" && options.wavPath == "-") {
    error = "--wav and --video cannot both go to standard output";
    return false;
  }
  if (options.videoWidth > 0 && !format) {
    error = "--size: only a --video has a size; PNG frames keep the demo's";
    return false;
  }
  // Comes before the range test, whose message would make no sense for a format with a negative
  // maxCrf.
  if (options.crf >= 0 && (!format || format->maxCrf < 0)) {
    error = "--crf: only .mp4 and .webm videos have a quality setting";
    return false;
  }
  if (format && options.crf > format->maxCrf) {
    error = "--crf: '" + std::to_string(options.crf) + "' is not a quality for " + format->extension +
            " (0 to " + std::to_string(format->maxCrf) + ")";
    return false;
  }
  // A width above 0 means --size was given, since ParseSize accepts no smaller side.
  if (format && format->evenSides && options.videoWidth > 0 &&
      (options.videoWidth % 2 != 0 || options.videoHeight % 2 != 0)) {
    error = "--size: '" + std::to_string(options.videoWidth) + "x" + std::to_string(options.videoHeight) +
            "' has an odd side; " + format->extension + " videos need even sides";
    return false;
  }
  // PNG frames when asked for, or when nothing else is written.
  if (options.every < 0) options.every = options.outGiven || (!format && options.wavPath.empty()) ? 1 : 0;
  return true;
}

}  // namespace

// Returns a key code from 1 to 255, or -1 for a name it does not know. Numbers are tried first, so
// "5" is code 5 and the digit key 5 has to be written as 53.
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
  // Only letters get this far, as a single digit was taken as a number above. The code is that of
  // the capital: "a" gives 65. A lone "F" is settled here too, before the function keys.
  if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) return key[0];
  if (key.size() >= 2 && key[0] == 'F') {
    int f = 0;
    // F1 gives 112 and F12 gives 123; F13 ends at -1.
    if (ParseNumber(key.substr(1), f) && f >= 1 && f <= 12) return 111 + f;
  }
  return -1;
}

ParseResult ParseRenderOptions(const std::vector<std::string>& arguments, RenderOptions& options,
                               std::string& error) {
  // getopt_long wants a mutable argv; it only reorders the pointers, never the texts.
  std::vector<std::string> texts{"brontavel-render"};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into these strings, so texts must not grow or change from here on.
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(texts.size());

  // "+" stops at the first operand, so the loop takes operands one at a time and options may
  // follow the player file; optind 0 restarts the scanner for every call.
  opterr = 0;
  // The scanner's variables are global to the process, so two calls must not run at the same time.
  optind = 0;
  bool afterDoubleDash = false;
  for (;;) {
    // The scanner turns an optind of 0 into 1 itself, so the comparisons with the position before
    // the call need the same start.
    const int at = optind == 0 ? 1 : optind;
    int longIndex = -1;
    const int code = getopt_long(argc, argv.data(), kShortOptions.c_str(), kOptions.data(), &longIndex);
    if (code == -1) {
      if (optind > at) {  // getopt_long stepped over "--"
        afterDoubleDash = true;
        break;
      }
      if (optind >= argc) break;
      // Stepping over the operand by hand lets the next call go on with the options behind it.
      const std::string operand = argv[optind++];
      if (!options.player.empty()) {
        error = "only one player file can be rendered, got '" + options.player + "' and '" + operand + "'";
        return ParseResult::Error;
      }
      options.player = operand;
      continue;
    }
    const std::string name = Spelling(argv[optind - 1], longIndex, code);
    switch (code) {
      case 'h':
        // Returns before CheckTogether, so help needs no player file; a bad option earlier on the
        // line still wins.
        return ParseResult::Help;
      case 'V':
        return ParseResult::Version;
      case '?':
        // optind moves on only when an argument is used up. If Z is refused in "-Zq", it still
        // stands on that argument, so argv[at] is the one to quote.
        error = RefusedOptionMessage(optind > at ? argv[optind - 1] : argv[at], optopt, kRenderOptionTable);
        return ParseResult::Error;
      case ':':
        error = name + " needs a value";
        return ParseResult::Error;
      case kSequenceOption:
        options.sequenceNames = true;
        break;
      case 'q':
        options.verbosity = Verbosity::Quiet;
        break;
      case 'v':
        options.verbosity = Verbosity::Verbose;
        break;
      default:
        if (!TakeValue(code, name, optarg, options, error)) return ParseResult::Error;
    }
  }
  // texts and argv share their indexes, with the program name at 0: for "demo -- x" optind ends at
  // 3, and x is texts[3].
  if (afterDoubleDash) options.playerOptions.assign(texts.begin() + optind, texts.end());
  return CheckTogether(options, error) ? ParseResult::Run : ParseResult::Error;
}

}  // namespace brontavel
