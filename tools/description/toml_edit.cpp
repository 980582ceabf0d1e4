#include "toml_edit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>

#include "pack_error.h"

namespace brontavel::pack {
namespace {

// One line of the document that holds a key or a table header, with the byte offsets an edit
// needs: where the line starts, where its key and value are, and where the line ends (after
// its comment and newline).
struct Statement {
  TomlPath path;          // a key's whole path, or the table a header opens
  bool header = false;
  bool inlined = false;   // a key of an inline table or an element of an array: no line of its own
  size_t lineStart = 0, keyStart = 0, valueStart = 0, valueEnd = 0, lineEnd = 0;
};

// An inline table or array: where a new key or element goes.
struct Container {
  TomlPath path;
  bool table = false;
  size_t close = 0;  // its '}' or ']'
  bool multiLine = false;
};

bool startsWith(const std::string& text, size_t at, const char* prefix) {
  return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

std::string pathKey(const TomlPath& path) {
  std::string key;
  for (const auto& step : path) {
    if (const auto* name = std::get_if<std::string>(&step)) {
      key += '.';
      key += *name;
    } else {
      key += '[';
      key += std::to_string(std::get<size_t>(step));
      key += ']';
    }
  }
  return key;
}

// Reads the statements of a document the TOML parser has already accepted, so that it
// needs to know only where things end, not whether they are right.
class Scanner {
 public:
  explicit Scanner(const std::string& text) : text_(text) {}

  std::vector<Container> containers;

  std::vector<Statement> statements() {
    std::vector<Statement> found;
    TomlPath table;
    while (at_ < text_.size()) {
      skipBlank();
      if (at_ >= text_.size()) break;
      if (text_[at_] == '#' || text_[at_] == '\n' || text_[at_] == '\r') {
        endLine();
        continue;
      }
      Statement statement;
      statement.lineStart = lineStartOf(at_);
      statement.keyStart = at_;
      if (text_[at_] == '[') {
        const bool array = startsWith(text_, at_, "[[");
        at_ += array ? 2 : 1;
        std::vector<std::string> keys = dottedKey();
        at_ += array ? 2 : 1;
        table = array ? arrayRecord(keys) : resolved(keys);
        statement.header = true;
        statement.path = table;
        statement.valueStart = statement.valueEnd = at_;
      } else {
        statement.path = table;
        for (std::string& key : dottedKey()) statement.path.emplace_back(std::move(key));
        skipBlank();
        ++at_;  // '='
        skipBlank();
        statement.valueStart = at_;
        const size_t index = found.size();
        found.push_back(statement);
        value(statement.path, found);
        found[index].valueEnd = at_;
        endLine();
        found[index].lineEnd = at_;
        continue;
      }
      endLine();
      statement.lineEnd = at_;
      found.push_back(std::move(statement));
    }
    return found;
  }

 private:
  size_t lineStartOf(size_t at) const {
    while (at > 0 && text_[at - 1] != '\n') --at;
    return at;
  }
  void skipBlank() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
  }
  // Past the rest of the line: blanks, a comment and the newline.
  void endLine() {
    skipBlank();
    if (at_ < text_.size() && text_[at_] == '#') {
      while (at_ < text_.size() && text_[at_] != '\n') ++at_;
    }
    if (at_ < text_.size() && text_[at_] == '\r') ++at_;
    if (at_ < text_.size() && text_[at_] == '\n') ++at_;
  }

  std::vector<std::string> dottedKey() {
    std::vector<std::string> keys;
    for (;;) {
      skipBlank();
      keys.push_back(keyPart());
      skipBlank();
      if (at_ >= text_.size() || text_[at_] != '.') return keys;
      ++at_;
    }
  }
  std::string keyPart() {
    std::string key;
    if (text_[at_] == '"' || text_[at_] == '\'') {
      const char quote = text_[at_++];
      while (at_ < text_.size() && text_[at_] != quote) {
        if (quote == '"' && text_[at_] == '\\' && at_ + 1 < text_.size()) {
          const char escaped = text_[++at_];
          key += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
        } else {
          key += text_[at_];
        }
        ++at_;
      }
      ++at_;
      return key;
    }
    while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) ||
                                  text_[at_] == '_' || text_[at_] == '-')) {
      key += text_[at_++];
    }
    return key;
  }

  // A header's keys as a path: a name that is an array of tables means its last record.
  TomlPath resolved(const std::vector<std::string>& keys) const {
    TomlPath path;
    for (const std::string& key : keys) {
      path.emplace_back(key);
      const auto records = lastRecord_.find(pathKey(path));
      if (records != lastRecord_.end()) path.emplace_back(records->second);
    }
    return path;
  }
  TomlPath arrayRecord(const std::vector<std::string>& keys) {
    TomlPath path = resolved(std::vector<std::string>(keys.begin(), keys.end() - 1));
    path.emplace_back(keys.back());
    const std::string key = pathKey(path);
    const auto records = lastRecord_.find(key);
    const size_t record = records == lastRecord_.end() ? 0 : records->second + 1;
    lastRecord_[key] = record;
    path.emplace_back(record);
    return path;
  }

  void skipString() {
    const char quote = text_[at_];
    const bool multiLine = startsWith(text_, at_, quote == '"' ? "\"\"\"" : "'''");
    at_ += multiLine ? 3 : 1;
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '\\' && quote == '"') {
        at_ += 2;
      } else if (c == quote && (!multiLine || startsWith(text_, at_, quote == '"' ? "\"\"\"" : "'''"))) {
        at_ += multiLine ? 3 : 1;
        // """a"""" ends with up to two quotes of the text before the closing three
        for (int extra = 0; multiLine && extra < 2 && at_ < text_.size() && text_[at_] == quote; ++extra) ++at_;
        return;
      } else {
        ++at_;
      }
    }
  }
  // Blanks, newlines and comments between the elements of an array.
  void skipSpace() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '#') {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++at_;
      } else {
        return;
      }
    }
  }

  // Past the value at path; the keys of an inline table and the elements of an array are
  // statements of their own, so that one of them can change alone.
  void value(const TomlPath& path, std::vector<Statement>& found) {
    const char first = text_[at_];
    if (first == '"' || first == '\'') return skipString();
    if (first == '[' || first == '{') {
      const bool table = first == '{';
      const size_t open = at_++;
      for (size_t element = 0;; ++element) {
        skipSpace();
        if (at_ >= text_.size()) return;
        if (text_[at_] == (table ? '}' : ']')) break;
        Statement entry;
        entry.inlined = true;
        entry.keyStart = entry.lineStart = at_;
        entry.path = path;
        if (table) {
          for (std::string& key : dottedKey()) entry.path.emplace_back(std::move(key));
          skipBlank();
          ++at_;  // '='
          skipBlank();
        } else {
          entry.path.emplace_back(element);
        }
        entry.valueStart = at_;
        const size_t index = found.size();
        found.push_back(entry);
        value(entry.path, found);
        found[index].valueEnd = found[index].lineEnd = at_;
        skipSpace();
        if (at_ < text_.size() && text_[at_] == ',') ++at_;
      }
      containers.push_back({path, table, at_, text_.find('\n', open) < at_});
      ++at_;
      return;
    }
    while (at_ < text_.size() && std::string_view(" \t\r\n#,]}").find(text_[at_]) == std::string_view::npos) ++at_;
  }

  const std::string& text_;
  size_t at_ = 0;
  std::map<std::string, size_t> lastRecord_;
};

bool isPrefix(const TomlPath& prefix, const TomlPath& path) {
  return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

std::string keyText(const std::string& key) {
  const bool bare = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
  if (bare) return key;
  std::string quoted = "\"";
  for (char c : key) quoted += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
  return quoted + "\"";
}

std::string escapedCharacter(char c, bool multiLine) {
  switch (c) {
    case '\\': return "\\\\";
    case '\b': return "\\b";
    case '\t': return multiLine ? "\t" : "\\t";
    case '\n': return multiLine ? "\n" : "\\n";
    case '\f': return "\\f";
    case '\r': return "\\r";
    default: break;
  }
  if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
    char code[8];
    std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned char>(c));
    return code;
  }
  return std::string(1, c);
}

// A text in the form its old value had: a multi-line text stays multi-line (and wrapped with
// line-ending backslashes if it was), a literal stays literal where it can.
std::string stringText(const std::string& value, const std::string& old) {
  const bool wasMultiLine = startsWith(old, 0, "\"\"\"") || startsWith(old, 0, "'''");
  const bool multiLine = wasMultiLine || value.find('\n') != std::string::npos;
  const bool control = std::any_of(value.begin(), value.end(), [](char c) {
    return (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') || c == 0x7f;
  });
  if (!old.empty() && old[0] == '\'' && !control) {
    if (!multiLine && value.find_first_of("'\n\t") == std::string::npos) return "'" + value + "'";
    if (multiLine && startsWith(old, 0, "'''") && value.find("'''") == std::string::npos &&
        (value.empty() || value.back() != '\'')) {
      const bool leadingNewline = startsWith(old, 3, "\n");
      return "'''" + std::string(leadingNewline ? "\n" : "") + value + "'''";
    }
  }
  if (!multiLine) {
    std::string written = "\"";
    for (char c : value) written += c == '"' ? "\\\"" : escapedCharacter(c, false);
    return written + "\"";
  }
  // """\ and a newline: the author wrapped the text; it is wrapped again at about the same
  // width, after a space, so that the backslash takes only the newline. A text that starts
  // with a blank opens with a plain newline, which TOML drops, so the blank stays.
  const bool wrapped = startsWith(old, 0, "\"\"\"\\\n");
  const bool startsBlank = !value.empty() && std::string_view(" \t\n").find(value[0]) != std::string_view::npos;
  const bool leadingNewline = startsWith(old, 0, "\"\"\"\n") || (wrapped && startsBlank);
  std::string written = leadingNewline ? "\"\"\"\n" : wrapped ? "\"\"\"\\\n" : "\"\"\"";
  size_t column = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // A quote is escaped where it would make three in a row or touch the closing quotes.
    if (c == '"') written += i + 1 == value.size() || value[i + 1] == '"' ? "\\\"" : "\"";
    else written += escapedCharacter(c, true);
    column = c == '\n' ? 0 : column + 1;
    if (wrapped && c == ' ' && column >= 88 && i + 1 < value.size() &&
        std::string_view(" \t\n").find(value[i + 1]) == std::string_view::npos) {
      written += "\\\n";
      column = 0;
    }
  }
  return written + "\"\"\"";
}

std::string valueText(const toml::node& node, const std::string& old);

std::string floatText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char digits[64];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  std::string text(digits, written.ptr);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::string valueText(const toml::node& node, const std::string& old) {
  if (const auto* text = node.as_string()) return stringText(text->get(), old);
  if (const auto* number = node.as_integer()) {
    const int64_t value = number->get();
    if (value >= 0 && (startsWith(old, 0, "0x") || startsWith(old, 0, "0X"))) {
      char hex[24];
      std::snprintf(hex, sizeof hex, "0x%llX", static_cast<unsigned long long>(value));
      return hex;
    }
    return std::to_string(value);
  }
  if (const auto* number = node.as_floating_point()) return floatText(number->get());
  if (const auto* flag = node.as_boolean()) return flag->get() ? "true" : "false";
  if (const auto* array = node.as_array()) {
    std::string written = "[";
    for (size_t i = 0; i < array->size(); ++i) {
      written += (i ? ", " : "") + valueText(*array->get(i), "");
    }
    return written + "]";
  }
  if (const auto* table = node.as_table()) {
    if (table->empty()) return "{}";
    std::string written = "{ ";
    bool first = true;
    for (auto&& [key, value] : *table) {
      written += (first ? "" : ", ") + keyText(std::string(key.str())) + " = " + valueText(value, "");
      first = false;
    }
    return written + " }";
  }
  std::ostringstream written;  // a date or a time, as TOML writes it
  node.visit([&](auto&& value) {
    if constexpr (toml::is_date<decltype(value)> || toml::is_time<decltype(value)> ||
                  toml::is_date_time<decltype(value)>) {
      written << value;
    }
  });
  return written.str();
}

std::string headerText(const TomlPath& path) {
  std::string name;
  for (const auto& step : path) {
    if (const auto* key = std::get_if<std::string>(&step)) {
      if (!name.empty()) name += '.';
      name += keyText(*key);
    }
  }
  return name;
}

// The keys and values of a new table as lines.
std::string tableLines(const toml::table& table) {
  std::string lines;
  for (auto&& [key, value] : table) {
    lines += keyText(std::string(key.str())) + " = " + valueText(value, "") + "\n";
  }
  return lines;
}

// The end of what a table header opens: the next header, or the end of the text.
size_t sectionEnd(const std::vector<Statement>& statements, size_t header, size_t textSize) {
  for (size_t i = header + 1; i < statements.size(); ++i) {
    if (statements[i].header) return statements[i].lineStart;
  }
  return textSize;
}

// Text that starts on a line of its own at `at`.
std::string onOwnLine(const std::string& text, size_t at, std::string lines) {
  if (at > 0 && text[at - 1] != '\n') lines = "\n" + lines;
  return lines;
}

size_t skipBlanks(const std::string& text, size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

// Takes out a key of an inline table or an element of an array with the comma that parts it
// from its neighbour.
void eraseInlined(std::string& text, const Statement& statement) {
  size_t after = statement.valueEnd;
  while (after < text.size() && std::isspace(static_cast<unsigned char>(text[after]))) ++after;
  if (after < text.size() && text[after] == ',') {
    text.erase(statement.keyStart, skipBlanks(text, after + 1) - statement.keyStart);
    return;
  }
  size_t before = statement.keyStart;
  while (before > 0 && std::isspace(static_cast<unsigned char>(text[before - 1]))) --before;
  if (before > 0 && text[before - 1] == ',') --before;
  text.erase(before, statement.valueEnd - before);
}

// A new key of an inline table or element of an array, after its last one.
void insertInlined(std::string& text, const Container& container, const Statement* last,
                   const std::string& entry) {
  if (!last) {
    text.insert(container.close, container.table ? " " + entry + " " : entry);
    return;
  }
  if (container.multiLine && !container.table) {
    // An array written one element a line: the new one on a line of its own, indented alike.
    size_t at = last->valueEnd;
    if (text[skipBlanks(text, at)] != ',') text.insert(at++, ",");
    at = skipBlanks(text, at);
    if (text[at] == ',') at = skipBlanks(text, at + 1);
    if (text[at] == '#') at = text.find('\n', at);
    if (at == std::string::npos) at = text.size();
    size_t lineStart = last->keyStart;
    while (lineStart > 0 && text[lineStart - 1] != '\n') --lineStart;
    const std::string indent = text.substr(lineStart, skipBlanks(text, lineStart) - lineStart);
    text.insert(at, "\n" + indent + entry + ",");
    return;
  }
  text.insert(last->valueEnd, ", " + entry);
}

// One difference written into text; false when it has no place there.
bool applyDifference(std::string& text, const TomlPath& path, const toml::table& to) {
  Scanner scanner(text);
  const std::vector<Statement> statements = scanner.statements();
  const toml::node* value = NodeAt(to, path);
  const TomlPath parent(path.begin(), path.end() - 1);
  // The value itself: written anew, or taken out.
  for (const Statement& statement : statements) {
    if (statement.header || statement.path != path) continue;
    if (!value) {
      if (statement.inlined) eraseInlined(text, statement);
      else text.erase(statement.lineStart, statement.lineEnd - statement.lineStart);
    } else {
      const std::string old = text.substr(statement.valueStart, statement.valueEnd - statement.valueStart);
      text.replace(statement.valueStart, statement.valueEnd - statement.valueStart, valueText(*value, old));
    }
    return true;
  }
  // A new key of an inline table, or element of an array, that is written.
  for (const Container& container : scanner.containers) {
    if (!value || container.path != parent) continue;
    if (container.table != std::holds_alternative<std::string>(path.back())) return false;
    const Statement* last = nullptr;
    for (const Statement& statement : statements) {
      if (statement.inlined && statement.path.size() == path.size() && isPrefix(parent, statement.path)) last = &statement;
    }
    const std::string entry =
        container.table ? keyText(std::get<std::string>(path.back())) + " = " + valueText(*value, "")
                        : valueText(*value, "");
    insertInlined(text, container, last, entry);
    return true;
  }
  // Inside a value written inline, where no key of it fits: that whole value anew.
  const Statement* holder = nullptr;
  for (const Statement& statement : statements) {
    if (!statement.header && isPrefix(statement.path, path) &&
        (!holder || statement.path.size() > holder->path.size())) {
      holder = &statement;
    }
  }
  if (holder) {
    const toml::node* now = NodeAt(to, holder->path);
    if (!now) return false;
    const std::string old = text.substr(holder->valueStart, holder->valueEnd - holder->valueStart);
    text.replace(holder->valueStart, holder->valueEnd - holder->valueStart, valueText(*now, old));
    return true;
  }
  // A table or record with a header of its own that is gone: its header and keys go.
  if (!value) {
    for (size_t i = 0; i < statements.size(); ++i) {
      if (!statements[i].header || !isPrefix(path, statements[i].path)) continue;
      const size_t start = statements[i].lineStart;
      size_t end = sectionEnd(statements, i, text.size());
      while (i + 1 < statements.size() && statements[i + 1].header && isPrefix(path, statements[i + 1].path)) {
        end = sectionEnd(statements, ++i, text.size());
      }
      text.erase(start, end - start);
      return true;
    }
    return false;
  }
  // A new record of an array of tables: after the last record of that array, else at the end.
  if (std::holds_alternative<size_t>(path.back())) {
    if (!value->is_table()) return false;
    size_t at = text.size();
    for (size_t i = 0; i < statements.size(); ++i) {
      if (statements[i].header && isPrefix(parent, statements[i].path)) at = sectionEnd(statements, i, text.size());
    }
    text.insert(at, onOwnLine(text, at, "[[" + headerText(parent) + "]]\n" + tableLines(*value->as_table())));
    return true;
  }
  const auto owner = std::find_if(statements.begin(), statements.end(),
                                  [&](const Statement& s) { return s.header && s.path == parent; });
  // A new table of the root, or below one: a header of its own at the end.
  const bool ownHeader = value->is_table() && (parent.empty() || owner == statements.end());
  if (ownHeader && std::all_of(parent.begin(), parent.end(), [](const auto& step) {
        return std::holds_alternative<std::string>(step);
      })) {
    std::string lines = "[" + headerText(path) + "]\n" + tableLines(*value->as_table());
    if (!text.empty()) lines = "\n" + lines;
    text.insert(text.size(), onOwnLine(text, text.size(), lines));
    return true;
  }
  // A new key: after the last key of its table (or its header), as that key is indented.
  if (parent.empty() || owner != statements.end()) {
    const Statement* last = parent.empty() || owner == statements.end() ? nullptr : &*owner;
    for (auto s = parent.empty() ? statements.begin() : owner + 1; s != statements.end() && !s->header; ++s) {
      if (!s->inlined) last = &*s;
    }
    size_t at = last ? last->lineEnd : 0;
    const std::string indent = last && !last->header ? text.substr(last->lineStart, last->keyStart - last->lineStart) : "";
    std::string line = indent + keyText(std::get<std::string>(path.back())) + " = " + valueText(*value, "") + "\n";
    text.insert(at, onOwnLine(text, at, line));
    return true;
  }
  return false;
}

void differences(const toml::node* from, const toml::node* to, TomlPath& path,
                 std::vector<TomlPath>& found) {
  if (SameNode(from, to)) return;
  if (from && to && from->is_table() && to->is_table()) {
    const toml::table& a = *from->as_table();
    const toml::table& b = *to->as_table();
    for (auto&& [key, value] : a) {
      path.emplace_back(std::string(key.str()));
      differences(&value, b.get(key.str()), path, found);
      path.pop_back();
    }
    for (auto&& [key, value] : b) {
      if (a.contains(key.str())) continue;
      path.emplace_back(std::string(key.str()));
      differences(nullptr, &value, path, found);
      path.pop_back();
    }
    return;
  }
  if (from && to && from->is_array_of_tables() && to->is_array_of_tables()) {
    const toml::array& a = *from->as_array();
    const toml::array& b = *to->as_array();
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
      path.emplace_back(i);
      differences(a.get(i), b.get(i), path, found);
      path.pop_back();
    }
    return;
  }
  found.push_back(path);
}

}  // namespace

std::string PathText(const TomlPath& path) {
  const std::string key = pathKey(path);
  return key.empty() ? key : key.substr(1);
}

const toml::node* NodeAt(const toml::table& root, const TomlPath& path) {
  const toml::node* node = &root;
  for (const auto& step : path) {
    if (const auto* key = std::get_if<std::string>(&step)) {
      const toml::table* table = node->as_table();
      node = table ? table->get(*key) : nullptr;
    } else {
      const toml::array* array = node->as_array();
      node = array ? array->get(std::get<size_t>(step)) : nullptr;
    }
    if (!node) return nullptr;
  }
  return node;
}

bool SameNode(const toml::node* a, const toml::node* b) {
  if (!a || !b) return a == b;
  if (a->type() != b->type()) return false;
  if (const auto* table = a->as_table()) return *table == *b->as_table();
  if (const auto* array = a->as_array()) return *array == *b->as_array();
  return a->visit([&](auto&& value) {
    using Value = std::remove_cvref_t<decltype(value)>;
    if constexpr (toml::is_value<Value>) {
      return value == *b->as<typename Value::value_type>();
    } else {
      return false;
    }
  });
}

std::vector<TomlPath> TomlDifferences(const toml::table& from, const toml::table& to) {
  std::vector<TomlPath> found;
  TomlPath path;
  differences(&from, &to, path, found);
  return found;
}

std::string EditedToml(const std::string& text, const toml::table& to) {
  toml::table from = toml::parse(text);
  std::string edited = text;
  std::vector<TomlPath> changes = TomlDifferences(from, to);
  // Records that go are taken from the last, so that the indices of the others still hold.
  std::stable_sort(changes.begin(), changes.end(), [&](const TomlPath& a, const TomlPath& b) {
    const bool aGone = !NodeAt(to, a), bGone = !NodeAt(to, b);
    return aGone != bGone ? bGone : aGone && a > b;
  });
  for (const TomlPath& change : changes) {
    if (!applyDifference(edited, change, to)) {
      throw PackError(PathText(change) + ": this change has no place in the file as it is written");
    }
  }
  toml::table result;
  try {
    result = toml::parse(edited);
  } catch (const toml::parse_error& error) {
    throw PackError(std::string("the edited file would not parse: ") + std::string(error.description()));
  }
  const std::vector<TomlPath> left = TomlDifferences(result, to);
  if (!left.empty()) {
    throw PackError(PathText(left.front()) + ": this change has no place in the file as it is written");
  }
  return edited;
}

void SetNodeAt(toml::table& root, const TomlPath& path, const toml::node* value) {
  toml::node* node = &root;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    const bool nextIsRecord = std::holds_alternative<size_t>(path[i + 1]);
    if (const auto* key = std::get_if<std::string>(&path[i])) {
      toml::table& table = *node->as_table();
      if (!table.contains(*key)) {
        if (nextIsRecord) table.insert(*key, toml::array{});
        else table.insert(*key, toml::table{});
      }
      node = table.get(*key);
    } else {
      toml::array& array = *node->as_array();
      while (array.size() <= std::get<size_t>(path[i])) array.push_back(toml::table{});
      node = array.get(std::get<size_t>(path[i]));
    }
    if (nextIsRecord ? !node->is_array() : !node->is_table()) {
      throw PackError(PathText(TomlPath(path.begin(), path.begin() + i + 1)) +
                      (nextIsRecord ? " is no array of tables" : " is no table"));
    }
  }
  if (path.empty()) return;
  if (const auto* key = std::get_if<std::string>(&path.back())) {
    toml::table& table = *node->as_table();
    if (!value) table.erase(*key);
    else value->visit([&](auto&& copied) { table.insert_or_assign(*key, copied); });
  } else {
    toml::array& array = *node->as_array();
    const size_t record = std::get<size_t>(path.back());
    if (!value) {
      if (record < array.size()) array.erase(array.begin() + static_cast<ptrdiff_t>(record));
      return;
    }
    while (array.size() <= record) array.push_back(toml::table{});
    value->visit([&](auto&& copied) {
      array.replace(array.begin() + static_cast<ptrdiff_t>(record), copied);
    });
  }
}

}  // namespace brontavel::pack
