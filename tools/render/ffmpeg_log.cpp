#include "ffmpeg_log.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

namespace brontavel {
namespace {

std::mutex logLock;  // encoder threads log at the same time
bool coloured = false;
int printPrefix = 1;
std::string lastLine;
int repeats = 0;

// https://no-color.org: present and not empty turns colour off.
bool ColourWanted() {
  const char* noColour = std::getenv("NO_COLOR");
  return isatty(STDERR_FILENO) != 0 && (noColour == nullptr || *noColour == '\0');
}

void WriteLine(int level, const std::string& line) {
  if (coloured && level <= AV_LOG_WARNING) {
    // Red for errors, yellow for warnings; the colour ends before the line's own newline.
    const bool newline = !line.empty() && line.back() == '\n';
    std::fprintf(stderr, "\033[%sm%.*s\033[0m%s", level <= AV_LOG_ERROR ? "1;31" : "33",
                 static_cast<int>(line.size() - (newline ? 1 : 0)), line.c_str(), newline ? "\n" : "");
  } else {
    std::fputs(line.c_str(), stderr);
  }
}

void LogLine(void* object, int level, const char* format, va_list arguments) {
  // The level FFmpeg holds counts too: the demo's movie decoder turns it down to silence.
  if (level > av_log_get_level()) return;
  const std::lock_guard<std::mutex> lock(logLock);
  char text[4096];  // x264 writes its settings as one line of about a thousand characters
  va_list copy;
  va_copy(copy, arguments);
  av_log_format_line2(object, level, format, copy, text, sizeof text, &printPrefix);
  va_end(copy);
  const std::string line = text;
  if (line.empty()) return;
  if (line == lastLine && line.back() == '\n') {
    ++repeats;
    return;
  }
  if (repeats > 0) std::fprintf(stderr, "    Last message repeated %d times\n", repeats);
  repeats = 0;
  lastLine = line;
  WriteLine(level, line);
}

}  // namespace

int FfmpegLogLevel(Verbosity verbosity) {
  switch (verbosity) {
    case Verbosity::Quiet: return AV_LOG_ERROR;
    case Verbosity::Verbose: return AV_LOG_INFO;
    case Verbosity::Normal: break;
  }
  return AV_LOG_WARNING;
}

void SetUpFfmpegLog(Verbosity verbosity) {
  const std::lock_guard<std::mutex> lock(logLock);
  coloured = ColourWanted();
  printPrefix = 1;
  lastLine.clear();
  repeats = 0;
  av_log_set_level(FfmpegLogLevel(verbosity));
  av_log_set_callback(LogLine);
}

}  // namespace brontavel
