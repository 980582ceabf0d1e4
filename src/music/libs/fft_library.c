/* The spectrum source carried in the demo: a 512-point FFT of the most recent output,
   256 bands from the lowest up, 0..32767 where a full-scale sine reaches 32767. Band 0
   (the constant part, which carries no music) instead says whether the output is silent:
   1 while it is, 0 while something plays, so the program's restart watch can tell. */
#include "imports.h"

enum { kPoints = 512, kBands = 256, kSilenceLevel = 16 };

static short latest[kPoints * 2];
static float real[kPoints];
static float imaginary[kPoints];
static float cosines[kPoints / 2 + 1];
static float sines[kPoints / 2 + 1];
static short bands[kBands];
static int tablesReady;

/* cos and sin of 2 pi k / kPoints, by rotation in double precision (no maths library). */
static void MakeTables(void) {
  const double stepCos = 0.99992470183914454;  /* cos(2 pi / 512) */
  const double stepSin = 0.012271538285719925; /* sin(2 pi / 512) */
  double c = 1.0, s = 0.0;
  for (int k = 0; k <= kPoints / 2; ++k) {
    cosines[k] = (float)c;
    sines[k] = (float)s;
    double next = c * stepCos - s * stepSin;
    s = s * stepCos + c * stepSin;
    c = next;
  }
  tablesReady = 1;
}

static void Transform(void) {
  for (int i = 1, j = 0; i < kPoints; ++i) {
    int bit = kPoints >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j |= bit;
    if (i < j) {
      float t = real[i];
      real[i] = real[j];
      real[j] = t;
      t = imaginary[i];
      imaginary[i] = imaginary[j];
      imaginary[j] = t;
    }
  }
  for (int size = 2; size <= kPoints; size <<= 1) {
    int stride = kPoints / size;
    for (int start = 0; start < kPoints; start += size) {
      for (int k = 0; k < size / 2; ++k) {
        float wr = cosines[k * stride], wi = -sines[k * stride];
        int a = start + k, b = a + size / 2;
        float br = real[b] * wr - imaginary[b] * wi;
        float bi = real[b] * wi + imaginary[b] * wr;
        real[b] = real[a] - br;
        imaginary[b] = imaginary[a] - bi;
        real[a] += br;
        imaginary[a] += bi;
      }
    }
  }
}

EXPORT short* VELQ_GetFFT(void) {
  if (!tablesReady) MakeTables();
  GetLatestSamples(latest, kPoints);
  int loudest = 0;
  for (int n = 0; n < kPoints; ++n) {
    int mono = (latest[2 * n] + latest[2 * n + 1]) / 2;
    int level = mono < 0 ? -mono : mono;
    if (level > loudest) loudest = level;
    int k = n <= kPoints / 2 ? n : kPoints - n;
    float window = 0.5f - 0.5f * cosines[k]; /* Hann */
    real[n] = (float)mono * window;
    imaginary[n] = 0.0f;
  }
  Transform();
  /* A full-scale sine peaks at 32768 * kPoints / 4 after the Hann window. */
  const float scale = 4.0f / kPoints;
  for (int k = 1; k < kBands; ++k) {
    float magnitude = __builtin_sqrtf(real[k] * real[k] + imaginary[k] * imaginary[k]) * scale;
    bands[k] = magnitude >= 32767.0f ? 32767 : (short)magnitude;
  }
  bands[0] = loudest <= kSilenceLevel;
  return bands;
}

int DllMain(void* module, u32 reason, void* reserved) {
  (void)module;
  (void)reason;
  (void)reserved;
  return 1;
}
