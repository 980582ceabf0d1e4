// Edits of a demo description that keep the author's file as written: only the values that
// differ are rewritten, in place, in the form they had (a multi-line text stays one, a hex
// number stays hex); comments, order, blank lines and every other value stay byte for byte.
// A new key goes at the end of its table, a new table or record at the end of the file (a
// record after the last one of its array).
#pragma once

#include <string>
#include <variant>
#include <vector>

#include <toml++/toml.h>

namespace brontavel::pack {

// Where a value sits in a TOML tree: keys of tables and indices of arrays of tables.
using TomlPath = std::vector<std::variant<std::string, size_t>>;

// "velqrgi.entry[3].on" for messages and the page.
std::string PathText(const TomlPath& path);

// The value at path, or null.
const toml::node* NodeAt(const toml::table& root, const TomlPath& path);

// Whether two values are the same (type and value; tables and arrays element by element).
bool SameNode(const toml::node* a, const toml::node* b);

// The outermost places where from and to differ: a value changed, added or removed. Tables
// and arrays of tables are compared key by key and record by record.
std::vector<TomlPath> TomlDifferences(const toml::table& from, const toml::table& to);

// text (a TOML document) changed so that it parses to `to`, rewriting only the values that
// differ. Throws PackError naming the key when the text cannot be edited in place.
std::string EditedToml(const std::string& text, const toml::table& to);

// Sets path in root to value (a copy), making the tables and records on the way; null
// removes it.
void SetNodeAt(toml::table& root, const TomlPath& path, const toml::node* value);

}  // namespace brontavel::pack
