// Tables and keys of a demo description as text lists them: a dump, the format document.
#pragma once

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace brontavel::test {

using TableKeys = std::map<std::string, std::vector<std::string>>;

// Tables and the keys under each, read from text whose table headings and key lines match
// the two patterns (group 1: the table; group 1: the key). A table heading twice fails the
// test that asked.
TableKeys KeysIn(const std::string& text, const std::regex& heading, const std::regex& keyLine);

// The tables and keys of the blank player's dump, active or commented out; empty when the
// dump fails (which fails the test too).
TableKeys BlankDumpKeys();

}  // namespace brontavel::test
