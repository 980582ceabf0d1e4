// brontavel-studio: edits a demo in the browser while it plays beside the form. Serves one
// page on 127.0.0.1, prints its address with the token that opens it, and opens it in the
// user's browser. Bad input ends the program with exit code 2 and one message.
#include <fcntl.h>
#include <getopt.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "pack_error.h"
#include "server.h"
#include "studio_options.h"

extern char** environ;

namespace {

using namespace brontavel::studio;

constexpr int kBadInput = 2;

const std::vector<option> kOptions = brontavel::LongOptionTable(kStudioOptionTable);
const std::string kShortOptions = brontavel::ShortOptionString(kStudioOptionTable, ":");

struct UsageError {
  std::string message;
};

int portValue(const char* text) {
  char* end = nullptr;
  const long port = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || port < 1 || port > 65535) {
    throw UsageError{"--port: '" + std::string(text) + "' is not a port (1..65535)"};
  }
  return static_cast<int>(port);
}

// The browser is started directly, without a shell, so that nothing in the address is read
// as a command; its own output stays out of the studio's.
void openBrowser(const std::string& address) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(address.c_str()), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, "xdg-open", &actions, nullptr, argv, environ) != 0) {
    std::fprintf(stderr, "brontavel-studio: could not start xdg-open; open the address above\n");
  } else {
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
  }
  posix_spawn_file_actions_destroy(&actions);
}

int run(int argc, char** argv) {
  StudioOptions options;
  bool browser = true;
  opterr = 0;
  for (;;) {
    const int previous = optind;
    const int option = getopt_long(argc, argv, kShortOptions.c_str(), kOptions.data(), nullptr);
    if (option == -1) break;
    switch (option) {
      case kPortOption: options.port = portValue(optarg); break;
      case kNoBrowserOption: browser = false; break;
      case 'p': options.player = optarg; break;
      case 'h': std::fputs(brontavel::HelpText(kStudioProgram).c_str(), stdout); return 0;
      case 'V': std::printf("brontavel-studio %s\n", BRONTAVEL_VERSION); return 0;
      case ':': throw UsageError{std::string(argv[optind - 1]) + ": needs a value"};
      default:
        throw UsageError{brontavel::RefusedOptionMessage(
            optind > previous ? argv[optind - 1] : argv[previous], optopt, kStudioOptionTable)};
    }
  }
  if (optind >= argc) throw UsageError{"missing the demo description (DEMO.toml)"};
  if (optind + 1 < argc) throw UsageError{"unexpected argument '" + std::string(argv[optind + 1]) + "'"};
  options.demo = argv[optind];

  // The stop signals are taken by a thread of their own, which ends the server.
  sigset_t stops;
  sigemptyset(&stops);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, signal);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  signal(SIGPIPE, SIG_IGN);

  Studio studio(options);
  std::printf("Brontavel Studio: %s\n", studio.address().c_str());
  std::fflush(stdout);
  if (browser) openBrowser(studio.address());
  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stops, &signal);
    studio.stop();
  });
  studio.serve();
  pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "brontavel-studio: %s\nTry 'brontavel-studio --help'.\n",
                 error.message.c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "brontavel-studio: %s\n", error.what());
  }
  return kBadInput;
}
