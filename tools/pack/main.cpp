// brontavel-pack: writes a demo described in TOML into the slots of a copy of a player, dumps
// the demo of a player back to TOML, and watches a description to pack it again on every
// change. Bad input ends the program with exit code 2, one message on stderr and no output.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo_dump.h"
#include "format_doc.h"
#include "messages.h"
#include "output_files.h"
#include "pack_demo.h"
#include "pack_error.h"
#include "pack_options.h"
#include "player_file.h"
#include "watch.h"
#include "web_page_file.h"

namespace {

using namespace brontavel;
using namespace brontavel::pack;

constexpr int kBadInput = 2;

const std::vector<option> kOptions = LongOptionTable(kPackOptionTable);
// With a leading colon in its option string, getopt_long returns ':' for a missing value instead
// of '?', which lets parse tell that case from an unknown option.
const std::string kShortOptions = ShortOptionString(kPackOptionTable, ":");

// Not derived from std::exception, so main can catch it apart from other failures and add the hint
// about --help.
struct UsageError {
  std::string message;
};

struct Options {
  std::string output, player, dump, preview, target;
  // The default cannot show whether the user gave a value, so secondsGiven records that for the
  // mode checks in run.
  double seconds = 3;
  bool force = false, watch = false, run = false, formatDoc = false, help = false,
       version = false, secondsGiven = false, strict = false;
  Verbosity verbosity = Verbosity::Normal;
  std::vector<std::string> operands;
};

// The option as the user wrote it, for messages: "--output", "-o".
std::string spelling(int argc, char** argv) {
  // After a missing value, optind stands just past the option's word. The cut at '=' drops a
  // joined value, and a word without '=' is kept whole because find then returns npos.
  const std::string written = optind - 1 < argc ? argv[optind - 1] : "";
  return written.substr(0, written.find('='));
}

double secondsValue(const char* text) {
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  // The range is tested as a negated whole so that "nan", which strtod accepts and which fails
  // both comparisons, is refused too. "2.5" passes, "2.5s" stops at the 's', an empty text leaves
  // end at its start, and 0 and 601 fall outside the range.
  if (end == text || *end != '\0' || !(seconds > 0 && seconds <= 600)) {
    throw UsageError{"--seconds: '" + std::string(text) +
                     "' is not a number of seconds (more than 0, at most 600)"};
  }
  return seconds;
}

Options parse(int argc, char** argv) {
  Options options;
  opterr = 0;  // our own messages
  for (;;) {
    // Kept because getopt_long does not advance optind while letters remain in a bundle of short
    // options.
    const int previous = optind;
    const int option = getopt_long(argc, argv, kShortOptions.c_str(), kOptions.data(), nullptr);
    if (option == -1) break;
    switch (option) {
      case 'o': options.output = optarg; break;
      case 'p': options.player = optarg; break;
      case 'd': options.dump = optarg; break;
      case 'f': options.force = true; break;
      case 'w': options.watch = true; break;
      case 'r': options.run = true; break;
      case kPreviewOption: options.preview = optarg; break;
      case kSecondsOption:
        options.seconds = secondsValue(optarg);
        options.secondsGiven = true;
        break;
      case kFormatDocOption:
        options.formatDoc = true;
        // optarg is null unless a value was joined to the option. A joined one becomes an operand,
        // so run finds it in the same place as one written as a separate word.
        if (optarg != nullptr) options.operands.emplace_back(optarg);
        break;
      // Quiet and verbose set the same field, so the later of the two on the command line wins.
      case 'q': options.verbosity = Verbosity::Quiet; break;
      case 'v': options.verbosity = Verbosity::Verbose; break;
      case kStrictOption: options.strict = true; break;
      case kTargetOption:
        // Checked here because run compares the target just with "web" and "windows" and would
        // treat a misspelt one as Linux.
        if (std::string(optarg) != "linux" && std::string(optarg) != "windows" &&
            std::string(optarg) != "web")
          throw UsageError{"--target: '" + std::string(optarg) + "' is none of linux, windows and web"};
        options.target = optarg;
        break;
      case 'h': options.help = true; break;
      case 'V': options.version = true; break;
      case ':': throw UsageError{spelling(argc, argv) + ": needs a value"};
      default:
        // For an unknown 'x' in "-xq" at argv[1], optind is still 1, so the word is
        // argv[previous]. Had "-x" stood alone, optind would be 2 and the word argv[optind - 1].
        throw UsageError{RefusedOptionMessage(optind > previous ? argv[optind - 1] : argv[previous],
                                              optopt, kPackOptionTable)};
    }
  }
  // What getopt_long left over, including words after "--", follows an operand that the loop may
  // already have added.
  for (int i = optind; i < argc; ++i) options.operands.emplace_back(argv[i]);
  return options;
}

void expectOperands(const Options& options, size_t count, const char* what) {
  if (options.operands.size() < count) throw UsageError{std::string("missing ") + what};
  // With count 1, a second operand is the one named in the message.
  if (options.operands.size() > count) {
    throw UsageError{"unexpected argument '" + options.operands[count] + "'"};
  }
}

// Options that only one mode takes, refused in the others.
void refuseOutside(bool given, const char* option, const char* mode) {
  if (given) throw UsageError{std::string(option) + " belongs with " + mode};
}

int run(int argc, char** argv) {
  const Options options = parse(argc, argv);
  // Help comes before the version and the mode checks, but parse has already run, so a malformed
  // option is refused even beside --help.
  if (options.help) {
    std::fputs(HelpText(kPackProgram).c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("brontavel-pack %s\n", BRONTAVEL_VERSION);
    return 0;
  }
  // Set before any work starts, so that the warnings and notes of dumping, packing and watching
  // obey it.
  SetVerbosity(options.verbosity);
  if (options.formatDoc) {
    if (options.operands.size() > 1) throw UsageError{"unexpected argument '" + options.operands[1] + "'"};
    std::fputs(DemoFormatDocument(options.operands.empty() ? "" : options.operands[0]).c_str(), stdout);
    return 0;
  }
  const bool dumping = !options.dump.empty();
  // These checks run before signals are caught or anything is written, so a refused combination
  // leaves no output.
  refuseOutside(options.force && !dumping, "--force", "--dump");
  refuseOutside(options.run && !options.watch, "--run", "--watch");
  refuseOutside(!options.preview.empty() && !options.watch, "--preview", "--watch");
  refuseOutside(options.secondsGiven && options.preview.empty(), "--seconds", "--preview");
  if (options.run && !options.preview.empty()) {
    throw UsageError{"--run and --preview exclude each other: choose one"};
  }
  // From here on a stop signal just raises a flag, and the writing code turns it into Stopped,
  // which main handles after temporary output is removed.
  CatchStopSignals();
  if (dumping) {
    // --run and --preview need no check of their own here: without --watch they were refused
    // above, and with it this line refuses them.
    refuseOutside(options.watch, "--watch", "a demo description, not --dump");
    refuseOutside(options.strict, "--strict", "packing, not --dump");
    refuseOutside(!options.output.empty(), "-o", "packing, not --dump (give the folder)");
    expectOperands(options, 1, "the folder to dump into (--dump PLAYER DIR)");
    DumpDemo(options.dump, options.operands[0], options.force);
    return 0;
  }
  expectOperands(options, 1, "the demo description (DEMO.toml)");
  if (options.output.empty()) throw UsageError{"missing the output: -o OUTPUT"};
  if (!options.player.empty() && !options.target.empty()) {
    throw UsageError{"--player and --target exclude each other: the template says the system"};
  }
  // An explicit target wins over the output's name, and a name that fits neither Windows nor the
  // web means Linux.
  const std::string target = !options.target.empty()           ? options.target
                             : NamesWindowsProgram(options.output) ? "windows"
                             : NamesWebPage(options.output)        ? "web"
                                                                   : "linux";
  // A given player is used as the template whatever target was worked out above, which then has no
  // effect.
  const PackRequest request{options.operands[0], options.output,
                            !options.player.empty() ? options.player
                            : target == "web"       ? DefaultPagePath()
                                                    : DefaultPlayerPath(target == "windows"),
                            options.strict};
  if (options.watch) {
    // The order of these tests does not matter, since --run together with --preview was refused
    // earlier.
    const WatchAction action = options.run               ? WatchAction::Run
                               : !options.preview.empty() ? WatchAction::Preview
                                                          : WatchAction::PackOnly;
    return WatchDemo(request, action, options.preview, options.seconds);
  }
  DemoInputs inputs;
  PackDemo(request, inputs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "brontavel-pack: %s\nTry 'brontavel-pack --help'.\n",
                 error.message.c_str());
  } catch (const Stopped&) {
    EndBySignal(StopSignal());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "brontavel-pack: %s\n", error.what());
  }
  // Reached after a usage error or another exception, but not after a stop, because EndBySignal
  // does not return.
  return kBadInput;
}
