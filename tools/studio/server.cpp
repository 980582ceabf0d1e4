#include "server.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include <httplib.h>

#include "asset_info.h"
#include "core/slot_fields.h"
#include "core/slots.h"
#include "pack_demo.h"
#include "pack_error.h"
#include "platform/picture.h"
#include "platform/random_source.h"
#include "play_headless.h"
#include "player_targets.h"
#include "schema.h"
#include "video_export.h"
#include "web_files.h"

namespace brontavel::studio {
namespace {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

constexpr const char* kTokenHeader = "X-Studio-Token";
constexpr double kLongestRender = 3600;  // seconds of a frame or video asked for
constexpr int kLongestFrame = 300;       // seconds into the demo of a single frame asked for
constexpr size_t kIdlePacketBytes = 24;  // a stream packet's header, all zero
constexpr int kDeepestJson = 32;         // the page's bodies nest 3 levels at most
constexpr auto kDiskLook = std::chrono::milliseconds(400);  // how often demo.toml is looked at

// A thread for each connection, up to kMostConnections at once, so that clients slow to send
// their request hold only their own thread and everyone else is still answered. At shutdown
// the queue waits a moment for the threads, not for a client that never finishes.
class ConnectionThreads : public httplib::TaskQueue {
 public:
  static constexpr int kMostConnections = 256;
  static constexpr auto kShutdownWait = std::chrono::milliseconds(1200);

  // Blocks the caller while kMostConnections jobs run: the 257th waits here until one ends. The
  // count goes up under the lock, before the thread starts, so two callers cannot both take the
  // last place.
  void enqueue(std::function<void()> work) override {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return state_->running < kMostConnections; });
    ++state_->running;
    // The thread is detached and may outlive the queue, so it holds its own reference to the
    // state. Had it captured this instead, a job ending after the shutdown wait would lock a
    // destroyed mutex.
    std::thread([state = state_, work = std::move(work)] {
      work();
      std::lock_guard done(state->mutex);
      --state->running;
      state->changed.notify_all();
    }).detach();
  }
  // Returns as soon as no job runs, or after 1.2 seconds with some still running; those are not
  // stopped and end in their own time.
  void shutdown() override {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait_for(lock, kShutdownWait, [&] { return state_->running == 0; });
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Bytes that are not valid UTF-8, which a path or an error text can bring in, are replaced by
// U+FFFD. With the library's default handler dump() would throw on them and the answer would be
// lost.
void sendJson(Response& response, const json& body, int status = 200) {
  response.status = status;
  response.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace),
                       "application/json");
}

void sendError(Response& response, int status, const std::string& message) {
  sendJson(response, {{"error", message}}, status);
}

// Equal without telling by its time how much of the token a guess got right.
bool sameToken(const std::string& given, const std::string& token) {
  if (given.size() != token.size()) return false;
  unsigned char difference = 0;
  // The xor is zero only for equal bytes and the or keeps a bit once it is set, so the loop runs
  // to the end whether the first or the last byte differs.
  for (size_t i = 0; i < token.size(); ++i) difference |= given[i] ^ token[i];
  return difference == 0;
}

// The ending is compared as written, so "a.PNG" gets the general type at the end. Answers carry
// nosniff, with which a browser refuses scripts and styles of a wrong type, so .js and .css must
// keep theirs.
const char* mimeType(const std::string& name) {
  const std::string extension = std::filesystem::path(name).extension().string();
  if (extension == ".html") return "text/html; charset=utf-8";
  if (extension == ".js") return "text/javascript; charset=utf-8";
  if (extension == ".css") return "text/css; charset=utf-8";
  if (extension == ".png") return "image/png";
  if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
  if (extension == ".gif") return "image/gif";
  if (extension == ".bmp") return "image/bmp";
  if (extension == ".mp4") return "video/mp4";
  if (extension == ".webm") return "video/webm";
  return "application/octet-stream";
}

// Gives a pointer into the static table, which the caller does not own, or null when no entry has
// exactly this name.
const WebFile* webFile(const std::string& name) {
  for (size_t i = 0; i < kWebFileCount; ++i) {
    if (name == kWebFiles[i].name) return &kWebFiles[i];
  }
  return nullptr;
}

// The search goes on behind the text just put in, so a replacement that contains from is not
// replaced again: "a" with "a" to "aa" gives "aa" and the loop ends.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The largest body any request may bring: the largest data field.
size_t largestField() {
  size_t largest = 0;
  for (const SlotLayout& layout : kSlotLayouts) {
    for (const SlotField& field : layout.fields) {
      // A table's own fields are measured against the table's payload capacity and the fields of
      // an array against one element's stride, the same two spaces the schema uses.
      largest = std::max<size_t>(largest, FieldWidth(field, payloadCapacity(layout.id)));
    }
    for (const SlotArray& array : layout.arrays) {
      for (const SlotField& field : array.fields) {
        largest = std::max<size_t>(largest, FieldWidth(field, array.stride));
      }
    }
  }
  return largest;
}

// A seconds value of a query, or -1 when it is not a number in 0..kLongestRender.
double secondsParam(const Request& request, const char* name, double missing) {
  // An absent parameter gives missing as it is, without the range check below.
  if (!request.has_param(name)) return missing;
  const std::string text = request.get_param_value(name);
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so that must be the end of the text: "2.5"
  // gives 2.5, "2.5s" gives -1. The range is a negated test because strtod also reads "nan", which
  // fails both comparisons and is refused that way.
  if (text.empty() || *end != '\0' || !(seconds >= 0 && seconds <= kLongestRender)) return -1;
  return seconds;
}

// How long the schedule runs before it starts over; 0 when it never does.
double scheduleSeconds(std::vector<uint8_t> block) {
  Slots slots(block.data());
  // Both factors are widened to 64 bits before they are multiplied, since the product of two int32
  // values may not fit in 32. 40 steps of 4 units give 160 * 0.025 = 4 seconds.
  const int64_t steps = slots.int32(RGIFields::scheduleLength);
  const int64_t units = slots.int32(RGIFields::stepUnits);
  return steps > 0 && units > 0 ? static_cast<double>(steps * units) * 0.025 : 0;
}

std::string attachment(const std::string& name) {
  return "attachment; filename=\"" + name + "\"";
}

// Whether a JSON text nests arrays and objects deeper than kDeepestJson, found before it is
// parsed, so that no deep value reaches code that walks it by recursion.
bool nestsTooDeep(const std::string& text) {
  // Only brackets outside strings count, and whether they pair up is left to the parser. 32 arrays
  // inside each other pass; the 33rd opening bracket gives true at once.
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // A backslash takes the next character with it, so an escaped quote does not end the string
      // and brackets after it are still read as text.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kDeepestJson) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// A request's JSON body; BadRequest when it is none or nests too deep.
json bodyOf(const Request& request) {
  if (nestsTooDeep(request.body)) {
    throw BadRequest("the body nests deeper than " + std::to_string(kDeepestJson) + " levels");
  }
  // The last argument turns the parser's exceptions off; a bad text gives a discarded value, which
  // becomes a BadRequest and so a 400 instead of a 500.
  json body = json::parse(request.body, nullptr, false);
  if (body.is_discarded()) throw BadRequest("the body is no JSON");
  return body;
}

// A file name in folder that names no file there: NAME, NAME-2, NAME-3, ...
std::string unusedName(const std::filesystem::path& folder, const std::string& stem,
                       const std::string& extension) {
  // The first try has no number: with rain.mp4 and rain-2.mp4 in the folder the result is
  // rain-3.mp4. The name is only found here, not reserved.
  for (int copy = 1;; ++copy) {
    std::string name = stem;
    if (copy > 1) name += '-' + std::to_string(copy);
    name += extension;
    std::error_code failed;
    // symlink_status looks at a link itself and not at its target, so a link that leads nowhere
    // still counts as a name in use.
    if (!std::filesystem::exists(std::filesystem::symlink_status(folder / name, failed))) return name;
  }
}

json conflictJson(const KeyConflict& conflict) {
  return {{"table", conflict.table}, {"key", conflict.key}, {"page", conflict.page},
          {"disk", conflict.disk}};
}

}  // namespace

// 16 random bytes written as 32 hex digits, the high half of each byte first: 0xa7 becomes "a7".
// When the system gives no random bytes it throws, so the studio does not start with a token that
// could be foreseen.
std::string RandomToken() {
  unsigned char bytes[16];
  std::string error;
  if (!FillRandomBytes(bytes, sizeof bytes, error)) throw std::runtime_error("no random token: " + error);
  static const char digits[] = "0123456789abcdef";
  std::string token;
  for (unsigned char byte : bytes) {
    token.push_back(digits[byte >> 4]);
    token.push_back(digits[byte & 15]);
  }
  return token;
}

Studio::Studio(const StudioOptions& options)
    : players_(options.players),
      demo_(options.demo),
      previews_(demo_.block(), 1),
      server_(std::make_unique<httplib::Server>()),
      token_(RandomToken()) {
  // The server takes ownership of the queue and deletes it when listening ends, which is why a
  // plain new is handed over.
  server_->new_task_queue = [] { return new ConnectionThreads; };
  // The library answers a longer body with 413 before a handler sees it; the asset route then
  // holds each upload to its own field's limit.
  server_->set_payload_max_length(largestField());
  server_->set_read_timeout(5);
  server_->set_write_timeout(5);
  server_->set_keep_alive_timeout(1);  // an idle connection ends before the shutdown waits out
  // Bound here and not in serve(), because route() builds the accepted Host names from the port
  // and address() prints it. Port 0 lets the system choose a free one.
  port_ = options.port == 0 ? server_->bind_to_any_port("127.0.0.1")
                            : (server_->bind_to_port("127.0.0.1", options.port) ? options.port
                                                                                 : -1);
  if (port_ <= 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(options.port) +
                             " (in use, or not allowed)");
  }
  route();
  // Started last, when nothing after it can throw: a std::thread destroyed without a join ends the
  // program, and ~Studio() does not run for an object whose constructor failed.
  diskWatch_ = std::thread([this] { followDisk(); });
}

// The last part of the demo's folder: /demos/rain gives "rain". A path without a last part, such
// as the root, gives "demo".
std::string Studio::downloadName() const {
  const std::string name = demo_.folder().filename().string();
  return name.empty() ? "demo" : name;
}

Studio::~Studio() {
  // Must come before the join, since the watch thread leaves its loop only once stopping_ is set.
  stop();
  if (diskWatch_.joinable()) diskWatch_.join();
}

// A change packs on the engine thread, and a good one goes to every tab's preview from there;
// a refused one answers 422 with the pack's message. The generation answered is tab's.
void Studio::change(Response& response, const std::string& tab,
                    const std::function<std::optional<KeyMessage>()>& edit) {
  std::optional<KeyMessage> problem;
  uint32_t generation = 0;
  // The caller holds demoMutex_ and waits here until the engine has run the edit, so nothing run
  // through exclusive() may lock demoMutex_: each side would wait for the other. The captured
  // locals are read only after it returns.
  previews_.shared().exclusive([&] {
    problem = edit();
    if (!problem) generation = previews_.showDemo(demo_.block(), tab);  // every tab's
  });
  // A refused edit returns before the version is raised, so the event streams stay quiet and only
  // the tab that asked hears of it.
  if (problem) {
    return sendJson(
        response, {{"error", problem->message}, {"table", problem->table}, {"key", problem->key}},
        422);
  }
  // The callers test for 200 to tell a good edit from a refused one and then write the body
  // themselves, so the status is set although there is no body yet.
  response.status = 200;
  response.set_header("X-Preview-Generation", std::to_string(generation));
  changedLocked();
}

std::string Studio::address() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_;
}

// Runs the accept loop on the socket the constructor bound, and returns once stop() has ended it.
void Studio::serve() { server_->listen_after_bind(); }

void Studio::stop() {
  {
    // Set under the mutex with which the waiters test it. Without the lock the change could fall
    // between a waiter's test and its sleep, and the wake-up would be lost.
    std::lock_guard lock(demoMutex_);
    stopping_ = true;
    versionChanged_.notify_all();  // the event streams end
  }
  previews_.stop();  // first: it ends the streams and the waits on the engines
  server_->stop();
}

std::string Studio::writeRecovery() {
  std::lock_guard lock(demoMutex_);
  return demo_.writeRecovery();
}

// The caller holds demoMutex_, so that the version and the values beside it belong to the same
// moment. The recovery file goes out as a bare name, without its folder.
json Studio::stateLocked() {
  json conflicts = json::array();
  for (const KeyConflict& conflict : conflicts_) conflicts.push_back(conflictJson(conflict));
  return {{"version", version_},
          {"unsaved", demo_.unsaved()},
          {"conflicts", conflicts},
          {"diskError", diskError_},
          {"recovery", demo_.recoveredKeys()},
          {"recoveryFile", demo_.recoveryPath().filename().string()}};
}

// Call with demoMutex_ held, after a change to something stateLocked() reports. The disk watch is
// woken too, but its wait tests only stopping_, so it sleeps on for the rest of its interval.
void Studio::changedLocked() {
  ++version_;
  versionChanged_.notify_all();
}

void Studio::followDisk() {
  std::unique_lock lock(demoMutex_);
  // The wait gives false when kDiskLook has passed without a stop, which is the time to look, and
  // true once stopping_ is set, which ends the loop. The mutex is free during the sleep and held
  // during the look and the packing.
  while (!versionChanged_.wait_for(lock, kDiskLook, [this] { return stopping_; })) {
    if (demo_.changedOnDisk()) takeDiskLocked();
  }
}

void Studio::takeDiskLocked() {
  std::optional<DiskChange> change;
  previews_.shared().exclusive([&] {  // packing the file found uses the music libraries
    change = demo_.followDisk();
    // When the file found has an error, the previews go on showing the demo they had.
    if (change && change->error.empty()) previews_.showDemo(demo_.block(), "");
  });
  if (!change) return;
  // A file taken without error makes a new version each time. A failing one does so only when its
  // message differs from the last, so the same error met again at a later look is not announced
  // twice.
  if (change->error != diskError_ || change->error.empty()) {
    diskError_ = change->error;
    // An empty list does not wipe earlier conflicts; they stay until new ones replace them or a
    // save clears them.
    if (!change->conflicts.empty()) conflicts_ = change->conflicts;
    changedLocked();
  }
}

void Studio::route() {
  httplib::Server& server = *server_;
  // The two names of the studio itself; any other Host is a page elsewhere.
  std::string loopback = "127.0.0.1:", localhost = "localhost:";
  loopback += std::to_string(port_);
  localhost += std::to_string(port_);
  server.set_pre_routing_handler([this, loopback, localhost](const Request& request,
                                                             Response& response) {
    const std::string host = request.get_header_value("Host");
    if (host != loopback && host != localhost) {
      sendError(response, 403, "the Host must be " + loopback + " or " + localhost);
      return httplib::Server::HandlerResponse::Handled;
    }
    // A page opened by its address can bring the token only in the query, while a script can send
    // the header. If both are there the query counts, so a wrong token in the address is not made
    // good by a right header.
    const std::string given = request.has_param("token") ? request.get_param_value("token")
                                                         : request.get_header_value(kTokenHeader);
    if (!sameToken(given, token_)) {
      sendError(response, 403, "the studio's token is missing or wrong: open the address "
                               "brontavel-studio printed");
      return httplib::Server::HandlerResponse::Handled;
    }
    // A page of another site may send the token it never saw, but not forge its Origin;
    // where a browser sends no Origin, it still says where a request came from.
    const std::string origin = request.get_header_value("Origin");
    const bool changes = request.method != "GET" && request.method != "HEAD";
    // With an Origin, every method must come from one of the two own addresses. Without one, only
    // changing methods are looked at: a PATCH marked cross-site gets 403, while a GET passes, as
    // does a PATCH from a command-line client that sends neither header.
    if (!origin.empty() ? origin != "http://" + loopback && origin != "http://" + localhost
                        : changes && request.has_header("Sec-Fetch-Site") &&
                              request.get_header_value("Sec-Fetch-Site") != "same-origin") {
      sendError(response, 403, "a request from another site than the studio's own page");
      return httplib::Server::HandlerResponse::Handled;
    }
    // The page contains the token and its address may too: no-store keeps answers out of caches,
    // and no-referrer keeps the address out of the requests the page makes.
    response.set_header("Cache-Control", "no-store");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Referrer-Policy", "no-referrer");
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Handlers report failures by throwing, and the status is chosen here. The catch of
  // std::exception must stay last, because placed first it would take the types derived from it
  // and turn their answers into 500.
  server.set_exception_handler([](const Request&, Response& response, std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const BadRequest& bad) {
      sendError(response, 400, bad.what());
    } catch (const pack::PackError& failed) {
      sendError(response, 422, failed.what());
    } catch (const std::exception& failed) {
      sendError(response, 500, failed.what());
    }
  });

  server.Get("/", [this](const Request&, Response& response) {
    const WebFile* page = webFile("index.html");
    const std::string html(reinterpret_cast<const char*>(page->bytes), page->size);
    // Scripts and styles are held to files of the studio's own origin, so inline ones in the HTML
    // do not run. Images may also come from blob: and data: addresses, and no page may show this
    // one in a frame.
    response.set_header("Content-Security-Policy",
                        "default-src 'self'; img-src 'self' blob: data:; style-src 'self'; "
                        "frame-ancestors 'none'");
    response.set_content(replaced(html, "{{TOKEN}}", token_), mimeType("index.html"));
  });
  // The pattern allows lower-case letters and underscores before the ending, so a path with a
  // folder does not match, and a name that does must still be in kWebFiles.
  server.Get(R"(/([a-z_]+\.(?:js|css)))", [](const Request& request, Response& response) {
    const WebFile* file = webFile(request.matches[1]);
    if (!file) return sendError(response, 404, "no such file");
    response.set_content(reinterpret_cast<const char*>(file->bytes), file->size,
                         mimeType(file->name));
  });

  server.Get("/api/schema", [](const Request&, Response& response) {
    // Built by the first request and kept. Requests that arrive meanwhile on other threads wait,
    // as C++ initialises a local static once.
    static const json schema = SlotSchema();
    sendJson(response, schema);
  });
  server.Get("/api/demo", [this](const Request&, Response& response) {
    std::lock_guard lock(demoMutex_);
    sendJson(response, demo_.tables());
  });
  // One key, or several as one change: {"edits": [{"table", "key", "value"}, ...]}.
  server.Patch("/api/demo", [this](const Request& request, Response& response) {
    const json body = bodyOf(request);
    // A body without "edits" is taken as one edit and wrapped in a list, so that both forms go
    // through the same loop.
    const json list = body.is_object() && body.contains("edits") ? body["edits"] : json::array({body});
    std::vector<KeyEdit> edits;
    // When "edits" is no list, a single null takes its place and fails the check below, so the
    // request gets 400 instead of counting as a change with no edits.
    for (const json& edit : list.is_array() ? list : json::array({json()})) {
      if (!edit.is_object() || !edit.contains("table") || !edit["table"].is_string() ||
          !edit.contains("key") || !edit["key"].is_string() || !edit.contains("value")) {
        return sendError(response, 400, "give {\"table\": ..., \"key\": ..., \"value\": ...}, "
                                        "or {\"edits\": [such, ...]}");
      }
      // The edits are gathered before the lock is taken and before the demo is touched, so one
      // malformed entry refuses the whole request with nothing changed.
      edits.push_back({edit["table"], edit["key"], edit["value"]});
    }
    std::lock_guard lock(demoMutex_);
    change(response, request.get_param_value("tab"), [&] { return demo_.set(edits); });
    // After a refusal the response already holds the 422 and its message, which must not be
    // overwritten.
    if (response.status == 200) sendJson(response, demo_.tables());
  });
  server.Get("/api/state", [this](const Request&, Response& response) {
    std::lock_guard lock(demoMutex_);
    sendJson(response, stateLocked());
  });
  // Server-sent events: the state again whenever the demo changes, from any page or the disk.
  server.Get("/api/events", [this](const Request&, Response& response) {
    // The version this stream sent last. The provider is called again and again after the handler
    // has returned, so the number is shared with it and not a local of the handler.
    auto seen = std::make_shared<uint64_t>(0);
    response.set_chunked_content_provider("text/event-stream", [this, seen](size_t, httplib::DataSink& sink) {
      std::unique_lock lock(demoMutex_);
      // Wakes for a stop, for a new version, or after a second. Versions that pass during a slow
      // write come out as one event, since the state sent is the latest.
      versionChanged_.wait_for(lock, std::chrono::seconds(1),
                               [&] { return stopping_ || version_ != *seen; });
      if (stopping_) return false;
      // A line that starts with a colon is a comment in an event stream, which the browser skips,
      // so the page sees no event.
      std::string event = ": idle\n\n";  // a page gone away is seen by the failed write
      if (version_ != *seen) {
        *seen = version_;
        event = "data: " + stateLocked().dump(-1, ' ', false, json::error_handler_t::replace) + "\n\n";
      }
      // Released before the write, which can block on a slow client; edits and the other streams
      // would wait for that client otherwise.
      lock.unlock();
      return sink.write(event.data(), event.size());
    });
  });
  server.Post("/api/recovery", [this](const Request& request, Response& response) {
    const json body = bodyOf(request);
    // value() throws on anything but an object, hence the test before it. A missing action, or one
    // that is no string, becomes empty and ends in the 400 below.
    const std::string action = body.is_object() && body.value("action", json()).is_string() ? body["action"] : "";
    std::lock_guard lock(demoMutex_);
    if (action == "discard") {
      demo_.discardRecovery();
      changedLocked();
      return sendJson(response, stateLocked());
    }
    if (action != "restore") return sendError(response, 400, "action: restore or discard");
    if (demo_.recoveredKeys().empty()) return sendError(response, 404, "no unsaved edits were left");
    // Restoring goes through change() like an edit, so it can be refused with 422 and reaches the
    // previews. Discarding only raises the version.
    change(response, request.get_param_value("tab"), [&] { return demo_.restoreRecovery(); });
    if (response.status == 200) sendJson(response, demo_.tables());
  });
  server.Get("/api/warnings", [this](const Request&, Response& response) {
    std::lock_guard lock(demoMutex_);
    json list = json::array();
    for (const KeyMessage& warning : demo_.warnings()) {
      list.push_back({{"table", warning.table}, {"key", warning.key}, {"message", warning.message}});
    }
    sendJson(response, list);
  });

  server.Put(R"(/api/assets/(.+))", [this](const Request& request, Response& response) {
    const std::string table = request.get_param_value("table");
    const std::string key = request.get_param_value("key");
    // A capacity of 0 stands for a name that is no data field, and the request ends before a file
    // is stored.
    const size_t capacity = AssetFieldCapacity(table, key);
    if (capacity == 0) {
      return sendError(response, 400, "name the asset's field: ?table=...&key=... of a data field");
    }
    // The limit of this one field, where the server's own limit is that of the largest. A body of
    // exactly capacity bytes is accepted.
    if (request.body.size() > capacity) {
      return sendError(response, 413,
                       table + "." + key + ": " + std::to_string(request.body.size()) +
                           " bytes, the field holds " + std::to_string(capacity));
    }
    const std::vector<uint8_t> bytes(request.body.begin(), request.body.end());
    std::lock_guard lock(demoMutex_);
    const StoredAsset stored = demo_.storeAsset(request.matches[1], bytes);
    // The key is set to the name storeAsset() gave back and not to the one in the address; the
    // page learns it from the answer.
    change(response, request.get_param_value("tab"),
           [&] { return demo_.set(table, key, stored.name); });
    if (response.status == 200) {
      sendJson(response, {{"name", stored.name}, {"demo", demo_.tables()}});
    } else if (stored.created) {
      // Only a copy this request created is removed, since a file that was there before may belong
      // to another key. The mutex is still held, so no edit can have named the copy in the
      // meantime.
      std::error_code ignored;  // refused by the field: the copy goes again
      std::filesystem::remove(demo_.folder() / stored.name, ignored);
    }
  });
  server.Get(R"(/api/assets/(.+))", [this](const Request& request, Response& response) {
    std::vector<uint8_t> bytes;
    {
      // Only the read needs the lock; inspecting and sending work on the bytes read.
      std::lock_guard lock(demoMutex_);
      bytes = demo_.readAsset(request.matches[1]);
    }
    if (request.has_param("info")) return sendJson(response, AssetInfo(bytes));
    response.set_content(reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                         mimeType(request.matches[1]));
  });

  server.Get("/api/frame", [this](const Request& request, Response& response) {
    const double seconds = secondsParam(request, "t", 0);
    if (seconds < 0) {
      return sendError(response, 400, "t: seconds from the start, 0.." +
                                          std::to_string(static_cast<int>(kLongestRender)));
    }
    std::vector<uint8_t> block;
    {
      std::lock_guard lock(demoMutex_);
      // Copied so that the lock is free while the frame is rendered, and edits need not wait for
      // it here.
      block = demo_.block();
    }
    if (seconds > kLongestFrame) {
      return sendError(response, 400, "t: at most " + std::to_string(kLongestFrame) + " seconds");
    }
    // The rate is read from the copy before the block is moved into the render. At 60 frames a
    // second, t=2.5 becomes frame 150.
    const int64_t frame = std::llround(seconds * DemoFrameRate(block.data()));
    // A tab's next frame request cancels the one it waits for.
    const FrameRender render =
        previews_.shared().renderFrame(std::move(block), frame, request.get_param_value("tab"));
    if (render.superseded) return sendError(response, 409, "a later frame was asked for");
    const Surface& shown = render.frame;
    if (shown.pixels.empty()) {
      return sendError(response, 404, "the demo ends before frame " + std::to_string(frame));
    }
    const std::vector<uint8_t> png = EncodePng(shown);
    response.set_header("X-Frame-Number", std::to_string(frame));
    response.set_content(reinterpret_cast<const char*>(png.data()), png.size(), "image/png");
  });

  // Which players Download player offers, and why one is not there.
  server.Get("/api/players", [this](const Request&, Response& response) {
    const std::string name = downloadName();
    nlohmann::json players = nlohmann::json::array();
    for (const PlayerTarget& target : PlayerTargets()) {
      // An empty message means the template is there. The keys missing and why are added only for
      // a player that is not available, so a reader cannot count on them.
      const MissingPlayer missing = MissingTemplate(target, players_);
      players.push_back({{"target", target.name}, {"label", target.label},
                         {"file", name + target.suffix}, {"available", missing.message.empty()}});
      if (!missing.message.empty()) {
        players.back()["missing"] = missing.brief;
        players.back()["why"] = missing.message;
      }
    }
    sendJson(response, players);
  });

  // The demo as it is now, packed into the template of ?target= (default: linux).
  server.Get("/api/player", [this](const Request& request, Response& response) {
    const std::string asked = request.has_param("target") ? request.get_param_value("target") : "linux";
    const PlayerTarget* target = FindPlayerTarget(asked);
    if (!target) {
      std::string known;
      for (const PlayerTarget& each : PlayerTargets()) known += std::string(known.empty() ? "" : ", ") + each.name;
      return sendError(response, 400, "target '" + asked + "' is none of " + known);
    }
    // Looked up before the demo is copied and packed, so a player without its template costs no
    // more than this test.
    const MissingPlayer missing = MissingTemplate(*target, players_);
    if (!missing.message.empty()) {
      return sendError(response, 404, std::string(target->label) + " player " + missing.brief + ": " +
                                          missing.message);
    }
    std::vector<uint8_t> block;
    {
      std::lock_guard lock(demoMutex_);
      block = demo_.block();
    }
    // A target that cannot play the demo refuses it as the pack does (422).
    std::vector<pack::PackWarning> leftOut;  // what it plays without: the pack's warnings
    // A target may have no check. One that refuses the demo does so by throwing, which skips the
    // packing and leaves the answer to the exception handler.
    if (target->check) target->check(block.data(), demo_.path().string(), leftOut);
    const pack::InputFile player = pack::PlayerHolding(block.data(), TemplateFor(*target, players_));
    response.set_header("Content-Disposition", attachment(downloadName() + target->suffix));
    response.set_content(reinterpret_cast<const char*>(player.bytes.data()), player.bytes.size(),
                         target->contentType);
  });

  server.Post("/api/save", [this](const Request&, Response& response) {
    // Only a file changed on disk needs the engine (to pack what it holds); a save itself
    // writes text, so it does not wait for an export.
    std::lock_guard lock(demoMutex_);
    // The watch may be up to 400 ms behind the file, so the save looks for itself; otherwise it
    // could write over an edit made there a moment ago.
    if (demo_.changedOnDisk()) takeDiskLocked();
    if (!diskError_.empty()) {
      return sendError(response, 422, diskError_ + " (demo.toml changed on disk and is not taken: "
                                                   "mend it there, then save)");
    }
    demo_.save();
    // Reached only when save() has not thrown, so after a failed save the conflicts stay listed.
    // The new version tells the other tabs that they are settled.
    conflicts_.clear();
    diskError_.clear();
    changedLocked();
    sendJson(response, demo_.tables());
  });

  server.Post("/api/video", [this](const Request& request, Response& response) {
    const std::string format = request.get_param_value("format");
    // VideoFormatOf() is given a made-up file name with the format as its ending. The empty format
    // is refused before that.
    if (format.empty() || !VideoFormatOf("video." + format)) {
      return sendError(response, 400, "format: mp4, webm, mkv or gif");
    }
    std::vector<uint8_t> block;
    std::filesystem::path folder;
    {
      std::lock_guard lock(demoMutex_);
      block = demo_.block();
      folder = demo_.folder();
    }
    // Without a seconds parameter the video lasts one run of the schedule, or 30 seconds when the
    // schedule does not repeat.
    const double schedule = scheduleSeconds(block);
    const double seconds = secondsParam(request, "seconds", schedule > 0 ? schedule : 30);
    // Catches both the -1 of an unusable value and a plain 0, which would ask for a video of no
    // frames.
    if (seconds <= 0) return sendError(response, 400, "seconds: more than 0, at most 3600");
    const int64_t frames = std::llround(seconds * DemoFrameRate(block.data()));
    const std::string name = unusedName(folder, folder.filename().string(), "." + format);
    // The export goes on after the answer, hence the 202; GET /api/video tells how far it is. It
    // is shared by all tabs, and a second one is refused with 409 while it runs.
    if (!previews_.shared().startVideo(std::move(block), (folder / name).string(), frames)) {
      return sendError(response, 409, "a video is being exported already");
    }
    sendJson(response, {{"file", name}, {"frames", frames}}, 202);
  });
  server.Get("/api/video", [this](const Request&, Response& response) {
    const VideoProgress progress = previews_.shared().videoProgress();
    sendJson(response, {{"running", progress.running},
                        {"done", progress.done},
                        {"total", progress.total},
                        {"file", std::filesystem::path(progress.file).filename().string()},
                        {"error", progress.error}});
  });
  server.Get("/api/video/file", [this](const Request&, Response& response) {
    // The last part of the path is enough, because POST /api/video places its file in the demo's
    // folder and readAsset() is asked for it by name.
    const std::string name = std::filesystem::path(previews_.shared().videoProgress().file).filename();
    if (name.empty()) return sendError(response, 404, "no video has been exported yet");
    std::vector<uint8_t> bytes;
    {
      std::lock_guard lock(demoMutex_);
      bytes = demo_.readAsset(name);
    }
    response.set_header("Content-Disposition", attachment(name));
    response.set_content(reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                         mimeType(name));
  });

  // Each tab (?tab=) has a preview of its own.
  server.Get("/api/preview", [this](const Request& request, Response& response) {
    const PreviewState state = previews_.of(request.get_param_value("tab"))->state();
    std::vector<uint8_t> block;
    std::string demo;
    {
      std::lock_guard lock(demoMutex_);
      block = demo_.block();
      demo = demo_.path().string();
    }
    sendJson(response, {{"demo", demo},
                        {"playing", state.playing},
                        {"ended", state.ended},
                        {"frame", state.frame},
                        {"framesPerSecond", DemoFrameRate(block.data())},
                        {"generation", state.generation},
                        {"scheduleSeconds", scheduleSeconds(block)}});
  });
  server.Post("/api/preview", [this](const Request& request, Response& response) {
    const json body = bodyOf(request);
    const std::string action =
        body.is_object() && body.value("action", json()).is_string() ? body["action"] : "";
    // Held as a shared_ptr, so the preview stays alive until this request is done with it.
    const std::shared_ptr<Preview> preview = previews_.of(request.get_param_value("tab"));
    uint32_t generation = 0;
    if (action == "play") {
      generation = preview->play();
    } else if (action == "pause") {
      // pause() gives back no generation, so the answer to it carries 0.
      preview->pause();
    } else if (action == "restart") {
      generation = preview->seek(0);
    } else if (action == "seek" && body.value("t", json()).is_number()) {
      const double seconds = body["t"];
      if (!(seconds >= 0 && seconds <= kLongestRender)) {
        return sendError(response, 400, "t: 0..3600 seconds");
      }
      // Held until the seek is done, so that no edit can change the frame rate between turning
      // seconds into a frame and going there.
      std::lock_guard lock(demoMutex_);
      std::vector<uint8_t> block = demo_.block();
      generation = preview->seek(std::llround(seconds * DemoFrameRate(block.data())));
    } else {
      return sendError(response, 400, "action: play, pause, restart, or seek with t");
    }
    sendJson(response, {{"generation", generation}});
  });
  server.Get("/api/stream", [this](const Request& request, Response& response) {
    // Marks how far this stream has got. Each connection has its own, even when two show the same
    // tab's preview, and the provider shares it because it runs on after the handler has returned.
    auto cursor = std::make_shared<StreamCursor>();
    const std::shared_ptr<Preview> preview = previews_.of(request.get_param_value("tab"));
    // Paired with watch(false) in the callback at the end, which the library calls when the stream
    // is over, also when the client has gone. Without that pair the preview would stay marked as
    // watched.
    preview->watch(true);
    response.set_chunked_content_provider(
        "application/octet-stream", [preview, cursor](size_t, httplib::DataSink& sink) {
          std::string packet;
          if (preview->nextPacket(*cursor, packet, std::chrono::seconds(1))) {
            return sink.write(packet.data(), packet.size());
          }
          // Asked only when no packet came. Returning false ends the stream, so that a stopped
          // preview lets its connection's thread finish.
          if (!preview->running()) return false;
          // Nothing new (paused): a packet without a frame, so that a page gone away is seen
          // by the failed write and its thread is free again.
          const std::string idle(kIdlePacketBytes, '\0');
          return sink.write(idle.data(), idle.size());
        },
        [preview](bool) { preview->watch(false); });
  });
}

}  // namespace brontavel::studio
