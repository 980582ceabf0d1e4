// The command-line options of the programs as data: one table per program gives --help,
// the getopt_long tables, the "did you mean" of a misspelt option, the manual pages and the
// shell completions, so none of them can fall behind the options the program takes.
#pragma once

#include <getopt.h>

#include <span>
#include <string>
#include <vector>

namespace brontavel {

// What the shell completes an option's value (or, for a switch, the operand after it) with.
// Words: one of the row's completionWords.
enum class Completion { Nothing, File, Folder, SlotTable, Words };

struct OptionRow {
  const char* longName;  // without the dashes; nullptr for a short form only
  char shortName;        // 0 for a long form only
  const char* argument;  // the value's placeholder (FILE, N); nullptr for a switch
  const char* help;      // what it does, in sentences; the formatters wrap it
  int code = 0;          // what getopt_long returns for a long form only (256 and up)
  Completion completes = Completion::Nothing;
  const char* completionWords = nullptr;  // for Completion::Words, separated by spaces
  bool valueOptional = false;             // the value only after '=' (--format-doc=TABLE)
};

// A command line of the manual's EXAMPLES and what it does.
struct ExampleRow {
  const char* command;
  const char* what;
};

struct ProgramOptions {
  const char* name;
  const char* summary;                 // a few words: the manual's NAME line
  std::span<const char* const> usage;  // what follows the name on each usage line
  const char* description;             // before the options; paragraphs split by a blank line
  std::span<const OptionRow> options;
  const char* notes;                   // after the options; paragraphs split by a blank line
  const char* exitStatus;              // one paragraph: what each exit code means
  std::span<const ExampleRow> examples = {};  // the manual's only
  const char* files = nullptr;         // the manual's only: the files it reads, paragraphs
};

// How much a tool says on stderr besides its errors.
enum class Verbosity { Quiet, Normal, Verbose };

// The full --help text.
std::string HelpText(const ProgramOptions& program);

// "-o, --output FILE" as the help and the manual write an option.
std::string OptionSpelling(const OptionRow& row);

// getopt_long's long table (ending in the zero entry) and its short option string, after
// prefix ("+:", ":"). An option's value is row.code if set, else its short letter.
std::vector<option> LongOptionTable(std::span<const OptionRow> options);
std::string ShortOptionString(std::span<const OptionRow> options, const char* prefix);

// "unknown option '--outptu' (did you mean '--output'?)" for an option as written.
std::string UnknownOptionMessage(const std::string& written, std::span<const OptionRow> options);

// What getopt_long's '?' means, from the argument it looked at and its optopt: a switch given
// a value ("--force takes no value", whatever abbreviation was written), or an unknown option.
std::string RefusedOptionMessage(const std::string& argument, int optopt,
                                 std::span<const OptionRow> options);

}  // namespace brontavel
