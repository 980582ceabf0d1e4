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
#include "output_files.h"
#include "pack_demo.h"
#include "pack_error.h"
#include "player_file.h"
#include "watch.h"

namespace {

using namespace brontavel::pack;

constexpr int kBadInput = 2;

const char kHelp[] =
    "usage: brontavel-pack [--player TEMPLATE] DEMO.toml -o OUTPUT\n"
    "       brontavel-pack --dump PLAYER [--force] DIR\n"
    "       brontavel-pack --watch DEMO.toml -o OUTPUT [--run | --preview DIR]\n"
    "       brontavel-pack --format-doc\n"
    "\n"
    "Writes the demo described in DEMO.toml into the slots of a copy of the template player.\n"
    "\n"
    "  -o, --output FILE     the player to write (replaced whole when complete)\n"
    "  -p, --player FILE     the template player; default: brontavel-blank beside this\n"
    "                        program (or in ../src/ beside it, as in the build tree)\n"
    "  -d, --dump PLAYER     write the demo of PLAYER to DIR as demo.toml and asset files\n"
    "                        (the dump of brontavel-blank lists every key with a comment)\n"
    "  -f, --force           let --dump write into a folder that holds files already\n"
    "  -w, --watch           pack, then pack again whenever DEMO.toml or an asset changes\n"
    "                        (Ctrl-C ends the watch)\n"
    "  -r, --run             with --watch: run the player, restarted after each pack\n"
    "      --preview DIR     with --watch: render the first seconds into DIR after each pack\n"
    "      --seconds N       with --preview: how many seconds to render (default 3)\n"
    "      --strict          treat warnings (what the demo would not show) as errors\n"
    "      --format-doc      print the demo format (every slot and key) as Markdown\n"
    "  -h, --help            this help\n"
    "  -V, --version         the version\n"
    "\n"
    "Options take their value as the next argument or after '=' (--output=FILE). Bad input\n"
    "exits with 2 and one message naming the file, key and allowed range.\n";

enum LongOnly { kPreview = 256, kSeconds, kFormatDoc, kStrict };

const option kOptions[] = {
    {"output", required_argument, nullptr, 'o'}, {"player", required_argument, nullptr, 'p'},
    {"dump", required_argument, nullptr, 'd'},   {"force", no_argument, nullptr, 'f'},
    {"watch", no_argument, nullptr, 'w'},        {"run", no_argument, nullptr, 'r'},
    {"preview", required_argument, nullptr, kPreview},
    {"seconds", required_argument, nullptr, kSeconds},
    {"format-doc", no_argument, nullptr, kFormatDoc},
    {"strict", no_argument, nullptr, kStrict},
    {"help", no_argument, nullptr, 'h'},         {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

struct UsageError {
  std::string message;
};

struct Options {
  std::string output, player, dump, preview;
  double seconds = 3;
  bool force = false, watch = false, run = false, formatDoc = false, help = false,
       version = false, secondsGiven = false, strict = false;
  std::vector<std::string> operands;
};

// The option as the user wrote it, for messages: "--output", "-o".
std::string spelling(int argc, char** argv) {
  const std::string written = optind - 1 < argc ? argv[optind - 1] : "";
  return written.substr(0, written.find('='));
}

double secondsValue(const char* text) {
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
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
    const int previous = optind;
    const int option = getopt_long(argc, argv, ":o:p:d:fwrhV", kOptions, nullptr);
    if (option == -1) break;
    switch (option) {
      case 'o': options.output = optarg; break;
      case 'p': options.player = optarg; break;
      case 'd': options.dump = optarg; break;
      case 'f': options.force = true; break;
      case 'w': options.watch = true; break;
      case 'r': options.run = true; break;
      case kPreview: options.preview = optarg; break;
      case kSeconds:
        options.seconds = secondsValue(optarg);
        options.secondsGiven = true;
        break;
      case kFormatDoc: options.formatDoc = true; break;
      case kStrict: options.strict = true; break;
      case 'h': options.help = true; break;
      case 'V': options.version = true; break;
      case ':': throw UsageError{spelling(argc, argv) + ": needs a value"};
      default: {
        const std::string written = optind > previous ? argv[optind - 1] : argv[previous];
        throw UsageError{"unknown option '" + (optopt ? "-" + std::string(1, char(optopt))
                                                      : written.substr(0, written.find('='))) +
                         "'"};
      }
    }
  }
  for (int i = optind; i < argc; ++i) options.operands.emplace_back(argv[i]);
  return options;
}

void expectOperands(const Options& options, size_t count, const char* what) {
  if (options.operands.size() < count) throw UsageError{std::string("missing ") + what};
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
  if (options.help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("brontavel-pack %s\n", BRONTAVEL_VERSION);
    return 0;
  }
  if (options.formatDoc) {
    expectOperands(options, 0, "");
    std::fputs(DemoFormatDocument().c_str(), stdout);
    return 0;
  }
  const bool dumping = !options.dump.empty();
  refuseOutside(options.force && !dumping, "--force", "--dump");
  refuseOutside(options.run && !options.watch, "--run", "--watch");
  refuseOutside(!options.preview.empty() && !options.watch, "--preview", "--watch");
  refuseOutside(options.secondsGiven && options.preview.empty(), "--seconds", "--preview");
  if (options.run && !options.preview.empty()) {
    throw UsageError{"--run and --preview exclude each other: choose one"};
  }
  CatchStopSignals();
  if (dumping) {
    refuseOutside(options.watch, "--watch", "a demo description, not --dump");
    refuseOutside(options.strict, "--strict", "packing, not --dump");
    refuseOutside(!options.output.empty(), "-o", "packing, not --dump (give the folder)");
    expectOperands(options, 1, "the folder to dump into (--dump PLAYER DIR)");
    DumpDemo(options.dump, options.operands[0], options.force);
    return 0;
  }
  expectOperands(options, 1, "the demo description (DEMO.toml)");
  if (options.output.empty()) throw UsageError{"missing the output: -o OUTPUT"};
  const PackRequest request{options.operands[0], options.output,
                            options.player.empty() ? DefaultPlayerPath() : options.player,
                            options.strict};
  if (options.watch) {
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
  return kBadInput;
}
