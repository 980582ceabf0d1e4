// The studio's HTTP API driven as a script would: refused requests (token, Host, bad values,
// uploads over their field, names leaving the demo's folder), the pack's own messages, frames
// equal to brontavel-render's, a downloaded player that renders headless, and a save that
// packs back to the same slots.
#include <arpa/inet.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/slot_file.h"
#include "platform/picture.h"
#include "server.h"
#include "support/player_process.h"
#include "support/programs.h"
#include "support/run_program.h"
#include "support/scratch.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The Windows blank as the windows preset's tree builds it.
constexpr char kBlankWindowsPlayer[] = BRONTAVEL_WINDOWS_DIR "/src/brontavel-blank.exe";

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string readText(const std::string& path) {
  const std::vector<uint8_t> bytes = test::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// The default demo's files copied into folder, made if need be.
void copyDefaultDemo(const fs::path& folder) {
  fs::create_directories(folder);
  for (const fs::directory_entry& entry : fs::directory_iterator(test::kDemoFolder)) {
    fs::copy(entry.path(), folder / entry.path().filename());
  }
}

// Every file of a folder by name, with its contents.
std::map<std::string, std::string> folderFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] = readText(entry.path().string());
  }
  return files;
}

// A port that is free now.
int freePort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), size);
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(probe);
  return ntohs(address.sin_port);
}

// The token a studio process prints with its address, once it listens.
bool waitForToken(const test::PlayerProcess& studio, std::string& token) {
  return test::PollUntil([&] {
    const std::string log = studio.log();
    const size_t at = log.find("token=");
    if (at == std::string::npos || log.size() < at + 6 + 32) return false;
    token = log.substr(at + 6, 32);
    return true;
  }, std::chrono::seconds(30));
}

// A copy of the default demo's folder served by a studio on a free port.
class StudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    copyDefaultDemo(demoFolder);
    studio = std::make_unique<studio::Studio>(
        studio::StudioOptions{(demoFolder / "demo.toml").string(),
                              {test::kBlankPlayer, kBlankWindowsPlayer}, 0});
    serving = std::thread([this] { studio->serve(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", studio->port());
    client->set_read_timeout(60);
  }
  void TearDown() override {
    studio->stop();
    serving.join();
  }

  httplib::Headers withToken() const { return {{"X-Studio-Token", studio->token()}}; }

  // The studio's answer to a PATCH of one key.
  httplib::Result patch(const std::string& table, const std::string& key, const json& value) {
    return client->Patch("/api/demo", withToken(),
                         json{{"table", table}, {"key", key}, {"value", value}}.dump(),
                         "application/json");
  }

  test::TemporaryFolder scratch{"studio"};
  fs::path demoFolder = [this] {
    fs::create_directory(scratch.path() / "demo");
    return scratch.path() / "demo";
  }();
  std::unique_ptr<studio::Studio> studio;
  std::thread serving;
  std::unique_ptr<httplib::Client> client;
};

// The token opens the studio; nothing else does, whatever else the request gets right.
TEST_F(StudioTest, RequestsAreAnsweredOnlyWithTheTokenAndTheStudiosHost) {
  const std::string port = std::to_string(studio->port());
  const std::string token = studio->token();
  struct Case {
    const char* what;
    std::string path;
    httplib::Headers headers;
    int status;
    const char* error;  // in the answer's "error"; empty for a good answer
  };
  const Case cases[] = {
      {"no token", "/api/schema", {}, 403, "token"},
      {"a wrong token", "/api/schema", {{"X-Studio-Token", std::string(token.size(), '0')}}, 403,
       "token"},
      {"a token one digit short", "/api/schema?token=" + token.substr(1), {}, 403, "token"},
      {"the token in the query", "/api/schema?token=" + token, {}, 200, ""},
      {"the token in the header", "/api/demo", {{"X-Studio-Token", token}}, 200, ""},
      {"the page itself", "/?token=" + token, {}, 200, ""},
      {"another site's name (DNS rebinding)", "/api/demo?token=" + token,
       {{"Host", "studio.example.com:" + port}}, 403, "Host"},
      {"another port", "/api/demo?token=" + token, {{"Host", "127.0.0.1:1"}}, 403, "Host"},
      {"no port", "/api/demo?token=" + token, {{"Host", "localhost"}}, 403, "Host"},
      {"localhost", "/api/demo?token=" + token, {{"Host", "localhost:" + port}}, 200, ""},
      {"a name outside the folder", "/api/assets/..%2Fdemo.toml?token=" + token, {}, 400,
       "not a file name inside"},
      {"a hidden name", "/api/assets/.demo.toml?token=" + token, {}, 400, "not a file name"},
      {"a time that is no number", "/api/frame?t=soon&token=" + token, {}, 400, "t:"},
      {"another site's page", "/api/demo?token=" + token, {{"Origin", "http://evil.example"}},
       403, "another site"},
      {"the studio's own page", "/api/demo?token=" + token,
       {{"Origin", "http://127.0.0.1:" + port}}, 200, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const httplib::Result answer = client->Get(c.path, c.headers);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    if (*c.error) {
      EXPECT_NE(json::parse(answer->body).value("error", "").find(c.error), std::string::npos)
          << answer->body;
    }
  }
}

// What another process or page may send to stop or misuse the studio is refused, and the
// studio goes on answering.
TEST_F(StudioTest, HostileRequestsAreRefused) {
  const std::string deepObject = "{\"table\": \"velqscr\", \"key\": \"title\", \"value\": " +
                                 std::string(100000, '{') + std::string(100000, '}') + "}";
  const std::string deepAction = "{\"action\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
  httplib::Headers crossSite = withToken();
  crossSite.emplace("Sec-Fetch-Site", "cross-site");
  struct Case {
    const char* what;
    std::function<httplib::Result()> send;
    int status;
  };
  const Case cases[] = {
      {"a value nested 100,000 objects deep",
       [&] { return client->Patch("/api/demo", withToken(), deepObject, "application/json"); }, 400},
      {"an action nested 100,000 arrays deep",
       [&] { return client->Post("/api/preview", withToken(), deepAction, "application/json"); }, 400},
      {"a change from another site without an Origin",
       [&] { return client->Post("/api/save", crossSite, "", "application/json"); }, 403},
      {"music from outside the folder", [&] { return patch("velqmus", "data", "/etc/passwd"); }, 422},
      {"a picture up and out", [&] {
         fs::copy_file(demoFolder / "font08.png", scratch.path() / "font08.png");
         return patch("velqf08", "picture", "../font08.png");
       }, 422},
      {"a text from a file outside", [&] {
         return patch("velqtxt", "block[0].text", json{{"file", "/etc/passwd"}});
       }, 422},
      {"a picture by a link out of the folder", [&] {
         fs::create_symlink(test::kDemoFolder + std::string("font08.png"), demoFolder / "link.png");
         return patch("velqf08", "picture", "link.png");
       }, 422},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const httplib::Result answer = c.send();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status) << answer->body;
    if (c.status == 422) EXPECT_NE(answer->body.find("outside the demo's folder"), std::string::npos);
  }
  const json demo = json::parse(client->Get("/api/demo", withToken())->body);
  EXPECT_EQ(demo["velqmus"]["data"], "music.mod");
  EXPECT_EQ(demo["velqf08"]["picture"], "font08.png");
  const httplib::Result page = client->Get("/?token=" + studio->token());
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("frame-ancestors 'none'"),
            std::string::npos);
}

// Clients that send their request a byte at a time hold only their own connection: a normal
// request is still answered at once, and the studio stops within a bound while they hang on.
TEST_F(StudioTest, SlowClientsDoNotStarveOthers) {
  std::vector<int> slow;
  for (int i = 0; i < 32; ++i) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(studio->port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::send(socket, "GET /api/sch", 12, 0), 12);  // and never the rest
    slow.push_back(socket);
  }
  const auto started = std::chrono::steady_clock::now();
  const httplib::Result answer = client->Get("/api/schema", withToken());
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  // A starved server would answer only once the slow clients' 5 s read timeouts cut them
  // off; the bound stays below that, with room for a sanitizer build on a loaded machine.
  EXPECT_LT(took, std::chrono::seconds(3));
  for (int socket : slow) ::close(socket);
}

// A stop signal ends the studio within 2 s while a video exports and frame requests wait
// for the engine: nothing queued holds it. A save meanwhile is written at once.
TEST(StudioProcess, StopsPromptlyWhateverIsQueued) {
  test::TemporaryFolder scratch{"studio-stop"};
  const fs::path folder = scratch.path() / "demo";
  copyDefaultDemo(folder);
  const int port = freePort();
  test::PlayerProcess studio(scratch.path(), {"--no-browser", "--port", std::to_string(port),
                                              (folder / "demo.toml").string()},
                             {}, BRONTAVEL_BINARY_DIR "/tools/brontavel-studio");
  std::string token;
  ASSERT_TRUE(waitForToken(studio, token)) << studio.log();
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(30);
  const httplib::Headers withToken = {{"X-Studio-Token", token}};
  const json edit = {{"table", "velqscr"}, {"key", "border_percent"}, {"value", 5}};
  ASSERT_EQ(client.Patch("/api/demo", withToken, edit.dump(), "application/json")->status, 200);
  ASSERT_EQ(client.Post("/api/video?format=mkv&seconds=60", withToken, "", "text/plain")->status, 202);
  std::vector<std::thread> waiting;
  for (int i = 0; i < 4; ++i) {
    waiting.emplace_back([&, i] {
      httplib::Client own("127.0.0.1", port);
      own.set_read_timeout(30);
      own.Get("/api/frame?t=" + std::to_string(20 + i), withToken);
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // A save writes text and waits for no export.
  const httplib::Result saved = client.Post("/api/save", withToken, "", "application/json");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, 200) << saved->body;
  EXPECT_EQ(json::parse(client.Get("/api/video", withToken)->body)["running"], true);
  EXPECT_NE(readText((folder / "demo.toml").string()).find("border_percent = 5\n"), std::string::npos);
  ::kill(studio.pid(), SIGINT);
  // The studio gives its work 1.2 s; the bound leaves a loaded machine room and is still far
  // below the minute the export would run.
  EXPECT_EQ(studio.waitExit(std::chrono::seconds(5)), 0) << studio.log();
  for (std::thread& request : waiting) request.join();
}

// A value the pack refuses comes back as 422 with the pack's message for it, and the demo
// keeps its last good value.
TEST_F(StudioTest, RefusedValuesAnswerWithThePacksMessage) {
  struct Case {
    const char* table;
    const char* key;
    json value;
    const char* toml;  // the same value written in the file, for brontavel-pack
    int status;
  };
  const Case cases[] = {
      {"velqscr", "screen_width", 0, "screen_width = 0", 422},
      {"velqscr", "screen_width", 9000, "screen_width = 9000", 422},
      {"velqscr", "title", "a title longer than nineteen", "title = \"a title longer than nineteen\"", 422},
      {"velqrgi", "entry[2].layer_type", 21, nullptr, 422},
      {"velqscr", "no_such_key", 1, "no_such_key = 1", 422},
      {"velqscr", "screen_width", 320, nullptr, 200},
      {"velqnone", "screen_width", 1, nullptr, 400},
      {"velqscr", "../screen_width", 1, nullptr, 400},
  };
  const std::string original = readText((demoFolder / "demo.toml").string());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + "." + c.key);
    const json before = json::parse(client->Get("/api/demo", withToken())->body);
    const httplib::Result answer = patch(c.table, c.key, c.value);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, c.status) << answer->body;
    const json body = json::parse(answer->body);
    if (c.status != 422) continue;
    EXPECT_EQ(body["table"], c.table);
    EXPECT_EQ(body["key"], c.key);
    EXPECT_EQ(json::parse(client->Get("/api/demo", withToken())->body), before);
    if (!c.toml) continue;
    // brontavel-pack says the same of the same value in the file.
    const std::regex line(std::string("\n") + c.key + " = [^\n]*");
    const std::string edited =
        std::regex_search(original, line)
            ? std::regex_replace(original, line, std::string("\n") + c.toml,
                                 std::regex_constants::format_first_only)
            : std::regex_replace(original, std::regex("\\[velqscr\\]\n"),
                                 std::string("[velqscr]\n") + c.toml + "\n",
                                 std::regex_constants::format_first_only);
    const std::string file = (demoFolder / "edited.toml").string();
    writeFile(file, edited);
    const test::ProgramResult packed =
        test::RunProgram(test::kPackProgram, {file, "-o", scratch.file("refused"), "--player",
                                              test::kBlankPlayer});
    EXPECT_EQ(packed.exitCode, 2);
    EXPECT_NE(packed.errors.find(body["error"].get<std::string>()), std::string::npos)
        << "pack: " << packed.errors << "studio: " << body["error"];
  }
}

// Uploads are held to their field's size and to plain names in the demo's folder.
TEST_F(StudioTest, UploadsStayInTheirFieldAndTheDemosFolder) {
  const std::string picture = readText((demoFolder / "font08.png").string());
  struct Case {
    const char* what;
    std::string path;  // after /api/assets/
    std::string body;
    int status;
  };
  const Case cases[] = {
      {"a picture for a picture field", "my%20font.png?table=velqf08&key=picture", picture, 200},
      {"over the library field's 3072 bytes", "big.dll?table=velqspc&key=library",
       std::string(3073, 'x'), 413},
      {"a path up and out", "..%2F..%2Fescaped.png?table=velqf08&key=picture", picture, 400},
      {"an absolute path", "%2Ftmp%2Fescaped.png?table=velqf08&key=picture", picture, 400},
      {"no field named", "font.png", picture, 400},
      {"a field that takes no file", "font.png?table=velqscr&key=title", picture, 400},
      {"a picture that is none", "broken.png?table=velqf08&key=picture", "not a picture", 422},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const httplib::Result answer =
        client->Put("/api/assets/" + c.path, withToken(), c.body, "application/octet-stream");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status) << answer->body;
  }
  // The good one is stored under a safe name and named by its field; nothing left the folder.
  EXPECT_EQ(readText((demoFolder / "my-font.png").string()), picture);
  const json demo = json::parse(client->Get("/api/demo", withToken())->body);
  EXPECT_EQ(demo["velqf08"]["picture"], "my-font.png");
  EXPECT_FALSE(fs::exists(demoFolder / "broken.png"));  // refused by its field, not kept
  EXPECT_FALSE(fs::exists(scratch.path() / "escaped.png"));
  EXPECT_FALSE(fs::exists("/tmp/escaped.png"));
  // A name taken by other bytes gets a name of its own instead of replacing them.
  const httplib::Result again = client->Put("/api/assets/demo.toml?table=velqf08&key=picture",
                                            withToken(), picture, "application/octet-stream");
  ASSERT_EQ(again->status, 200);
  EXPECT_EQ(json::parse(again->body)["name"], "demo-2.toml");
}

// The frame at a time is the frame brontavel-render --seed 1 writes of the downloaded player.
TEST_F(StudioTest, FramesAreTheRendersOfTheDownloadedPlayer) {
  ASSERT_EQ(patch("velqscr", "screen_width", 320)->status, 200);
  const httplib::Result player = client->Get("/api/player", withToken());
  ASSERT_EQ(player->status, 200);
  const std::string playerPath = scratch.file("player");
  writeFile(playerPath, player->body);
  const test::ProgramResult rendered = test::RunProgram(
      test::kRenderProgram,
      {playerPath, "--seed", "1", "--frames", "151", "-o", scratch.file("frames")});
  ASSERT_EQ(rendered.exitCode, 0) << rendered.errors;
  for (const auto& [seconds, frame] : {std::pair{"0", 0}, {"0.8", 80}, {"1.5", 150}}) {
    SCOPED_TRACE(seconds);
    const httplib::Result answer = client->Get(std::string("/api/frame?t=") + seconds, withToken());
    ASSERT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("X-Frame-Number"), std::to_string(frame));
    Surface served, written;
    ASSERT_TRUE(DecodePng(reinterpret_cast<const uint8_t*>(answer->body.data()),
                          answer->body.size(), served));
    char name[32];
    std::snprintf(name, sizeof name, "frames/frame-%06d.png", frame);
    ASSERT_TRUE(ReadPngFile(scratch.file(name), written));
    EXPECT_EQ(served.width, written.width);
    EXPECT_EQ(served.height, written.height);
    EXPECT_TRUE(served.pixels == written.pixels);
  }
}

// Save writes the edit into the author's file, which keeps its comments; packed again it
// gives the slots the studio plays. The state says when edits are unsaved.
TEST_F(StudioTest, SaveWritesTheEditIntoTheAuthorsFile) {
  const auto unsaved = [&] { return json::parse(client->Get("/api/state", withToken())->body)["unsaved"]; };
  EXPECT_EQ(unsaved(), false);
  ASSERT_EQ(patch("velqsin", "block[0].text", "SAVED BY THE STUDIO")->status, 200);
  EXPECT_EQ(unsaved(), true);
  const httplib::Result saved = client->Post("/api/save", withToken(), "", "application/json");
  ASSERT_EQ(saved->status, 200) << saved->body;
  EXPECT_EQ(unsaved(), false);
  const std::string text = readText((demoFolder / "demo.toml").string());
  EXPECT_NE(text.find("text = \"\"\"\\\nSAVED BY THE STUDIO\"\"\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("quit_key = 1                # the left mouse button\n"), std::string::npos);

  const test::ProgramResult packed = test::RunProgram(
      test::kPackProgram, {(demoFolder / "demo.toml").string(), "-o", scratch.file("saved"),
                           "--player", test::kBlankPlayer});
  ASSERT_EQ(packed.exitCode, 0) << packed.errors;
  const httplib::Result player = client->Get("/api/player", withToken());
  writeFile(scratch.file("served"), player->body);
  std::string error;
  EXPECT_EQ(ReadSlotBlockFromFile(scratch.file("saved"), error),
            ReadSlotBlockFromFile(scratch.file("served"), error));
  EXPECT_EQ(json::parse(saved->body)["velqsin"]["block"][0]["text"], "SAVED BY THE STUDIO");
}

// Download player packs the demo as edited into each system's template: the Linux player, a
// Windows PE file named demo.exe and a web page, whose demos the pack's dump reads back the
// same.
TEST_F(StudioTest, DownloadsTheEditedDemoForEverySystem) {
  ASSERT_EQ(patch("velqsin", "block[0].text", "IN BOTH PLAYERS")->status, 200);
  const json players = json::parse(client->Get("/api/players", withToken())->body);
  ASSERT_EQ(players.size(), 3u) << players;
  struct Case {
    std::string target, file, contentType;
  };
  const Case cases[] = {
      {"linux", "demo", "application/octet-stream"},
      {"windows", "demo.exe", "application/vnd.microsoft.portable-executable"},
      {"web", "demo.html", "text/html; charset=utf-8"},
  };
  std::vector<std::map<std::string, std::string>> dumps;  // file name: contents
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& expected = cases[i];
    SCOPED_TRACE(expected.target);
    EXPECT_EQ(players[i]["target"], expected.target);
    EXPECT_EQ(players[i]["file"], expected.file);
    EXPECT_EQ(players[i]["available"], true);
    const httplib::Result player = client->Get("/api/player?target=" + expected.target, withToken());
    ASSERT_EQ(player->status, 200) << player->body;
    EXPECT_EQ(player->get_header_value("Content-Type"), expected.contentType);
    EXPECT_EQ(player->get_header_value("Content-Disposition"),
              "attachment; filename=\"" + expected.file + "\"");
    fs::create_directories(scratch.path() / "downloads");
    const std::string path = (scratch.path() / "downloads" / expected.file).string();
    writeFile(path, player->body);
    const std::string dumped = scratch.file(expected.target + "-dump");
    const test::ProgramResult dump = test::RunProgram(test::kPackProgram, {"--dump", path, dumped});
    ASSERT_EQ(dump.exitCode, 0) << dump.errors;
    dumps.push_back(folderFiles(dumped));
    // The description's first line names the player it came from; the rest is the demo.
    std::string& description = dumps.back()["demo.toml"];
    EXPECT_EQ(description.rfind("# Demo of " + expected.file + ":", 0), 0u) << description;
    description.erase(0, description.find('\n'));
    EXPECT_NE(description.find("IN BOTH PLAYERS"), std::string::npos);
  }
  EXPECT_GT(dumps[0].size(), 5u);
  EXPECT_EQ(dumps[0], dumps[1]);
  EXPECT_EQ(dumps[0], dumps[2]);
  // The Windows one is a PE image: "MZ", and "PE\0\0" where its DOS header points.
  const std::vector<uint8_t> exe = test::ReadFileBytes((scratch.path() / "downloads" / "demo.exe").string());
  ASSERT_GT(exe.size(), 0x40u);
  EXPECT_EQ(exe[0], 'M');
  EXPECT_EQ(exe[1], 'Z');
  uint32_t peAt = 0;
  std::memcpy(&peAt, exe.data() + 0x3c, sizeof peAt);
  ASSERT_LT(peAt + 4, exe.size());
  EXPECT_EQ(std::memcmp(exe.data() + peAt, "PE\0\0", 4), 0);
  // The Linux player stays the default download, and no other system is made up.
  EXPECT_EQ(client->Get("/api/player", withToken())->body,
            readText((scratch.path() / "downloads" / "demo").string()));
  // A demo the page cannot play is refused for the page only, with the pack's message.
  ASSERT_EQ(patch("velqlg0", "movie", 1)->status, 200);
  const httplib::Result page = client->Get("/api/player?target=web", withToken());
  EXPECT_EQ(page->status, 422);
  EXPECT_NE(page->body.find("velqlg0.movie"), std::string::npos) << page->body;
  EXPECT_EQ(client->Get("/api/player?target=windows", withToken())->status, 200);
  const httplib::Result unknown = client->Get("/api/player?target=amiga", withToken());
  EXPECT_EQ(unknown->status, 400);
  EXPECT_NE(unknown->body.find("linux, windows, web"), std::string::npos) << unknown->body;
}

// A studio whose Windows blank is not built (a tree with only the Linux one beside it), or
// whose named Windows template is gone, offers that player disabled with the reason and
// answers its download with 404 and the same reason; the Linux player still downloads.
TEST(StudioProcess, APlayerWithoutItsTemplateIsOfferedDisabled) {
  test::TemporaryFolder scratch{"studio-missing"};
  const fs::path tree = scratch.path() / "tree";
  fs::create_directories(tree / "tools");
  fs::create_directories(tree / "src");
  fs::copy_file(BRONTAVEL_BINARY_DIR "/tools/brontavel-studio", tree / "tools" / "brontavel-studio");
  fs::copy_file(test::kBlankPlayer, tree / "src" / "brontavel-blank");
  copyDefaultDemo(scratch.path() / "demo");
  struct Case {
    std::vector<std::string> templates;
    std::string brief, reasonHas;
  };
  const Case cases[] = {
      {{}, "not built", "brontavel-blank.exe"},
      {{"--player", (scratch.path() / "gone.exe").string()}, "its template is missing", "gone.exe"},
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(expected.brief);
    const int port = freePort();
    std::vector<std::string> arguments = {"--no-browser", "--port", std::to_string(port)};
    arguments.insert(arguments.end(), expected.templates.begin(), expected.templates.end());
    arguments.push_back((scratch.path() / "demo" / "demo.toml").string());
    test::PlayerProcess studio(scratch.path(), arguments, {}, (tree / "tools" / "brontavel-studio").string());
    std::string token;
    ASSERT_TRUE(waitForToken(studio, token)) << studio.log();
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30);
    const httplib::Headers withToken = {{"X-Studio-Token", token}};
    const json players = json::parse(client.Get("/api/players", withToken)->body);
    ASSERT_EQ(players.size(), 3u) << players;
    EXPECT_EQ(players[0]["available"], true);
    EXPECT_EQ(players[1]["target"], "windows");
    EXPECT_EQ(players[1]["available"], false);
    EXPECT_EQ(players[1]["missing"], expected.brief);
    EXPECT_NE(players[1]["why"].get<std::string>().find(expected.reasonHas), std::string::npos) << players;
    const httplib::Result windows = client.Get("/api/player?target=windows", withToken);
    EXPECT_EQ(windows->status, 404);
    EXPECT_NE(windows->body.find(expected.reasonHas), std::string::npos) << windows->body;
    const httplib::Result linux = client.Get("/api/player?target=linux", withToken);
    EXPECT_EQ(linux->status, 200);
    EXPECT_EQ(linux->body.size(), fs::file_size(test::kBlankPlayer));
    ::kill(studio.pid(), SIGINT);
    EXPECT_EQ(studio.waitExit(std::chrono::seconds(10)), 0) << studio.log();
  }
}

// Export video renders the demo's first moments into its folder while the page polls its
// progress, and serves the finished file.
TEST_F(StudioTest, ExportedVideosLandInTheDemosFolder) {
  writeFile((demoFolder / "demo.mkv").string(), "the author's own video");
  EXPECT_EQ(client->Post("/api/video?format=avi", withToken(), "", "text/plain")->status, 400);
  const httplib::Result started =
      client->Post("/api/video?format=mkv&seconds=0.5", withToken(), "", "text/plain");
  ASSERT_EQ(started->status, 202) << started->body;
  EXPECT_EQ(json::parse(started->body)["frames"], 50);
  json progress;
  for (int i = 0; i < 600; ++i) {
    progress = json::parse(client->Get("/api/video", withToken())->body);
    if (!progress["running"]) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(progress["error"], "");
  EXPECT_EQ(progress["done"], 50);
  EXPECT_EQ(progress["file"], "demo-2.mkv");  // demo.mkv is the author's
  EXPECT_EQ(readText((demoFolder / "demo.mkv").string()), "the author's own video");
  const httplib::Result file = client->Get("/api/video/file", withToken());
  ASSERT_EQ(file->status, 200);
  EXPECT_EQ(file->body.substr(0, 4), "\x1A\x45\xDF\xA3");  // Matroska's signature
  EXPECT_EQ(file->body, readText((demoFolder / "demo-2.mkv").string()));
}

// Bad command lines and demos that do not pack end the studio before it listens: exit 2 and
// one message naming what is wrong.
TEST(StudioCommandLine, BadInputExitsWithOneMessage) {
  test::TemporaryFolder folder("studio-cli");
  writeFile(folder.file("bad.toml"), "[velqscr]\nscreen_width = 0\n");
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  const Case cases[] = {
      {{}, "missing the demo description"},
      {{"--port", "65536", folder.file("bad.toml")}, "--port: '65536' is not a port"},
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--no-browser=1", folder.file("bad.toml")}, "--no-browser takes no value"},
      {{"--help=1"}, "--help takes no value"},
      {{folder.file("bad.toml"), "extra"}, "unexpected argument 'extra'"},
      {{"--no-browser", folder.file("missing.toml")}, "missing.toml"},
      {{"--no-browser", folder.file("bad.toml")}, "velqscr.screen_width: 0 is outside 1..8192"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const test::ProgramResult run =
        test::RunProgram(BRONTAVEL_BINARY_DIR "/tools/brontavel-studio", c.arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(test::LinesStartingWith(run.errors, "brontavel-studio: "), 1) << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_EQ(run.output, "");
  }
}

}  // namespace
}  // namespace brontavel
