// What a test changes around it and puts back when it ends: a folder of its own and the
// environment variables it sets.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brontavel::test {

// A fresh private folder brontavel-<name>-XXXXXX in the temporary folder, removed with all
// it holds when the object goes. Throws when none can be made.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& name);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of name inside the folder.
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Remembers an environment variable and restores it (or unsets it again) when the object
// goes; the second form also sets it.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(const char* name);
  ScopedEnvironment(const char* name, const std::string& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// The whole file; throws when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);

}  // namespace brontavel::test
