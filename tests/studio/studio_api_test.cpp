// The studio's HTTP API driven as a script would: refused requests (token, Host, bad values,
// uploads over their field, names leaving the demo's folder), the pack's own messages, frames
// equal to brontavel-render's, a downloaded player that renders headless, and a save that
// packs back to the same slots.
#include <gtest/gtest.h>

#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/slot_file.h"
#include "platform/picture.h"
#include "server.h"
#include "support/programs.h"
#include "support/run_program.h"
#include "support/scratch.h"

namespace brontavel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string readText(const std::string& path) {
  const std::vector<uint8_t> bytes = test::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// A copy of the default demo's folder served by a studio on a free port.
class StudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const fs::directory_entry& entry : fs::directory_iterator(test::kDemoFolder)) {
      fs::copy(entry.path(), demoFolder / entry.path().filename());
    }
    studio = std::make_unique<studio::Studio>(
        studio::StudioOptions{(demoFolder / "demo.toml").string(), test::kBlankPlayer, 0});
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

// Save writes the dump's form (every key with its note); packed again it gives the slots the
// studio plays, and the studio goes on from the saved file.
TEST_F(StudioTest, SaveWritesTheDumpsFormOfTheDemoPlayed) {
  ASSERT_EQ(patch("velqsin", "block[0].text", "SAVED BY THE STUDIO")->status, 200);
  const httplib::Result saved = client->Post("/api/save", withToken(), "", "application/json");
  ASSERT_EQ(saved->status, 200) << saved->body;
  const std::string text = readText((demoFolder / "demo.toml").string());
  EXPECT_NE(text.find("text = \"SAVED BY THE STUDIO\"  # scroll text"), std::string::npos);
  EXPECT_NE(text.find("screen_width = 640  # configured width in pixels"), std::string::npos);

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

// Export video renders the demo's first moments into its folder while the page polls its
// progress, and serves the finished file.
TEST_F(StudioTest, ExportedVideosLandInTheDemosFolder) {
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
  EXPECT_EQ(progress["file"], "demo.mkv");
  const httplib::Result file = client->Get("/api/video/file", withToken());
  ASSERT_EQ(file->status, 200);
  EXPECT_EQ(file->body.substr(0, 4), "\x1A\x45\xDF\xA3");  // Matroska's signature
  EXPECT_EQ(file->body, readText((demoFolder / "demo.mkv").string()));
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
