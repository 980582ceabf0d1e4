// The studio's HTTP side: the page and the API it uses, on 127.0.0.1 only. Every request must
// carry the token (query "token" or header X-Studio-Token) and name the studio itself as its
// Host (127.0.0.1:PORT or localhost:PORT), so that no other page in the browser can drive
// it, not even through a name that resolves to 127.0.0.1. Names from the page become files
// only inside the demo's folder, and no request runs a command.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <mutex>
#include <string>

#include "preview.h"
#include "studio_demo.h"

namespace httplib {
class Server;
struct Response;
}

namespace brontavel::studio {

struct StudioOptions {
  std::string demo;    // the description
  std::string player;  // the template player; empty: the pack's default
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

 private:
  void route();
  void change(httplib::Response& response, const std::string& tab,
              const std::function<std::optional<KeyMessage>()>& edit);

  std::string player_;
  std::mutex demoMutex_;
  StudioDemo demo_;
  TabPreviews previews_;
  std::unique_ptr<httplib::Server> server_;
  std::string token_;
  int port_ = 0;
};

// A random token of 32 hexadecimal digits from the kernel's random source.
std::string RandomToken();

}  // namespace brontavel::studio
