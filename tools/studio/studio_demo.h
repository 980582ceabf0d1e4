// The demo the studio edits: the description as its TOML holds it, kept in memory, and the
// slot block of its last good pack. Every change is packed by the pack's own reader before
// it is taken, so a bad value leaves the last good demo in place and comes back with the
// pack's message.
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

  // What the pack warns of in the current demo, each with the key it concerns.
  std::vector<KeyMessage> warnings() const;

  // Stores an asset in the demo's folder under a safe form of name (letters, digits, '.',
  // '-' and '_'), never replacing a file that holds other bytes: "-2", "-3", ... are added
  // instead. Throws BadRequest for a name that reaches outside the folder ("..", a path, a
  // hidden name).
  StoredAsset storeAsset(const std::string& name, const std::vector<uint8_t>& bytes);
  // A file of the demo's folder by its plain name; throws BadRequest or PackError.
  std::vector<uint8_t> readAsset(const std::string& name) const;

  // Writes demo.toml in the dump's form (every key with its comment) and the assets beside
  // it, then reads it back, so that the demo in memory is what the folder holds.
  void save();

 private:
  std::vector<uint8_t> pack(const toml::table& root) const;

  std::filesystem::path path_;
  toml::table root_;
  std::vector<uint8_t> block_;
};

// The largest asset a data field takes: its width in its slot or record; 0 when table.key
// ("key" or "array[i].key") is no data field.
size_t AssetFieldCapacity(const std::string& table, const std::string& key);

}  // namespace brontavel::studio
