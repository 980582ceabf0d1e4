// The command line of brontavel-studio as data: its help, manual page and completions.
#pragma once

#include "core/option_table.h"

namespace brontavel::studio {

// Codes for options without a short letter. They start at 256, above any single-byte character, so
// they cannot collide with letters such as 'p' or 'v' in the same table.
enum StudioLongOnly { kPortOption = 256, kNoBrowserOption };

inline constexpr const char* kStudioUsage[] = {"[--port N] [--no-browser] [--player TEMPLATE] [-v] DEMO.toml"};

// A row with 0 for its letter needs a code from the enum above to be told apart. The player row
// has a letter and gives 0 as its code only to reach the completion field after it. A nullptr in
// the third place means the option takes no value.
inline constexpr OptionRow kStudioOptionTable[] = {
    {"port", 0, "N", "the port to listen on (default: a free one)", kPortOption},
    {"no-browser", 0, nullptr, "print the address but do not open it", kNoBrowserOption},
    {"player", 'p', "FILE",
     "a template player of Download player, for the system its name says (.exe: Windows, "
     ".html: a web page); once per system; default: brontavel-blank, brontavel-blank.exe and "
     "brontavel-blank.html as brontavel-pack finds them", 0, Completion::File},
    {"verbose", 'v', nullptr, "say more: the video encoders' own messages while exporting"},
    {"help", 'h', nullptr, "this help"},
    {"version", 'V', nullptr, "the version"},
};

inline constexpr ExampleRow kStudioExamples[] = {
    {"cp -r /usr/share/brontavel/demos/showcase mydemo && brontavel-studio mydemo/demo.toml",
     "edits a copy of the showcase in the browser"},
    {"brontavel-studio --no-browser --port 8090 mydemo/demo.toml", "serves the page on port 8090 only"},
};

// Filled by position, so the order must follow the members of ProgramOptions; neighbouring texts
// have the same type, and swapping two would still compile. The exit codes and the recovery file's
// name are promises to users and must change together with the program's behaviour.
inline constexpr ProgramOptions kStudioProgram = {
    "brontavel-studio",
    "edit a demo in the browser while it plays beside the form",
    kStudioUsage,
    "Edits the demo described in DEMO.toml in the browser, with the demo playing beside the "
    "form. The page is served on 127.0.0.1 only; its address carries a token without which the "
    "studio answers nothing.",
    kStudioOptionTable,
    "Ctrl-C ends the studio; edits not saved are written to DEMO.toml.unsaved, which the "
    "next start offers to restore.",
    "0 when a stop signal ends it; 2 for bad arguments or a demo that does not pack, with one "
    "message, before it listens.",
    kStudioExamples,
    "Save writes the edited values into DEMO.toml in place; its comments, order and asset "
    "names stay. The demos installed with it are in share/brontavel/demos/ under the "
    "installation prefix (/usr/share/brontavel/demos/ for the package); copy one before "
    "editing it.",
};

}  // namespace brontavel::studio
