// The command-line options: each one patches fields of the loaded slots before start-up
// reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/option_table.h"
#include "core/slots.h"

namespace brontavel {

// The parameters as the process got them, without the program name.
struct CommandLine {
  std::vector<std::string> parameters;
  size_t parameterIndex = 0;     // next parameter to read
  std::string currentParameter;  // upper-cased
};

// Decimal integer with optional sign after leading spaces; digits end at the first other
// character; no digits gives 0. Values beyond 32 bits saturate.
int32_t ParseDecimal(const std::string& text);

inline constexpr const char* kPlayerUsage[] = {"[-S] [-M] [-W N] [-H N] [-K N] [-X N] [-Y N] [-@]",
                                              "--help | --version"};

// Upper or lower case alike; a value is the next parameter. Anything else is ignored.
inline constexpr OptionRow kPlayerOptionTable[] = {
    {nullptr, 'S', nullptr, "full screen at 640 x 480, without the setup dialog or the skin"},
    {nullptr, 'M', nullptr, "no music"},
    {nullptr, 'W', "N", "width of the screen or window"},
    {nullptr, 'H', "N", "height of the screen or window"},
    {nullptr, 'K', "N", "the quit key, a virtual-key code: 1 is the left mouse button, 27 Escape"},
    {nullptr, 'X', "N", "left edge of the window; -X 0 -Y 0 (or any pair adding up to 0) centres it"},
    {nullptr, 'Y', "N", "top edge of the window"},
    {nullptr, '@', nullptr, "show the setup dialog"},
    {"help", 0, nullptr, "this text, when it is the only parameter"},
    {"version", 0, nullptr, "the version, when it is the only parameter"},
};

inline constexpr ExampleRow kPlayerExamples[] = {
    {"brontavel -S", "plays full screen at 640 x 480, without the setup dialog"},
    {"brontavel -X 0 -Y 0 -W 800 -H 600", "plays in a window of 800 x 600, centred on the screen"},
    {"brontavel -M -K 27", "plays without music; Escape quits"},
};

inline constexpr const char* kPlayerExitStatus =
    "0 after the quit key, the setup dialog's close box or a stop signal; 1 when the demo cannot "
    "be shown (no display, no window or first frame within 2 s, or a full-screen size the "
    "display does not offer), with one line on stderr.";

inline constexpr ProgramOptions kPlayerProgram = {
    "brontavel",
    "play the demo this program carries",
    kPlayerUsage,
    "Plays the demo carried in the program's own data slots, in a window or full screen, with "
    "music. Options are case-insensitive and a value is its own parameter; parameters it does "
    "not know are ignored.",
    kPlayerOptionTable,
    "While it plays, the demo's quit key ends it, Backspace saves a screenshot as a BMP file in "
    "the folder above the pictures folder (else in the home the password database names, else "
    "beside the program) and names it in one line, and Ctrl+C, SIGTERM or SIGHUP end it "
    "cleanly.",
    kPlayerExitStatus,
    kPlayerExamples,
    "The demo is inside the program: its settings, texts, fonts, pictures and music. A "
    "screenshot is written as a BMP file into the folder above the user's pictures folder "
    "(usually the home folder).\n\nThe demos installed with it, ready to copy and edit, are in "
    "share/brontavel/demos/ under the installation prefix (/usr/share/brontavel/demos/ for the "
    "package).",
};

// The same program with empty slots: the template brontavel-pack writes demos into.
inline constexpr ExampleRow kBlankExamples[] = {
    {"brontavel-pack --dump /usr/bin/brontavel-blank mydemo",
     "writes every slot table and key of the demo format into mydemo/demo.toml, each with a comment"},
    {"brontavel-pack mydemo/demo.toml -o mydemo/player", "packs the demo into a copy of brontavel-blank"},
};

inline constexpr ProgramOptions kBlankProgram = {
    "brontavel-blank",
    "the player with empty slots, the template of brontavel-pack",
    kPlayerUsage,
    "The player with no demo in its data slots. brontavel-pack copies it and writes a demo into "
    "the copy's slots; it finds it beside itself, so it stays in the same folder. Run on its own "
    "it plays what empty slots give; it takes the player's options.",
    kPlayerOptionTable,
    "",
    kPlayerExitStatus,
    kBlankExamples,
    "brontavel-pack looks for brontavel-blank in its own folder (bin/ under the installation "
    "prefix, /usr/bin for the package) unless --player names another template.",
};

// Reads the options in order until an empty parameter (or the end) and applies them.
void ReadCommandLine(CommandLine& commandLine, const Slots& slots);

}  // namespace brontavel
