// The places a run reads and writes outside its slots: the program folder, the user's
// temporary folder, the pictures folder, and opening a document with the desktop.
#pragma once

#include <string>

namespace brontavel {

// The folder of the running executable, ending with '/'.
std::string ProgramFolder();

// The private "Brontavel" folder under the user's temporary folder ($TMPDIR, else
// $XDG_RUNTIME_DIR, else /tmp), created with mode 0700, ending with '/'. Empty when the
// folder is not a real directory owned by this user (a symlink or someone else's folder).
std::string TemporaryFolder();

// TemporaryFolder() + name, or empty when there is no safe temporary folder.
std::string TemporaryFilePath(const std::string& name);

// Creates or truncates a file for writing without following a symlink, mode 0600.
// Returns a file descriptor, or -1.
int CreateTemporaryFile(const std::string& path);

// XDG_PICTURES_DIR from the user-dirs file, else $HOME/Pictures; no trailing '/'. Empty
// when neither is set.
std::string PicturesFolder();

// Starts xdg-open on target with the working directory given, without a shell; does not
// wait for it. False when it could not be started.
bool OpenWithDesktop(const std::string& target, const std::string& workingDirectory);

}  // namespace brontavel
