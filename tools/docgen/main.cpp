// brontavel-docgen: writes the manual pages and the bash and zsh completions of the
// programs from their option tables, the same tables their --help prints, at build time.
//   brontavel-docgen DIR   writes DIR/man/*.1, DIR/bash/NAME and DIR/zsh/_NAME
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/option_table.h"
#include "core/options.h"
#include "core/slot_layout.h"
#include "pack/pack_options.h"
#include "render/render_options.h"
#include "studio/studio_options.h"

namespace {

using namespace brontavel;
namespace fs = std::filesystem;

// A program listed here gets its three files from main and a place in the SEE ALSO of the others,
// in this order.
const ProgramOptions* const kPrograms[] = {&kPlayerProgram, &kBlankProgram, &pack::kPackProgram,
                                           &kRenderProgram, &studio::kStudioProgram};

// roff: backslashes and hyphens spelt out, no line starting with a control character.
std::string Roff(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  // \& prints nothing in roff but takes the first place on the line: ".mod files" becomes "\&.mod
  // files" and is no longer read as a request.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

// Paragraphs split by a blank line, as in the tables' texts.
std::vector<std::string> Paragraphs(const char* text) {
  // Null or empty text gives no paragraphs, which ManPage uses to leave out a heading. In "a\n\nb"
  // the break is at 1, so the second paragraph starts at 3.
  std::vector<std::string> paragraphs;
  const std::string all = text ? text : "";
  for (size_t at = 0; at < all.size();) {
    const size_t end = all.find("\n\n", at);
    paragraphs.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? all.size() : end + 2;
  }
  return paragraphs;
}

std::string Upper(std::string text) {
  // toupper is undefined for negative values, which a plain char can hold, hence the cast to
  // unsigned char.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The short spelling comes first, so back() is the long one where a row has both. ZshCompletion
// relies on this order.
std::vector<std::string> Spellings(const OptionRow& row) {
  std::vector<std::string> spellings;
  if (row.shortName) spellings.push_back(std::string("-") + row.shortName);
  if (row.longName) spellings.push_back(std::string("--") + row.longName);
  return spellings;
}

std::string Joined(const std::vector<std::string>& words, const char* between) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += between;
    text += word;
  }
  return text;
}

// Separated by spaces, the form that compgen -W, compadd and the "(a b)" lists of _arguments all
// take.
std::string SlotTableNames() {
  std::vector<std::string> names;
  for (const SlotLayout& layout : kSlotLayouts) names.push_back(TableName(layout.id));
  return Joined(names, " ");
}

std::string ManPage(const ProgramOptions& program) {
  // The date field stays empty, so the page does not change with the day it is built.
  // BRONTAVEL_VERSION must be a string literal, as it is pasted between two others.
  std::string page = ".TH " + Upper(Roff(program.name)) + " 1 \"\" \"Brontavel " BRONTAVEL_VERSION
                     "\" \"User Commands\"\n";
  page += ".nh\n";  // no hyphenation: option names stay whole where the text names them
  page += ".SH NAME\n" + Roff(program.name) + " \\- " + Roff(program.summary) + "\n";
  page += ".SH SYNOPSIS\n";
  for (size_t i = 0; i < program.usage.size(); ++i)
    page += std::string(i ? ".br\n" : "") + ".B " + Roff(program.name) + "\n" + Roff(program.usage[i]) + "\n";
  page += ".SH DESCRIPTION\n";
  for (const std::string& paragraph : Paragraphs(program.description)) page += ".PP\n" + Roff(paragraph) + "\n";
  page += ".SH OPTIONS\n";
  for (const OptionRow& row : program.options) {
    std::string spelling;
    // A row with 'o', "output" and FILE reads "-o, --output FILE", names in bold and the argument
    // in italics; an optional value reads "[=FILE]". The hyphens added here are escaped by hand,
    // as they do not pass through Roff.
    if (row.shortName) spelling += "\\fB\\-" + Roff(std::string(1, row.shortName)) + "\\fR";
    if (row.longName) spelling += std::string(spelling.empty() ? "" : ", ") + "\\fB\\-\\-" + Roff(row.longName) + "\\fR";
    if (row.argument)
      spelling += row.valueOptional ? "[=\\fI" + Roff(row.argument) + "\\fR]" : " \\fI" + Roff(row.argument) + "\\fR";
    page += ".TP\n" + spelling + "\n" + Roff(row.help) + "\n";
  }
  const std::vector<std::string> notes = Paragraphs(program.notes);
  if (!notes.empty()) page += ".SH NOTES\n";
  for (const std::string& paragraph : notes) page += ".PP\n" + Roff(paragraph) + "\n";
  page += ".SH EXIT STATUS\n" + Roff(program.exitStatus) + "\n";
  if (!program.examples.empty()) page += ".SH EXAMPLES\n";
  for (const ExampleRow& example : program.examples)
    page += ".TP\n.B " + Roff(example.command) + "\n" + Roff(example.what) + "\n";
  const std::vector<std::string> files = Paragraphs(program.files);
  if (!files.empty()) page += ".SH FILES\n";
  for (const std::string& paragraph : files) page += ".PP\n" + Roff(paragraph) + "\n";
  page += ".SH SEE ALSO\n";
  std::vector<std::string> others;
  // The page's own program is left out by comparing addresses, so the argument must be the object
  // kPrograms points to, not a copy.
  for (const ProgramOptions* other : kPrograms)
    if (other != &program) others.push_back(".BR " + Roff(other->name) + " (1)");
  return page + Joined(others, ",\n") + "\n";
}

// Turns "a-b" into "_a_b", the base of the shell function names in both completions.
std::string FunctionName(const ProgramOptions& program) {
  std::string name = std::string("_") + program.name;
  for (char& c : name) if (c == '-') c = '_';
  return name;
}

// Operands complete as files, or as slot tables after a switch that names them.
std::string BashCompletion(const ProgramOptions& program) {
  // Spellings by what follows them: a file, a folder, a slot table, given words, or a value
  // to type.
  std::vector<std::string> all, files, folders, tableSwitches, valued;
  std::string wordCases;
  for (const OptionRow& row : program.options) {
    const std::vector<std::string> spellings = Spellings(row);
    all.insert(all.end(), spellings.begin(), spellings.end());
    // Each row of given words needs a case arm of its own, as its list differs; the other kinds
    // share one arm per group.
    if (row.completes == Completion::Words) {
      wordCases += "    " + Joined(spellings, "|") + ") COMPREPLY=($(compgen -W \"" + row.completionWords +
                   "\" -- \"$cur\")) ;;\n";
      continue;
    }
    // The kind of completion is tested before the argument, so "valued" gets just the rows that
    // take a value and have no list. A plain switch joins no group, and the word after it
    // completes as an operand.
    std::vector<std::string>* into = row.completes == Completion::File        ? &files
                                     : row.completes == Completion::Folder    ? &folders
                                     : row.completes == Completion::SlotTable ? &tableSwitches
                                     : row.argument                           ? &valued
                                                                               : nullptr;
    if (into) into->insert(into->end(), spellings.begin(), spellings.end());
  }
  const std::string function = FunctionName(program);
  std::string script = std::string("# bash completion for ") + program.name +
                       ", written from its option table by brontavel-docgen\n";
  script += function + "() {\n";
  script += "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} before=\n";
  // Where '=' breaks words (bash's default) "--opt=VALUE" arrives as "--opt" "=" "VALUE";
  // otherwise whole, and the answers then carry the "--opt=" back.
  script += "  if [[ $cur == = ]]; then cur=\n";
  // For "--opt" "=" "VA" the previous word is "=", so the option is taken from two words back. The
  // test for at least 2 keeps the index from going below zero.
  script += "  elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then prev=${COMP_WORDS[COMP_CWORD-2]}\n";
  // An unbroken "--opt=VA" is split into prev "--opt", before "--opt=" and cur "VA".
  script += "  elif [[ $cur == --*=* ]]; then prev=${cur%%=*}; before=$prev=; cur=${cur#*=}\n";
  script += "  fi\n";
  script += "  case $prev in\n";
  if (!files.empty()) script += "    " + Joined(files, "|") + ") COMPREPLY=($(compgen -f -- \"$cur\")) ;;\n";
  if (!folders.empty()) script += "    " + Joined(folders, "|") + ") COMPREPLY=($(compgen -d -- \"$cur\")) ;;\n";
  if (!tableSwitches.empty())
    script += "    " + Joined(tableSwitches, "|") + ") COMPREPLY=($(compgen -W \"" + SlotTableNames() +
              "\" -- \"$cur\")) ;;\n";
  script += wordCases;
  // An empty reply suggests nothing, so file names are not offered where a value has to be typed.
  if (!valued.empty()) script += "    " + Joined(valued, "|") + ") COMPREPLY=() ;;\n";
  // The first matching arm wins in a shell case, so this catch-all has to stay last.
  script += "    *)\n";
  script += "      if [[ $cur == -* ]]; then\n";
  script += "        COMPREPLY=($(compgen -W \"" + Joined(all, " ") + "\" -- \"$cur\"))\n";
  script += "      else\n        COMPREPLY=($(compgen -f -- \"$cur\"))\n      fi ;;\n";
  script += "  esac\n";
  // The empty pattern anchored by # matches at the start of every answer, which puts "--opt=" in
  // front of each.
  script += "  if [[ -n $before ]]; then COMPREPLY=(\"${COMPREPLY[@]/#/$before}\"); fi\n";
  script += "  return 0\n}\n";
  script += std::string("complete -o filenames -F ") + function + " " + program.name + "\n";
  return script;
}

// Text inside one of _arguments' single-quoted specs: no bracket or colon that would end a
// part of it, quotes written the shell's way.
std::string ZshText(const std::string& text) {
  // "it's [a:b]" comes out as "it'\''s a,b": the quote is closed, written escaped and opened
  // again.
  std::string out;
  for (char c : text) {
    if (c == '\'') out += "'\\''";
    else if (c == ':') out += ',';
    else if (c != '[' && c != ']' && c != '\\') out += c;
  }
  return out;
}

// An option's help as a zsh description: its first clause.
std::string ZshDescription(const char* help) {
  std::string text = help;
  // "Writes FILE (or stdout)" is cut to "Writes FILE " and then loses its last space. Without a
  // ';' or '(' the whole help stays.
  text = text.substr(0, text.find_first_of(";("));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return ZshText(text);
}

std::string ZshCompletion(const ProgramOptions& program) {
  const std::string operands = FunctionName(program) + "_operands";
  std::string tableSwitch;
  // compinit looks for #compdef on the first line of the file, so nothing may be written before
  // it.
  std::string script = std::string("#compdef ") + program.name + "\n# zsh completion for " + program.name +
                       ", written from its option table by brontavel-docgen\n";
  std::vector<std::string> specs;
  for (const OptionRow& row : program.options) {
    const std::vector<std::string> spellings = Spellings(row);
    // back() needs at least one spelling, so a row must have a short or a long name.
    if (row.completes == Completion::SlotTable) tableSwitch = spellings.back();
    // A single space as the action tells _arguments that a value is expected but that there is
    // nothing to suggest for it.
    const std::string action = row.completes == Completion::File        ? "_files"
                               : row.completes == Completion::Folder    ? "_files -/"
                               : row.completes == Completion::SlotTable ? "(" + SlotTableNames() + ")"
                               : row.completes == Completion::Words     ? std::string("(") + row.completionWords + ")"
                                                                         : " ";
    std::string value, description = "[";
    if (row.argument) value.append(":").append(ZshText(row.argument)).append(":").append(action);
    description += ZshDescription(row.help) + "]";
    if (spellings.size() == 1) {
      // The mark says where the value may stand: "=-" just after '=' in the same word, "=" there
      // or in the next word, "+" right behind the letter or in the next word.
      const std::string mark = !row.argument ? "" : row.valueOptional ? "=-" : row.longName ? "=" : "+";
      specs.push_back("'" + spellings[0] + mark + description + value + "'");
    } else {
      const std::string mark = row.argument ? "+" : "";
      // Gives '(-o --output)'{-o+,--output=}'[help]:FILE:_files'. The braces stay outside the
      // quotes so that zsh expands them into two specs, and the list in parentheses stops offering
      // one spelling once the other is given.
      specs.push_back("'(" + Joined(spellings, " ") + ")'{" + spellings[0] + mark + "," + spellings[1] +
                      (row.argument ? "=" : "") + "}'" + description + value + "'");
    }
  }
  script += operands + "() {\n";
  // The (I) subscript gives 0 when the switch is not among the words, so the test fails and the
  // operands complete as files.
  if (!tableSwitch.empty())
    script += "  if (( ${words[(I)" + tableSwitch + "]} )); then compadd " + SlotTableNames() + "; return; fi\n";
  script += "  _files\n}\n";
  script += "_arguments -s -S \\\n";
  // Each spec ends in a backslash that continues the command; the operand spec after the loop has
  // none and closes it.
  for (const std::string& row : specs) script += "  " + row + " \\\n";
  script += "  '*:operand:" + operands + "'\n";
  return script;
}

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Flushing here brings out errors of buffered writes, and a failed open also leaves the stream
  // in a failed state. The exit stops the run before the remaining files.
  if (!out.flush()) {
    std::fprintf(stderr, "brontavel-docgen: %s: cannot be written\n", path.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: brontavel-docgen DIR\n");
    return 2;
  }
  const fs::path folder = argv[1];
  for (const ProgramOptions* program : kPrograms) {
    Write(folder / "man" / (std::string(program->name) + ".1"), ManPage(*program));
    Write(folder / "bash" / program->name, BashCompletion(*program));
    // The leading underscore is what compinit expects of completion files in zsh's function path.
    Write(folder / "zsh" / (std::string("_") + program->name), ZshCompletion(*program));
  }
  return 0;
}
