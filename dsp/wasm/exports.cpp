// The core's entry points for the page. Channels arrive planar in one buffer: channel c's
// samples start at channels + c * length.
//
// WASM CONTRACT: these signatures are mirrored by page/src/audio/dsp.ts.

#include <emscripten/emscripten.h>

#include <algorithm>
#include <vector>

#include "wavelorn/dsp/mix_mono.h"

namespace {

std::vector<wavelorn::dsp::Channel> planar(const float* channels, int count, int length) {
  std::vector<wavelorn::dsp::Channel> views;
  for (int c = 0; c < count; ++c) views.emplace_back(channels + static_cast<std::size_t>(c) * length, length);
  return views;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void wl_mix_mono(const float* channels, int count, int length, float* out) {
  const auto views = planar(channels, count, length);
  const auto mono = wavelorn::dsp::mix_mono(views);
  std::copy(mono.begin(), mono.end(), out);
}

}
