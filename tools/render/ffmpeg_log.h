// FFmpeg's own messages while brontavel-render encodes: from warnings up by default, errors
// only when quiet, everything informative when verbose; a repeated line once with its count;
// coloured only on a terminal and never when NO_COLOR is set.
#pragma once

#include "core/option_table.h"

namespace brontavel {

// The level of FFmpeg's messages for a verbosity (AV_LOG_ERROR, AV_LOG_WARNING, AV_LOG_INFO).
int FfmpegLogLevel(Verbosity verbosity);

// Routes FFmpeg's messages to stderr as above; before the first encoder opens.
void SetUpFfmpegLog(Verbosity verbosity);

}  // namespace brontavel
