// The demo the studio edits: the description as its TOML holds it, kept in memory, and the
// slot block of its last good pack. Every change is packed by the pack's own reader before
// it is taken, so a bad value leaves the last good demo in place and comes back with the
// pack's message. The author's file is the base: a save rewrites only the values edited
// since, in place; a change made to the file meanwhile is taken in beside the edits.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <toml++/toml.h>

namespace brontavel::studio {

// What the studio says about one key: a refused value or a warning of the pack.
struct KeyMessage {
  std::string table, key, message;
};

// A request that names no key of the demo in the form the studio takes ("entry[3].on").
struct BadRequest : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One key set by the page; a null value removes the key.
struct KeyEdit {
  std::string table, key;
  nlohmann::json value;
};

// A key both the page and the file on disk changed, to different values.
struct KeyConflict {
  std::string table, key;
  nlohmann::json page, disk;  // null: not there
};

// What a look at the file on disk found when it had changed.
struct DiskChange {
  std::vector<KeyConflict> conflicts;  // kept as the page has them
  std::string error;  // the file does not parse or pack: nothing was taken
};

struct StoredAsset {
  std::string name;
  bool created;  // false: a file of these bytes was there already
};

class StudioDemo {
 public:
  // Reads and packs the description; throws PackError when it does not pack.
  explicit StudioDemo(const std::string& tomlPath);

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path folder() const { return path_.parent_path(); }
  // The tables and keys as the TOML gives them; asset values are paths in the demo's folder.
  nlohmann::json tables() const;
  // The slot block of the last good pack (kSlotBlockSize bytes).
  const std::vector<uint8_t>& block() const { return block_; }

  // Sets table.key ("key", or "array[i].key" for record i) to value; null removes the key.
  // Returns the pack's message when the demo with that value does not pack (the demo stays
  // as it was). Throws BadRequest when the request names no key in that form.
  std::optional<KeyMessage> set(const std::string& table, const std::string& key,
                                const nlohmann::json& value);
  // Several keys at once, packed once: all are taken or none.
  std::optional<KeyMessage> set(const std::vector<KeyEdit>& edits);

  // Whether the demo in memory differs from the file it was read from (or last saved to).
  bool unsaved() const;
  // Whether the file on disk is no longer what was read or saved.
  bool changedOnDisk() const;
  // Reads the file again when it changed on disk since it was read or saved, and takes its
  // changes in beside the page's edits. nullopt when it had not changed.
  std::optional<DiskChange> followDisk();

  // What the pack warns of in the current demo, each with the key it concerns.
  std::vector<KeyMessage> warnings() const;

  // Stores an asset in the demo's folder under a safe form of name (letters, digits, '.',
  // '-' and '_'), never replacing a file that holds other bytes: "-2", "-3", ... are added
  // instead. Throws BadRequest for a name that reaches outside the folder ("..", a path, a
  // hidden name).
  StoredAsset storeAsset(const std::string& name, const std::vector<uint8_t>& bytes);
  // A file of the demo's folder by its plain name; throws BadRequest or PackError.
  std::vector<uint8_t> readAsset(const std::string& name) const;

  // Writes the edited values into the author's file, in place (toml_edit.h); throws PackError
  // when the file changed on disk since it was read (followDisk takes that in first). Packs
  // nothing, so it needs no engine. Removes a recovery file: it is older than this.
  void save();

  // The edits not saved, written beside the description (DEMO.toml.unsaved); the path, or
  // empty when there is nothing unsaved.
  std::string writeRecovery() const;
  std::filesystem::path recoveryPath() const { return path_.string() + ".unsaved"; }
  // The keys a recovery file left by an earlier run would change; empty when there is none.
  std::vector<std::string> recoveredKeys() const;
  // Takes the recovery file's edits as one change, or removes the file.
  std::optional<KeyMessage> restoreRecovery();
  void discardRecovery();

 private:
  std::vector<uint8_t> pack(const toml::table& root) const;

  std::filesystem::path path_;
  std::string baseText_;  // the file as read or last saved
  // The file as last found on disk when it was not taken: its text when it did not parse or
  // pack, or unreadable; a file found so again is not looked into again.
  std::string failedText_;
  bool unreadable_ = false;
  toml::table base_;      // and as parsed
  toml::table root_;      // the demo with the page's edits
  std::vector<uint8_t> block_;
};

// The largest asset a data field takes: its width in its slot or record; 0 when table.key
// ("key" or "array[i].key") is no data field.
size_t AssetFieldCapacity(const std::string& table, const std::string& key);

}  // namespace brontavel::studio
