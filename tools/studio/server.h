// The studio's HTTP side: the page and the API it uses, on 127.0.0.1 only. Every request must
// carry the token (query "token" or header X-Studio-Token) and name the studio itself as its
// Host (127.0.0.1:PORT or localhost:PORT), so that no other page in the browser can drive
// it, not even through a name that resolves to 127.0.0.1. Names from the page become files
// only inside the demo's folder, and no request runs a command.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "preview.h"
#include "studio_demo.h"

namespace httplib {
class Server;
struct Response;
}

namespace brontavel::studio {

struct StudioOptions {
  std::string demo;    // the description
  std::vector<std::string> players;  // templates named, one per target at most; others: the pack's default
  int port = 0;        // 0: a free one
};

class Studio {
 public:
  // Reads the demo (throws PackError when it does not pack) and binds the port (throws
  // std::runtime_error when it cannot).
  explicit Studio(const StudioOptions& options);
  ~Studio();

  int port() const { return port_; }
  const std::string& token() const { return token_; }
  std::string address() const;  // http://127.0.0.1:PORT/?token=...

  void serve();  // answers requests until stop()
  void stop();
  // After stop(): the unsaved edits written beside the demo; their path, or empty.
  std::string writeRecovery();

 private:
  void route();
  void change(httplib::Response& response, const std::string& tab,
              const std::function<std::optional<KeyMessage>()>& edit);
  // The page's view of the demo's state: its version, unsaved edits, what the file on disk
  // brought. With demoMutex_ held.
  nlohmann::json stateLocked();
  void changedLocked();  // a new version of the demo, for every page's event stream
  void followDisk();     // the watch thread: the file read again when it changed
  void takeDiskLocked();  // the file's change taken in, with demoMutex_ held

  // The file name a downloaded player gets before its target's suffix: the demo's folder's.
  std::string downloadName() const;

  std::vector<std::string> players_;
  std::mutex demoMutex_;
  StudioDemo demo_;
  uint64_t version_ = 1;
  std::vector<KeyConflict> conflicts_;
  std::string diskError_;
  std::condition_variable versionChanged_;
  bool stopping_ = false;
  TabPreviews previews_;
  std::unique_ptr<httplib::Server> server_;
  std::string token_;
  int port_ = 0;
  std::thread diskWatch_;
};

// A random token of 32 hexadecimal digits from the kernel's random source.
std::string RandomToken();

}  // namespace brontavel::studio
