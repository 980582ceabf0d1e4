/* The few functions of the platform's system libraries that the carried libraries import,
   declared here with our own types. Built with the MinGW-w64 compiler for AMD64, where the
   default calling convention is already the Windows x64 one. */
#ifndef BRONTAVEL_LIBS_IMPORTS_H
#define BRONTAVEL_LIBS_IMPORTS_H

typedef unsigned int u32;
typedef unsigned short u16;
typedef unsigned long long usize;
typedef void* Handle;

#define IMPORT __declspec(dllimport)
#define EXPORT __declspec(dllexport)

/* KERNEL32.dll */
#define WAIT_FOREVER 0xFFFFFFFFu
IMPORT void* GetProcessHeap(void);
IMPORT void* HeapAlloc(void* heap, u32 flags, usize bytes);
IMPORT int HeapFree(void* heap, u32 flags, void* block);
IMPORT Handle CreateEventA(void* attributes, int manualReset, int initialState, const char* name);
IMPORT int SetEvent(Handle event);
IMPORT Handle CreateThread(void* attributes, usize stackSize, u32 (*start)(void*), void* parameter,
                           u32 flags, u32* threadId);
IMPORT u32 WaitForSingleObject(Handle object, u32 milliseconds);
IMPORT int CloseHandle(Handle object);

/* WINMM.dll */
#define WAVE_ANY_DEVICE 0xFFFFFFFFu
#define CALLBACK_EVENT 0x00050000u
#define WAVE_FORMAT_PCM 1
#define WAVE_DONE 0x01u
#define WAVE_PREPARED 0x02u
#define WAVE_QUEUED 0x10u

typedef struct {
  u16 formatTag;
  u16 channels;
  u32 samplesPerSecond;
  u32 bytesPerSecond;
  u16 blockAlign;
  u16 bitsPerSample;
  u16 extraSize;
} WaveFormat;

typedef struct WaveHeader {
  char* data;
  u32 bufferLength;
  u32 bytesRecorded;
  usize user;
  volatile u32 flags;
  u32 loops;
  struct WaveHeader* next;
  usize reserved;
} WaveHeader;

IMPORT u32 waveOutOpen(Handle* device, u32 deviceId, const WaveFormat* format, usize callback,
                       usize instance, u32 flags);
IMPORT u32 waveOutPrepareHeader(Handle device, WaveHeader* header, u32 headerSize);
IMPORT u32 waveOutWrite(Handle device, WaveHeader* header, u32 headerSize);
IMPORT u32 waveOutUnprepareHeader(Handle device, WaveHeader* header, u32 headerSize);
IMPORT u32 waveOutReset(Handle device);
IMPORT u32 waveOutClose(Handle device);

/* OPENMPT.dll and SIDPLAY.dll: open from memory (the bytes are only read during the call),
   render interleaved stereo 16-bit at 44,100 Hz (fewer frames than asked once the music has
   ended), close. */
IMPORT void* OpenModule(const void* data, int length);
IMPORT int RenderModule(void* module, short* frames, int frameCount);
IMPORT void CloseModule(void* module);
IMPORT void* OpenSid(const void* data, int length);
IMPORT int RenderSid(void* sid, short* frames, int frameCount);
IMPORT void CloseSid(void* sid);

/* VELQAUD.dll: the most recent frames sent to the audio device, oldest first. */
IMPORT void GetLatestSamples(short* frames, int frameCount);

#endif
