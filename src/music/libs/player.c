/* The music player carried in the demo: detects the module kind, decodes through the
   platform's decoders and streams the sound to the wave output from a thread of its own.
   VELQ_Stop ends every use of the module data before it returns. */
#include "imports.h"

enum {
  kSampleRate = 44100,
  kBufferFrames = 2048,
  kBufferCount = 3,
  kBytesPerFrame = 4
};

typedef struct {
  void* decoder;
  int (*render)(void* decoder, short* frames, int frameCount);
  void (*close)(void* decoder);
  Handle bufferDone;
  Handle wave;
  Handle thread;
  volatile int stopping;
  short* samples;
  WaveHeader headers[kBufferCount];
} Player;

static Player player;

static int IsSidTune(const unsigned char* data, int length) {
  return length >= 4 && (data[0] == 'P' || data[0] == 'R') && data[1] == 'S' && data[2] == 'I' &&
         data[3] == 'D';
}

/* A decoder that has run out leaves silence, which the spectrum library reports so that
   the program restarts the music. */
static void FillBuffer(WaveHeader* header) {
  short* frames = (short*)header->data;
  int rendered = player.render(player.decoder, frames, kBufferFrames);
  if (rendered < 0) rendered = 0;
  for (int i = rendered * 2; i < kBufferFrames * 2; ++i) frames[i] = 0;
}

static u32 StreamMusic(void* unused) {
  (void)unused;
  while (!player.stopping) {
    for (int i = 0; i < kBufferCount && !player.stopping; ++i) {
      WaveHeader* header = &player.headers[i];
      if (header->flags & WAVE_QUEUED) continue;
      FillBuffer(header);
      waveOutWrite(player.wave, header, sizeof(WaveHeader));
    }
    /* The event is auto-reset: a buffer finished after the scan above still wakes us. */
    WaitForSingleObject(player.bufferDone, WAIT_FOREVER);
  }
  return 0;
}

static void Release(void) {
  if (player.wave) {
    waveOutReset(player.wave);
    for (int i = 0; i < kBufferCount; ++i) {
      if (player.headers[i].flags & WAVE_PREPARED)
        waveOutUnprepareHeader(player.wave, &player.headers[i], sizeof(WaveHeader));
    }
    waveOutClose(player.wave);
    player.wave = 0;
  }
  if (player.bufferDone) {
    CloseHandle(player.bufferDone);
    player.bufferDone = 0;
  }
  if (player.samples) {
    HeapFree(GetProcessHeap(), 0, player.samples);
    player.samples = 0;
  }
  if (player.decoder) {
    player.close(player.decoder);
    player.decoder = 0;
  }
}

EXPORT void VELQ_Stop(void) {
  if (player.thread) {
    player.stopping = 1;
    SetEvent(player.bufferDone);
    WaitForSingleObject(player.thread, WAIT_FOREVER);
    CloseHandle(player.thread);
    player.thread = 0;
  }
  Release();
}

EXPORT int VELQ_Play(const void* data, int length) {
  VELQ_Stop();
  if (!data || length <= 0) return 0;
  if (IsSidTune(data, length)) {
    player.decoder = OpenSid(data, length);
    player.render = RenderSid;
    player.close = CloseSid;
  } else {
    player.decoder = OpenModule(data, length);
    player.render = RenderModule;
    player.close = CloseModule;
  }
  if (!player.decoder) return 0;

  WaveFormat format = {WAVE_FORMAT_PCM, 2, kSampleRate, kSampleRate * kBytesPerFrame,
                       kBytesPerFrame, 16, 0};
  player.bufferDone = CreateEventA(0, 0, 0, 0);
  player.samples = HeapAlloc(GetProcessHeap(), 0, kBufferCount * kBufferFrames * kBytesPerFrame);
  if (!player.bufferDone || !player.samples ||
      waveOutOpen(&player.wave, WAVE_ANY_DEVICE, &format, (usize)player.bufferDone, 0,
                  CALLBACK_EVENT) != 0) {
    player.wave = 0;
    Release();
    return 0;
  }
  for (int i = 0; i < kBufferCount; ++i) {
    WaveHeader* header = &player.headers[i];
    header->data = (char*)(player.samples + i * kBufferFrames * 2);
    header->bufferLength = kBufferFrames * kBytesPerFrame;
    header->flags = 0;
    if (waveOutPrepareHeader(player.wave, header, sizeof(WaveHeader)) != 0) {
      Release();
      return 0;
    }
  }
  player.stopping = 0;
  player.thread = CreateThread(0, 0, StreamMusic, 0, 0, 0);
  if (!player.thread) {
    Release();
    return 0;
  }
  return 1;
}

/* Unmapping a library that still plays must not leave its thread running in freed code. */
int DllMain(void* module, u32 reason, void* reserved) {
  (void)module;
  (void)reserved;
  if (reason == 0) VELQ_Stop();
  return 1;
}
