// The places a run reads and writes outside its slots: the program folder, the user's
// temporary folder, the pictures folder, and opening a document with the desktop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

namespace brontavel {

// Paths are UTF-8 with '/' between the names, on every system.

// The folder of the running executable, ending with '/'.
std::string ProgramFolder();

// The private "Brontavel" folder under the user's temporary folder ($TMPDIR, else
// $XDG_RUNTIME_DIR, else /tmp; on Windows %TEMP%, the user's own), created with mode 0700,
// ending with '/'. An own folder that
// others may write to is made private again (0700). Empty when the folder is not a real
// directory owned by this user (a symlink or someone else's folder) or cannot be made private.
std::string TemporaryFolder();

// TemporaryFolder() + name, or empty when there is no safe temporary folder.
std::string TemporaryFilePath(const std::string& name);

// Creates a new file for writing, mode 0600: whatever the path names first is unlinked (an old
// file, or a planted FIFO or symlink), and the new one is made exclusively, never through a
// symlink. Returns a file descriptor, or -1.
int CreateTemporaryFile(const std::string& path);

// The whole of a regular file of at most largest bytes. Empty with the reason in error
// ("<path>: no such file", "... not a regular file", "... is larger than N bytes", ...)
// when it cannot be had.
std::vector<uint8_t> ReadRegularFile(const std::string& path, size_t largest, std::string& error);

// The home folder the password database names for this user (on Windows the profile folder),
// ending with '/'; empty when it names none.
std::string AccountHomeFolder();

// XDG_PICTURES_DIR from the user-dirs file, else $HOME/Pictures (on Windows the Pictures
// known folder); no trailing '/'. Empty when neither is set.
std::string PicturesFolder();

// Starts xdg-open (on Windows the shell's "open") on target with the working directory
// given, without a shell; does not wait for it. False when it could not be started.
bool OpenWithDesktop(const std::string& target, const std::string& workingDirectory);

}  // namespace brontavel
