// The build settings of libmp3lame for WebAssembly, in place of the header its configure script
// writes: a 32-bit little-endian target with IEEE 754 floats, emscripten's C library, and no
// assembler or SSE routines.
#ifndef WAVELORN_LAME_CONFIG_H
#define WAVELORN_LAME_CONFIG_H

#define STDC_HEADERS 1
#define HAVE_ERRNO_H 1
#define HAVE_FCNTL_H 1
#define HAVE_INTTYPES_H 1
#define HAVE_STDINT_H 1

typedef float ieee754_float32_t;
typedef double ieee754_float64_t;

// The float shortcuts its configure script turns on for x86 Linux builds: they hold on any IEEE
// 754 little-endian machine, WebAssembly included, and save time in the quantiser.
#define TAKEHIRO_IEEE754_HACK 1
#define USE_FAST_LOG 1

#define LAME_LIBRARY_BUILD 1
#define NDEBUG 1

#endif
