// Linked into the players only, which must start on glibc 2.34. Two functions of the archives
// they carry bind to newer glibc versions when linked on a newer system: hypot (2.35, from
// FFmpeg) and arc4random (2.36, from the C++ library's std::random_device). The players link
// with --wrap for both, so those calls land here and go to what glibc 2.34 has.
#include <sys/random.h>

#include <cerrno>

extern "C" {

double hypot_before_2_35(double x, double y);
__asm__(".symver hypot_before_2_35, hypot@GLIBC_2.2.5");

double __wrap_hypot(double x, double y) { return hypot_before_2_35(x, y); }

unsigned int __wrap_arc4random() {
  unsigned int value = 0;
  // getrandom blocks only until the kernel's pool is first filled; a signal may cut it short.
  while (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value) && errno == EINTR) {
  }
  return value;
}

}  // extern "C"
