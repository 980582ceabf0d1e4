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
#include "player_file.h"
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
constexpr int kHttpThreads = 16;         // streams hold one each
constexpr size_t kIdlePacketBytes = 24;  // a stream packet's header, all zero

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
  for (size_t i = 0; i < token.size(); ++i) difference |= given[i] ^ token[i];
  return difference == 0;
}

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

const WebFile* webFile(const std::string& name) {
  for (size_t i = 0; i < kWebFileCount; ++i) {
    if (name == kWebFiles[i].name) return &kWebFiles[i];
  }
  return nullptr;
}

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
  if (!request.has_param(name)) return missing;
  const std::string text = request.get_param_value(name);
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !(seconds >= 0 && seconds <= kLongestRender)) return -1;
  return seconds;
}

// How long the schedule runs before it starts over; 0 when it never does.
double scheduleSeconds(std::vector<uint8_t> block) {
  Slots slots(block.data());
  const int64_t steps = slots.int32(RGIFields::scheduleLength);
  const int64_t units = slots.int32(RGIFields::stepUnits);
  return steps > 0 && units > 0 ? static_cast<double>(steps * units) * 0.025 : 0;
}

std::string attachment(const std::string& name) {
  return "attachment; filename=\"" + name + "\"";
}

}  // namespace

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
    : player_(options.player),
      demo_(options.demo),
      previews_(demo_.block(), 1),
      server_(std::make_unique<httplib::Server>()),
      token_(RandomToken()) {
  server_->new_task_queue = [] { return new httplib::ThreadPool(kHttpThreads); };
  server_->set_payload_max_length(largestField());
  port_ = options.port == 0 ? server_->bind_to_any_port("127.0.0.1")
                            : (server_->bind_to_port("127.0.0.1", options.port) ? options.port
                                                                                 : -1);
  if (port_ <= 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(options.port) +
                             " (in use, or not allowed)");
  }
  route();
}

Studio::~Studio() { stop(); }

// A change packs on the engine thread, and a good one goes to every tab's preview from there;
// a refused one answers 422 with the pack's message. The generation answered is tab's.
void Studio::change(Response& response, const std::string& tab,
                    const std::function<std::optional<KeyMessage>()>& edit) {
  std::optional<KeyMessage> problem;
  uint32_t generation = 0;
  previews_.shared().exclusive([&] {
    problem = edit();
    if (!problem) generation = previews_.showDemo(demo_.block(), tab);  // every tab's
  });
  if (problem) {
    return sendJson(
        response, {{"error", problem->message}, {"table", problem->table}, {"key", problem->key}},
        422);
  }
  response.status = 200;
  response.set_header("X-Preview-Generation", std::to_string(generation));
}

std::string Studio::address() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_;
}

void Studio::serve() { server_->listen_after_bind(); }

void Studio::stop() {
  previews_.stop();  // first: it ends the streams and the waits on the engines
  server_->stop();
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
    const std::string given = request.has_param("token") ? request.get_param_value("token")
                                                         : request.get_header_value(kTokenHeader);
    if (!sameToken(given, token_)) {
      sendError(response, 403, "the studio's token is missing or wrong: open the address "
                               "brontavel-studio printed");
      return httplib::Server::HandlerResponse::Handled;
    }
    response.set_header("Cache-Control", "no-store");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Referrer-Policy", "no-referrer");
    return httplib::Server::HandlerResponse::Unhandled;
  });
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
    response.set_header("Content-Security-Policy",
                        "default-src 'self'; img-src 'self' blob: data:; style-src 'self'");
    response.set_content(replaced(html, "{{TOKEN}}", token_), mimeType("index.html"));
  });
  server.Get(R"(/([a-z_]+\.(?:js|css)))", [](const Request& request, Response& response) {
    const WebFile* file = webFile(request.matches[1]);
    if (!file) return sendError(response, 404, "no such file");
    response.set_content(reinterpret_cast<const char*>(file->bytes), file->size,
                         mimeType(file->name));
  });

  server.Get("/api/schema", [](const Request&, Response& response) {
    static const json schema = SlotSchema();
    sendJson(response, schema);
  });
  server.Get("/api/demo", [this](const Request&, Response& response) {
    std::lock_guard lock(demoMutex_);
    sendJson(response, demo_.tables());
  });
  server.Patch("/api/demo", [this](const Request& request, Response& response) {
    const json body = json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("table") || !body["table"].is_string() ||
        !body.contains("key") || !body["key"].is_string() || !body.contains("value")) {
      return sendError(response, 400, "give {\"table\": ..., \"key\": ..., \"value\": ...}");
    }
    std::lock_guard lock(demoMutex_);
    change(response, request.get_param_value("tab"),
           [&] { return demo_.set(body["table"], body["key"], body["value"]); });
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
    const size_t capacity = AssetFieldCapacity(table, key);
    if (capacity == 0) {
      return sendError(response, 400, "name the asset's field: ?table=...&key=... of a data field");
    }
    if (request.body.size() > capacity) {
      return sendError(response, 413,
                       table + "." + key + ": " + std::to_string(request.body.size()) +
                           " bytes, the field holds " + std::to_string(capacity));
    }
    const std::vector<uint8_t> bytes(request.body.begin(), request.body.end());
    std::lock_guard lock(demoMutex_);
    const StoredAsset stored = demo_.storeAsset(request.matches[1], bytes);
    change(response, request.get_param_value("tab"),
           [&] { return demo_.set(table, key, stored.name); });
    if (response.status == 200) {
      sendJson(response, {{"name", stored.name}, {"demo", demo_.tables()}});
    } else if (stored.created) {
      std::error_code ignored;  // refused by the field: the copy goes again
      std::filesystem::remove(demo_.folder() / stored.name, ignored);
    }
  });
  server.Get(R"(/api/assets/(.+))", [this](const Request& request, Response& response) {
    std::vector<uint8_t> bytes;
    {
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
      block = demo_.block();
    }
    if (seconds > kLongestFrame) {
      return sendError(response, 400, "t: at most " + std::to_string(kLongestFrame) + " seconds");
    }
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

  server.Get("/api/player", [this](const Request&, Response& response) {
    std::vector<uint8_t> block;
    std::string name;
    {
      std::lock_guard lock(demoMutex_);
      block = demo_.block();
      name = demo_.folder().filename().string();
    }
    const pack::InputFile player =
        pack::PlayerHolding(block.data(), player_.empty() ? pack::DefaultPlayerPath() : player_);
    response.set_header("Content-Disposition", attachment(name.empty() ? "demo" : name));
    response.set_content(reinterpret_cast<const char*>(player.bytes.data()), player.bytes.size(),
                         "application/octet-stream");
  });

  server.Post("/api/save", [this](const Request&, Response& response) {
    std::lock_guard lock(demoMutex_);
    previews_.shared().exclusive([&] { demo_.save(); });
    sendJson(response, demo_.tables());
  });

  server.Post("/api/video", [this](const Request& request, Response& response) {
    const std::string format = request.get_param_value("format");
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
    const double schedule = scheduleSeconds(block);
    const double seconds = secondsParam(request, "seconds", schedule > 0 ? schedule : 30);
    if (seconds <= 0) return sendError(response, 400, "seconds: more than 0, at most 3600");
    const int64_t frames = std::llround(seconds * DemoFrameRate(block.data()));
    const std::string name = folder.filename().string() + "." + format;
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
    const json body = json::parse(request.body, nullptr, false);
    const std::string action =
        body.is_object() && body.value("action", json()).is_string() ? body["action"] : "";
    const std::shared_ptr<Preview> preview = previews_.of(request.get_param_value("tab"));
    uint32_t generation = 0;
    if (action == "play") {
      generation = preview->play();
    } else if (action == "pause") {
      preview->pause();
    } else if (action == "restart") {
      generation = preview->seek(0);
    } else if (action == "seek" && body.value("t", json()).is_number()) {
      const double seconds = body["t"];
      if (!(seconds >= 0 && seconds <= kLongestRender)) {
        return sendError(response, 400, "t: 0..3600 seconds");
      }
      std::lock_guard lock(demoMutex_);
      std::vector<uint8_t> block = demo_.block();
      generation = preview->seek(std::llround(seconds * DemoFrameRate(block.data())));
    } else {
      return sendError(response, 400, "action: play, pause, restart, or seek with t");
    }
    sendJson(response, {{"generation", generation}});
  });
  server.Get("/api/stream", [this](const Request& request, Response& response) {
    auto cursor = std::make_shared<StreamCursor>();
    const std::shared_ptr<Preview> preview = previews_.of(request.get_param_value("tab"));
    preview->watch(true);
    response.set_chunked_content_provider(
        "application/octet-stream", [preview, cursor](size_t, httplib::DataSink& sink) {
          std::string packet;
          if (preview->nextPacket(*cursor, packet, std::chrono::seconds(1))) {
            return sink.write(packet.data(), packet.size());
          }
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
