/*
 * Holds one demo description in memory and lets edits, changes on disk and recovered edits into it
 * by one path: a candidate table is built beside root_, packed, and moved into root_ only when the
 * pack succeeds, so root_ and block_ stay a matching pair. The edits are not logged; they are the
 * difference between base_, the file as last taken, and root_. Saving and the recovery file are
 * both derived from that difference. Nothing here locks, so callers on several threads must take
 * turns.
 */
#include "studio_demo.h"

#include <cctype>
#include <regex>
#include <sstream>

#include "demo_warnings.h"
#include "core/slot_data.h"
#include "core/slot_layout.h"
#include "core/slots.h"
#include "demo_dump.h"
#include "demo_reader.h"
#include "output_files.h"
#include "pack_error.h"
#include "toml_edit.h"

namespace brontavel::studio {
namespace {

using nlohmann::json;
using pack::PackError;

// The largest description read, as the pack allows.
constexpr uint64_t kLargestDescription = uint64_t{16} << 20;

std::string readText(const std::filesystem::path& path) {
  const pack::InputFile file =
      pack::ReadInputFile(path.string(), kLargestDescription, "a demo description");
  return std::string(file.bytes.begin(), file.bytes.end());
}

// Turns a parse failure into a PackError with path and line, so that followDisk and recoveredKeys
// handle an unreadable file and an unparsable one with one catch.
toml::table parseText(const std::string& text, const std::filesystem::path& path) {
  try {
    return toml::parse(text, path.string());
  } catch (const toml::parse_error& error) {
    throw PackError(path.string() + ":" + std::to_string(error.source().begin.line) + ": " +
                    std::string(error.description()));
  }
}

json toJson(const toml::node& node) {
  if (const auto* table = node.as_table()) {
    json object = json::object();
    for (auto&& [key, value] : *table) object[std::string(key.str())] = toJson(value);
    return object;
  }
  if (const auto* array = node.as_array()) {
    json list = json::array();
    for (const toml::node& value : *array) list.push_back(toJson(value));
    return list;
  }
  if (const auto* text = node.as_string()) return text->get();
  if (const auto* number = node.as_integer()) return number->get();
  if (const auto* number = node.as_floating_point()) return number->get();
  if (const auto* flag = node.as_boolean()) return flag->get();
  // JSON has no type for these, so they travel as strings.
  return node.visit([](auto&& value) {  // a date or a time, as TOML writes it
    std::ostringstream written;
    written << value;
    return written.str();
  });
}

// A value from the page as the TOML would hold it.
void insertValue(toml::table& table, const std::string& key, const json& value);

toml::table toTable(const json& object) {
  toml::table table;
  for (auto&& [key, value] : object.items()) insertValue(table, key, value);
  return table;
}

// The page's names for a place in the tree: velqrgi and entry[3].on.
std::pair<std::string, std::string> tableAndKey(const pack::TomlPath& path) {
  // Splits at the first dot only: "velqrgi.entry[3].on" gives "velqrgi" and "entry[3].on". A path
  // without a dot is a whole table, and its key is empty.
  const std::string text = pack::PathText(path);
  const size_t dot = text.find('.');
  if (dot == std::string::npos) return {text, ""};
  return {text.substr(0, dot), text.substr(dot + 1)};
}

json jsonAt(const toml::table& root, const pack::TomlPath& path) {
  const toml::node* node = pack::NodeAt(root, path);
  return node ? toJson(*node) : json();
}

// The file names a value from the page gives: the value of a data field or of payload_file,
// and the file of a { file = ... } table.
std::vector<std::string> namedFiles(const std::string& table, const std::string& key,
                                    const json& value) {
  // set checks what this returns against the demo's folder before packing, so a form of value that
  // names a file has to be recognised here. A string counts only where the field takes a file; in
  // other fields it is plain text.
  if (value.is_object()) {
    const auto file = value.find("file");
    if (file != value.end() && file->is_string()) return {file->get<std::string>()};
    return {};
  }
  if (!value.is_string()) return {};
  const bool payloadFile = key == pack::kPayloadFileKey;
  if (payloadFile || AssetFieldCapacity(table, key) > 0) return {value.get<std::string>()};
  return {};
}

// Calls toTable for objects, which calls back here for each member, so nested tables are checked
// by the same rules. Arrays and nulls end in the default case; the null that removes a key is
// handled in set and does not get here.
void insertValue(toml::table& table, const std::string& key, const json& value) {
  switch (value.type()) {
    case json::value_t::boolean: table.insert_or_assign(key, value.get<bool>()); break;
    case json::value_t::number_integer: table.insert_or_assign(key, value.get<int64_t>()); break;
    case json::value_t::number_unsigned:
      // TOML integers are signed 64-bit. 9223372036854775807 still fits; one more would turn
      // negative in the int64_t conversion below, so it is refused.
      if (value.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
        throw BadRequest(key + ": the number is too large");
      }
      table.insert_or_assign(key, value.get<int64_t>());
      break;
    case json::value_t::number_float: table.insert_or_assign(key, value.get<double>()); break;
    case json::value_t::string: table.insert_or_assign(key, value.get<std::string>()); break;
    case json::value_t::object: table.insert_or_assign(key, toTable(value)); break;
    default: throw BadRequest(key + ": a value is a number, a boolean, a string or a table");
  }
}

// "key" or "array[i].key".
struct KeyPath {
  std::string array;
  size_t record = 0;
  std::string key;
};

// "entry[3].on" gives array "entry", record 3 and key "on"; plain "on" leaves array empty, which
// is how callers tell the two forms apart. The three-digit limit keeps the record at 999 or below,
// so stoul cannot overflow and set adds at most 1000 records for one edit.
KeyPath parseKey(const std::string& text) {
  static const std::regex form(R"(^(?:([a-z0-9_]+)\[([0-9]{1,3})\]\.)?([a-z0-9_]+)$)");
  std::smatch parts;
  if (!std::regex_match(text, parts, form)) {
    throw BadRequest("'" + text + "' is not a key (key, or array[i].key)");
  }
  KeyPath path{parts[1].str(), 0, parts[3].str()};
  if (parts[2].matched) path.record = std::stoul(parts[2].str());
  return path;
}

std::optional<SlotId> slotOfTable(const std::string& name) {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (TableName(static_cast<SlotId>(slot)) == name) return static_cast<SlotId>(slot);
  }
  return std::nullopt;
}

// The pack names the file and line first; the studio shows the message beside its field.
std::string withoutPlace(const std::string& message, const std::filesystem::path& path) {
  // For path /d/demo.toml, "/d/demo.toml:12: bad value" becomes "bad value". A message that does
  // not start with the path, or has no ": " after it, comes back whole.
  const std::string place = path.string() + ":";
  if (message.rfind(place, 0) != 0) return message;
  const size_t end = message.find(": ", place.size());
  return end == std::string::npos ? message : message.substr(end + 2);
}

// A name from the page as a file name in the demo's folder: letters, digits, '.', '-' and '_'
// kept, anything else made '-'. A name that is or reaches outside a plain name is refused.
std::string plainName(const std::string& name) {
  // The leading dot rule covers "." and ".." as well as hidden names; both kinds of slash are
  // refused on every platform.
  if (name.empty() || name.size() > 120 || name[0] == '.' ||
      name.find_first_of("/\\") != std::string::npos) {
    throw BadRequest("'" + name + "' is not a file name inside the demo's folder (no path, "
                     "no leading '.', at most 120 characters)");
  }
  std::string safe = name;
  for (char& c : safe) {
    // The cast matters: isalnum is undefined for a negative char, which bytes above 127 can be.
    // "my photo.png" becomes "my-photo.png".
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') c = '-';
  }
  return safe;
}

// Whether name, relative to folder, stays inside it, symlinks followed.
bool insideFolder(const std::filesystem::path& folder, const std::string& name) {
  const std::filesystem::path given(name);
  if (given.is_absolute()) return false;
  // First by the text of the path alone: with folder /d/demo, "../demo2/a.png" is "../demo2/a.png"
  // relative to it and is refused, while "sub/../a.png" is just "a.png" and passes. Comparing path
  // components, not string prefixes, keeps /d/demo2 from counting as inside /d/demo.
  const std::filesystem::path joined = (folder / given).lexically_normal();
  const std::filesystem::path relative = joined.lexically_relative(folder);
  if (relative.empty() || *relative.begin() == "..") return false;
  std::error_code failed;
  // Then with symlinks resolved, since a link in the folder may lead out of it. The weak form
  // accepts a file that does not exist yet. The folder is resolved too, as it may itself be
  // reached through a link.
  const std::filesystem::path real = std::filesystem::weakly_canonical(joined, failed);
  const std::filesystem::path realFolder = std::filesystem::weakly_canonical(folder, failed);
  if (failed) return false;
  const std::filesystem::path inside = real.lexically_relative(realFolder);
  return !inside.empty() && *inside.begin() != "..";
}

}  // namespace

// Each initializer uses the member before it, so the declaration order in the class matters. The
// path is made absolute once, so a later change of working directory does not move the demo.
StudioDemo::StudioDemo(const std::string& tomlPath)
    : path_(std::filesystem::absolute(tomlPath).lexically_normal()),
      baseText_(readText(path_)),
      base_(parseText(baseText_, path_)),
      root_(base_) {
  block_ = pack(root_);
}

// Packs into a new block and touches no member: when the reader throws, the caller's assignment to
// block_ does not happen and the last good block stays.
std::vector<uint8_t> StudioDemo::pack(const toml::table& root) const {
  std::vector<uint8_t> block(kSlotBlockSize, 0);
  writeSlotTags(block.data());
  pack::DemoInputs inputs;
  pack::ReadDemoTables(root, pack::DemoSource{path_.string(), folder(), &inputs}, block.data());
  return block;
}

json StudioDemo::tables() const { return toJson(root_); }

std::optional<KeyMessage> StudioDemo::set(const std::string& table, const std::string& key,
                                          const nlohmann::json& value) {
  return set(std::vector<KeyEdit>{{table, key, value}});
}

std::optional<KeyMessage> StudioDemo::set(const std::vector<KeyEdit>& edits) {
  if (edits.empty()) throw BadRequest("no key to set");
  // All edits go onto this copy, so a throw or a refusal halfway through the list leaves the demo
  // untouched.
  toml::table candidate = root_;
  for (const KeyEdit& edit : edits) {
    const std::string& table = edit.table;
    const std::string& key = edit.key;
    const json& value = edit.value;
    if (!slotOfTable(table)) throw BadRequest("'" + table + "' is no slot table");
    const KeyPath path = parseKey(key);
    for (const std::string& name : namedFiles(table, key, value)) {
      if (!insideFolder(folder(), name)) {
        // Returned rather than thrown: the key is a proper one and only its value is refused, so
        // the message can be shown beside the field.
        return KeyMessage{table, key, "'" + name + "' is outside the demo's folder: assets are "
                                      "files of " + folder().string()};
      }
    }
    if (!candidate.contains(table)) candidate.insert(table, toml::table{});
    toml::table* place = candidate[table].as_table();
    if (!place) throw BadRequest(table + " is no table in the demo");
    // Missing records are filled in up to the one named: setting entry[3] in an array of two adds
    // empty tables at 2 and 3. Whether the demo may have them is left to the pack below.
    if (!path.array.empty()) {
      if (!place->contains(path.array)) place->insert(path.array, toml::array{});
      toml::array* records = (*place)[path.array].as_array();
      if (!records) throw BadRequest(table + "." + path.array + " is no array of tables");
      while (records->size() <= path.record) records->push_back(toml::table{});
      place = records->get(path.record)->as_table();
      if (!place) throw BadRequest(table + "." + key + " is in no table");
    }
    if (value.is_null()) {
      place->erase(path.key);
    } else {
      insertValue(*place, path.key, value);
    }
  }
  try {
    block_ = pack(candidate);
  } catch (const PackError& error) {
    // With several edits the failure is not traced to one of them: the key is left empty and the
    // table is that of the first edit.
    return KeyMessage{edits.front().table, edits.size() == 1 ? edits.front().key : "",
                      withoutPlace(error.what(), path_)};
  }
  root_ = std::move(candidate);
  return std::nullopt;
}

// Compares the trees, so a value edited and then set back to what the file holds leaves nothing
// unsaved.
bool StudioDemo::unsaved() const { return !pack::SameNode(&root_, &base_); }

bool StudioDemo::changedOnDisk() const {
  try {
    const std::string text = readText(path_);
    const bool failed = unreadable_ || !failedText_.empty();
    // The file is as it was taken, so there is news only if an earlier failure is still on record.
    if (text == baseText_) return failed;  // mended back: the report of it goes
    // A text that already failed is not reported again until it changes. After an unreadable spell
    // any text is news, even the one that failed before.
    return unreadable_ || text != failedText_;
  } catch (const PackError&) {
    return !unreadable_;  // gone or unreadable: followDisk says so, once
  }
}

// Returns nullopt for no news, a change with an error when the file could not be taken, and one
// without an error when it was taken or a former failure is over. On an error base_, root_ and
// block_ stay as they were.
std::optional<DiskChange> StudioDemo::followDisk() {
  std::string text;
  try {
    text = readText(path_);
  } catch (const PackError& error) {
    unreadable_ = true;
    return DiskChange{{}, error.what()};
  }
  const bool failed = unreadable_ || !failedText_.empty();
  unreadable_ = false;
  if (text == baseText_) {
    failedText_.clear();
    return failed ? std::optional<DiskChange>(DiskChange{}) : std::nullopt;
  }
  DiskChange change;
  toml::table disk;
  try {
    disk = parseText(text, path_);
  } catch (const PackError& error) {
    change.error = error.what();
    failedText_ = std::move(text);
    return change;
  }
  // The page's edits go onto the file as it is now; where the file changed a key the page
  // changed too, to another value, the page's value stays and the page is told.
  toml::table merged = disk;
  // A three-way merge. Say base holds 1 and the page 2: a file with 3 is a conflict and 2 stays,
  // while a file with 1 or 2 is none. Keys changed only in the file are not in this list and come
  // in through the copy of disk. A null page node means the page removed the key.
  for (const pack::TomlPath& edited : pack::TomlDifferences(base_, root_)) {
    const toml::node* page = pack::NodeAt(root_, edited);
    const toml::node* onDisk = pack::NodeAt(disk, edited);
    if (!pack::SameNode(onDisk, pack::NodeAt(base_, edited)) && !pack::SameNode(onDisk, page)) {
      const auto [table, key] = tableAndKey(edited);
      change.conflicts.push_back({table, key, jsonAt(root_, edited), jsonAt(disk, edited)});
    }
    pack::SetNodeAt(merged, edited, page);
  }
  try {
    block_ = pack(merged);
  } catch (const PackError& error) {
    change.error = error.what();
    failedText_ = std::move(text);
    return change;
  }
  // From here nothing is refused any more, so all the state moves together. base_ becomes the file
  // without the page's edits, so those still count as unsaved.
  failedText_.clear();
  baseText_ = std::move(text);
  base_ = std::move(disk);
  root_ = std::move(merged);
  return change;
}

std::vector<KeyMessage> StudioDemo::warnings() const {
  std::vector<KeyMessage> found;
  for (const pack::PackWarning& warning : pack::WarningsFor(block_.data())) {
    // A record's warning names "velqrgi.entry[3]" and "on"; the form knows "entry[3].on".
    const size_t dot = warning.table.find('.');
    // Without a dot this is substr(0, npos), the whole name.
    const std::string table = warning.table.substr(0, dot);
    const std::string key =
        dot == std::string::npos ? warning.key : warning.table.substr(dot + 1) + "." + warning.key;
    found.push_back({table, key, pack::WarningLine(warning)});
  }
  return found;
}

StoredAsset StudioDemo::storeAsset(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string safe = plainName(name);
  const std::filesystem::path wanted(safe);
  // Only the last extension is split off, so a second "a.tar.gz" becomes "a.tar-2.gz".
  const std::string stem = wanted.stem().string(), extension = wanted.extension().string();
  // Tries the name itself, then -2, -3 and so on, until one is free or already holds these very
  // bytes. Uploading the same file twice therefore gives the same name and writes nothing the
  // second time.
  for (int copy = 1;; ++copy) {
    const std::string candidate =
        copy == 1 ? safe : stem + "-" + std::to_string(copy) + extension;
    const std::filesystem::path file = folder() / candidate;
    pack::FileIdentity identity;
    if (pack::IdentityOf(file.string(), identity)) {
      std::vector<uint8_t> held;
      try {
        held = readAsset(candidate);
      } catch (const PackError&) {
        continue;  // a folder or a special file of that name: another name
      }
      if (held == bytes) return {candidate, false};
      continue;
    }
    pack::WriteFileAtomically(file.string(), bytes, false);
    return {candidate, true};
  }
}

std::vector<uint8_t> StudioDemo::readAsset(const std::string& name) const {
  // A name that plainName would alter is refused instead of altered, as reading "my-photo.png" for
  // "my photo.png" could return some other file.
  if (plainName(name) != name) throw BadRequest("'" + name + "' is no plain file name");
  return pack::ReadInputFile((folder() / name).string(),
                             static_cast<uint64_t>(kMaxUnpackedLength), "an asset")
      .bytes;
}

void StudioDemo::save() {
  // The edits are applied to baseText_, so writing over a file that differs from it would lose
  // whatever was changed there.
  if (readText(path_) != baseText_) {
    throw PackError(path_.string() + ": changed on disk since it was read; the studio takes "
                    "the change in first, then save again");
  }
  const std::string text = pack::EditedToml(baseText_, root_);
  // The members follow only after the write: if it throws, the edits still count as unsaved and
  // the recovery file is still there.
  pack::WriteFileAtomically(path_.string(), std::vector<uint8_t>(text.begin(), text.end()), false);
  baseText_ = text;
  base_ = root_;
  std::error_code ignored;
  std::filesystem::remove(recoveryPath(), ignored);
}

std::string StudioDemo::writeRecovery() const {
  // Leaves base_ and root_ alone, so the demo is still unsaved afterwards.
  if (!unsaved()) return "";
  std::string text;
  try {
    text = pack::EditedToml(baseText_, root_);
  } catch (const PackError&) {
    std::ostringstream whole;  // not in the author's layout, but nothing is lost
    whole << root_ << "\n";
    text = whole.str();
  }
  pack::WriteFileAtomically(recoveryPath().string(), std::vector<uint8_t>(text.begin(), text.end()), false);
  return recoveryPath().string();
}

std::vector<std::string> StudioDemo::recoveredKeys() const {
  std::error_code missing;
  if (!std::filesystem::is_regular_file(recoveryPath(), missing)) return {};
  std::vector<std::string> keys;
  try {
    const toml::table recovered = parseText(readText(recoveryPath()), recoveryPath());
    // Compared with root_, the demo as it is now, so edits already made again are not listed.
    for (const pack::TomlPath& path : pack::TomlDifferences(root_, recovered)) {
      keys.push_back(pack::PathText(path));
    }
  } catch (const PackError& error) {
    // A recovery file that cannot be read or parsed puts its message in the list, so the result is
    // not empty and the file does not go unnoticed.
    keys.push_back(error.what());
  }
  return keys;
}

std::optional<KeyMessage> StudioDemo::restoreRecovery() {
  // Outside the try: a missing or unparsable recovery file throws PackError, while one that parses
  // but does not pack comes back as a message and stays on disk.
  toml::table recovered = parseText(readText(recoveryPath()), recoveryPath());
  try {
    block_ = pack(recovered);
  } catch (const PackError& error) {
    return KeyMessage{"", "", error.what()};
  }
  // Replaces the whole tree, including edits made in this run. base_ stays, so what was recovered
  // is unsaved until the next save.
  root_ = std::move(recovered);
  discardRecovery();
  return std::nullopt;
}

void StudioDemo::discardRecovery() {
  std::error_code ignored;
  std::filesystem::remove(recoveryPath(), ignored);
}

size_t AssetFieldCapacity(const std::string& table, const std::string& key) {
  const std::optional<SlotId> id = slotOfTable(table);
  if (!id) return 0;
  KeyPath path;
  try {
    path = parseKey(key);
  } catch (const BadRequest&) {
    // Callers may ask about any text, so a malformed key is simply no data field.
    return 0;
  }
  const FoundField found = FindField(*id, path.key);
  if (!found.field || found.field->kind != FieldKind::Data) return 0;
  const bool inArray = found.array != nullptr;
  // The form of the key must match where the field lives: a record's field asked for without an
  // index gives 0, and so does an index on a field outside an array or under another array's name.
  if (inArray != !path.array.empty() || (inArray && path.array != found.array->key)) return 0;
  // A field in a record is bounded by the record's stride, any other by the payload of its slot.
  return FieldWidth(*found.field, inArray ? found.array->stride : payloadCapacity(*id));
}

}  // namespace brontavel::studio
