// The command line of brontavel-pack as data: its help, manual page and completions.
#pragma once

#include "core/option_table.h"

namespace brontavel::pack {

// Stands in for the short letter in rows that have none. Counting from 256 keeps these values
// clear of character codes: 'o' is 111, while kPreviewOption is 256 and kTargetOption, the fifth,
// is 260. Add a new name here together with its row in kPackOptionTable.
enum PackLongOnly { kPreviewOption = 256, kSecondsOption, kFormatDocOption, kStrictOption, kTargetOption };

// One line for each way to call the program: pack, dump, watch, describe the format. --run and
// --preview stand as alternatives because WatchDemo takes a single WatchAction. Options that fit
// several of these ways, such as --strict and --quiet, appear only in the table below.
inline constexpr const char* kPackUsage[] = {
    "[--player TEMPLATE | --target linux|windows|web] DEMO.toml -o OUTPUT",
    "--dump PLAYER [--force] DIR",
    "--watch DEMO.toml -o OUTPUT [--run | --preview DIR]",
    "--format-doc [TABLE]",
};

// A row with a short letter has 0, or nothing, after its help text; a row whose letter is 0 has
// its PackLongOnly value there. A null value name marks an option without a value, as with
// --force. Long texts are adjacent literals that the compiler joins without a gap, so each piece
// but the last must end in its own space.
inline constexpr OptionRow kPackOptionTable[] = {
    {"output", 'o', "FILE",
     "the player to write (replaced whole when complete); a FILE named *.html is a web page, "
     "packed into brontavel-blank.html", 0, Completion::File},
    {"player", 'p', "FILE",
     "the template player; default: brontavel-blank beside this program (or in ../src/ beside "
     "it, as in the build tree); brontavel-blank.exe for an OUTPUT ending in .exe", 0,
     Completion::File},
    {"target", 0, "SYSTEM",
     "linux, windows or web: the system the player is for, whatever OUTPUT is called (its "
     "template is brontavel-blank, brontavel-blank.exe or brontavel-blank.html)", kTargetOption},
    {"dump", 'd', "PLAYER",
     "write the demo of PLAYER to DIR as demo.toml and asset files (the dump of brontavel-blank "
     "lists every key with a comment)", 0, Completion::File},
    {"force", 'f', nullptr, "let --dump write into a folder that holds files already"},
    {"watch", 'w', nullptr,
     "pack, then pack again whenever DEMO.toml or an asset changes (Ctrl-C ends the watch)"},
    {"run", 'r', nullptr, "with --watch: run the player, restarted after each pack"},
    {"preview", 0, "DIR", "with --watch: render the first seconds into DIR after each pack",
     kPreviewOption, Completion::Folder},
    {"seconds", 0, "N", "with --preview: how many seconds to render (default 3)", kSecondsOption},
    {"format-doc", 0, "TABLE",
     "print the demo format (every slot and key) as Markdown; with TABLE (velqsta, ...), after "
     "'=' or as the operand, only that table", kFormatDocOption, Completion::SlotTable, nullptr, true},
    {"strict", 0, nullptr, "treat warnings (what the demo would not show) as errors", kStrictOption},
    {"quiet", 'q', nullptr, "say nothing but errors: no warnings, no notes while watching"},
    {"verbose", 'v', nullptr, "say more: each player written and what it was made from"},
    {"help", 'h', nullptr, "this help"},
    {"version", 'V', nullptr, "the version"},
};

// The commands build on each other: the first makes the mydemo folder, the second and third pack
// it, and the fourth dumps the player that they wrote. A path changed in one row has to change in
// the others.
inline constexpr ExampleRow kPackExamples[] = {
    {"cp -r /usr/share/brontavel/demos/default mydemo", "a copy of the default demo to edit"},
    {"brontavel-pack mydemo/demo.toml -o mydemo/player", "packs it into a copy of brontavel-blank"},
    {"brontavel-pack --watch mydemo/demo.toml -o mydemo/player --run",
     "packs it again on every save and restarts the player"},
    {"brontavel-pack --dump mydemo/player dumped", "writes the demo of a player back out"},
    {"brontavel-pack --format-doc=velqsta", "describes the keys of one slot table"},
};

// Gathers the tables above, which must therefore be declared before it. The exit codes are given
// here as text only, so a change to what the program returns needs a change here as well.
inline constexpr ProgramOptions kPackProgram = {
    "brontavel-pack",
    "write a demo described in TOML into a player, or dump one",
    kPackUsage,
    "Writes the demo described in DEMO.toml into the slots of a copy of the template player.",
    kPackOptionTable,
    "Options take their value as the next argument or after '=' (--output=FILE).",
    "0 when the player, the dump or the format was written, and when a watch ends by Ctrl-C; 2 "
    "for bad input (or a warning under --strict), with one message naming the file, line, key "
    "and allowed range, and nothing written.",
    kPackExamples,
    "brontavel-blank, the template player, is looked for beside this program (bin/ under the "
    "installation prefix, /usr/bin for the package).\n\nThe default demo and the showcase, each "
    "a demo.toml beside the assets it names, are in share/brontavel/demos/ under the "
    "installation prefix (/usr/share/brontavel/demos/default/ and .../showcase/ for the "
    "package).",
};

}  // namespace brontavel::pack
