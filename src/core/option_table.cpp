/*
 * Turns rows of option data into help text, the tables getopt_long parses with, and the messages
 * for options it refuses. HelpText lays out each row with OptionSpelling and Wrap and sends the
 * free text through Paragraphs. LongOptionTable gives an option its code, or else its short
 * letter, as its value, and RefusedOptionMessage searches the rows by that same rule, so the two
 * must change together. Nothing here keeps state between calls.
 */
#include "core/option_table.h"

#include "core/suggest.h"

namespace brontavel {
namespace {

constexpr size_t kHelpColumn = 24;  // where the help of an option starts
constexpr size_t kLineWidth = 80;

// Appends text word by word, starting new lines indented by indent once a line is full.
void Wrap(std::string& out, const std::string& text, size_t column, size_t indent) {
  // column is where the output already stands, and a column beyond indent means the line holds a
  // word. With indent 24 and column 70, a 9-letter word fits (70 + 1 + 9 = 80) and a 10-letter one
  // moves down. A word too long for any line is written whole, since breaking before it at the
  // indent would gain nothing.
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find(' ', at);
    const std::string word = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    // Two spaces in a row give an empty word, which is dropped so that gaps shrink to one space.
    if (word.empty()) continue;
    if (column > indent && column + 1 + word.size() > kLineWidth) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
    } else if (column > indent) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
  }
}

void Paragraphs(std::string& out, const char* text) {
  if (text == nullptr || *text == '\0') return;
  const std::string all = text;
  size_t at = 0;
  while (at < all.size()) {
    const size_t end = all.find("\n\n", at);
    std::string paragraph = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // Wrap splits at spaces alone, so a single line break has to become one before the paragraph
    // can be refilled.
    for (char& c : paragraph) if (c == '\n') c = ' ';
    out += "\n";
    Wrap(out, paragraph, 0, 0);
    out += "\n";
    at = end == std::string::npos ? all.size() : end + 2;
  }
}

}  // namespace

std::string OptionSpelling(const OptionRow& row) {
  std::string text;
  if (row.shortName != 0) text += std::string("-") + row.shortName;
  // A row with both names reads "-x, --name"; with one it has no comma. An optional value is shown
  // attached, as in "--format-doc[=TABLE]", because it is taken only after '='.
  if (row.longName != nullptr) text += (text.empty() ? "--" : ", --") + std::string(row.longName);
  if (row.argument != nullptr)
    text += row.valueOptional ? std::string("[=") + row.argument + "]" : std::string(" ") + row.argument;
  return text;
}

std::string HelpText(const ProgramOptions& program) {
  std::string out;
  for (size_t i = 0; i < program.usage.size(); ++i)
    out += std::string(i == 0 ? "usage: " : "       ") + program.name + " " + program.usage[i] + "\n";
  Paragraphs(out, program.description);
  out += "\n";
  for (const OptionRow& row : program.options) {
    // The deeper indent of a long-only row equals "  " plus the width of "-x, ", so the long names
    // line up.
    const std::string spelling = (row.shortName != 0 ? "  " : "      ") + OptionSpelling(row);
    out += spelling;
    size_t column = spelling.size();
    // At least two spaces must separate spelling and help. A spelling of 22 characters, indent
    // included, still fits before column 24; one of 23 gets its own line. Starting again from
    // column 0 also keeps the unsigned subtraction below from wrapping round.
    if (column + 2 > kHelpColumn) {
      out += "\n";
      column = 0;
    }
    out += std::string(kHelpColumn - column, ' ');
    Wrap(out, row.help, kHelpColumn, kHelpColumn);
    out += "\n";
  }
  Paragraphs(out, program.notes);
  if (program.exitStatus != nullptr) Paragraphs(out, (std::string("Exit status: ") + program.exitStatus).c_str());
  return out;
}

std::vector<option> LongOptionTable(std::span<const OptionRow> options) {
  std::vector<option> table;
  for (const OptionRow& row : options) {
    if (row.longName == nullptr) continue;
    const int value = row.argument == nullptr ? no_argument
                      : row.valueOptional     ? optional_argument
                                              : required_argument;
    // The null flag pointer makes getopt_long return the last member as its result. The entry
    // keeps the row's name pointer, so the names must outlive the table.
    table.push_back({row.longName, value, nullptr,
                     row.code != 0 ? row.code : row.shortName});
  }
  table.push_back({nullptr, 0, nullptr, 0});
  return table;
}

std::string ShortOptionString(std::span<const OptionRow> options, const char* prefix) {
  std::string text = prefix;
  for (const OptionRow& row : options) {
    if (row.shortName == 0) continue;
    text += row.shortName;
    if (row.argument != nullptr) text += ':';
  }
  return text;
}

std::string UnknownOptionMessage(const std::string& written, std::span<const OptionRow> options) {
  std::string message = "unknown option '" + written + "'";
  // A single letter is too little to guess from, so suggestions are for long options.
  if (written.rfind("--", 0) != 0) return message;
  std::vector<std::string> names;
  for (const OptionRow& row : options)
    if (row.longName != nullptr) names.push_back(std::string("--") + row.longName);
  // The views point into names, which must be complete before they are made and stay alive until
  // closest has been copied into the message.
  const std::vector<std::string_view> views(names.begin(), names.end());
  const std::string_view closest = ClosestName(written, views);
  if (!closest.empty()) message += " (did you mean '" + std::string(closest) + "'?)";
  return message;
}

std::string RefusedOptionMessage(const std::string& argument, int optopt,
                                 std::span<const OptionRow> options) {
  // In a group of short letters optopt tells which one was refused, so the message names that
  // letter and not the whole argument.
  if (argument.rfind("--", 0) != 0) return UnknownOptionMessage("-" + std::string(1, char(optopt)), options);
  // For a long option, a nonzero optopt is the value of an option that was recognised but given a
  // value it does not take. Zero means the name itself was not accepted.
  if (optopt != 0) {
    for (const OptionRow& row : options) {
      if (row.longName != nullptr && (row.code != 0 ? row.code : row.shortName) == optopt)
        return std::string("--") + row.longName + " takes no value";
    }
  }
  // The value is cut off first, so "--outptu=x" is reported and compared as "--outptu".
  return UnknownOptionMessage(argument.substr(0, argument.find('=')), options);
}

}  // namespace brontavel
