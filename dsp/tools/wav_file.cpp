/*
 * Reads WAV data into one float vector per channel and writes it back as 16-bit PCM or 32-bit
 * float. read walks the chunks in file order, remembers the format and hands over to read_samples
 * at the first data chunk, so the format has to come first. The sample decoder is chosen once per
 * file and then run over blocks of interleaved frames, one channel at a time. A failed read
 * returns an empty optional with the reason in error. Saving to a path goes through a temporary
 * neighbour that is renamed once complete.
 */
#include "wav_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>
#include <system_error>

namespace wavelorn::wav {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// Frames converted per block while streaming.
constexpr std::size_t kBlockFrames = 8192;

// Assembles a little-endian number byte by byte, so neither the host's byte order nor the
// alignment of p matters: 00 40 gives 0x4000. size must not exceed 4, the width of the result.
std::uint32_t le(const unsigned char* p, std::size_t size) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < size; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return v;
}

// read fills this by position, so the order of the fields matters. The byte rate at offset 8 of
// the chunk is not kept.
struct Format {
  std::uint16_t code = 0;
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint16_t block_align = 0;
  std::uint16_t bits = 0;
};

enum class Sample { pcm16, pcm24, pcm32, float32, float64, unknown };

// Code and bit depth must match together. Other pairs, such as 8-bit PCM, become unknown, which
// read_samples refuses.
Sample sample_of(const Format& f) {
  if (f.code == kFormatPcm && f.bits == 16) return Sample::pcm16;
  if (f.code == kFormatPcm && f.bits == 24) return Sample::pcm24;
  if (f.code == kFormatPcm && f.bits == 32) return Sample::pcm32;
  if (f.code == kFormatFloat && f.bits == 32) return Sample::float32;
  if (f.code == kFormatFloat && f.bits == 64) return Sample::float64;
  return Sample::unknown;
}

template <Sample kind>
float decode(const unsigned char* p) {
  // The cast to int16 restores the sign: 0x8000 becomes −32768 and so −1.0, while the largest
  // value, 32767, stays just below 1.
  if constexpr (kind == Sample::pcm16) return static_cast<float>(static_cast<std::int16_t>(le(p, 2)) / 32768.0);
  // The 24 bits moved to the top of an int32 for the sign, then scaled as 32-bit PCM.
  if constexpr (kind == Sample::pcm24)
    return static_cast<float>(static_cast<std::int32_t>(le(p, 3) << 8) / 2147483648.0);
  // Dividing in double keeps all 32 bits until the single rounding to float. 0xC0000000 is −2^30,
  // which gives −0.5.
  if constexpr (kind == Sample::pcm32) return static_cast<float>(static_cast<std::int32_t>(le(p, 4)) / 2147483648.0);
  // The bits are taken as they are, so values beyond ±1 are kept.
  if constexpr (kind == Sample::float32) return std::bit_cast<float>(le(p, 4));
  if constexpr (kind == Sample::float64)
    return static_cast<float>(std::bit_cast<double>(le(p, 4) | static_cast<std::uint64_t>(le(p + 4, 4)) << 32));
}

// Decodes `count` samples `stride` bytes apart.
template <Sample kind>
void decode_run(const unsigned char* p, std::size_t stride, float* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) out[i] = decode<kind>(p + i * stride);
}

using RunDecoder = void (*)(const unsigned char*, std::size_t, float*, std::size_t);

// Returns a loop compiled for one encoding, which keeps the choice of format out of the per-sample
// work. The result is null for unknown, so it must be checked before the call.
RunDecoder run_decoder(Sample kind) {
  switch (kind) {
    case Sample::pcm16:
      return decode_run<Sample::pcm16>;
    case Sample::pcm24:
      return decode_run<Sample::pcm24>;
    case Sample::pcm32:
      return decode_run<Sample::pcm32>;
    case Sample::float32:
      return decode_run<Sample::float32>;
    case Sample::float64:
      return decode_run<Sample::float64>;
    case Sample::unknown:
      break;
  }
  return nullptr;
}

std::optional<Audio> fail(std::string& error, std::string message) {
  error = std::move(message);
  return std::nullopt;
}

bool read_bytes(std::istream& in, unsigned char* into, std::size_t n) {
  return static_cast<bool>(in.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(n)));
}

// Bytes left in the stream from the current position.
std::uint64_t remaining(std::istream& in) {
  // tellg gives −1 on a failed stream, which ends up as 0 bytes left. The position is put back
  // because the samples are read from there next.
  const auto here = in.tellg();
  in.seekg(0, std::ios::end);
  const auto end = in.tellg();
  in.seekg(here);
  return here < 0 || end < here ? 0 : static_cast<std::uint64_t>(end - here);
}

std::optional<Audio> read_samples(std::istream& in, const Format& f, std::uint64_t size, std::string& error) {
  const RunDecoder decode = run_decoder(sample_of(f));
  if (!decode)
    return fail(error,
                "unsupported sample format (" + std::to_string(f.bits) + "-bit, code " + std::to_string(f.code) + ")");
  const std::size_t width = f.bits / 8;
  // This check also guards the division below: a known format has a width of at least 2 and
  // channels is not 0, so block_align cannot be 0 afterwards. Stereo 24-bit, for example, needs 3
  // × 2 = 6.
  if (f.channels == 0 || f.sample_rate == 0 || f.block_align != width * f.channels)
    return fail(error, "inconsistent format fields");
  // A data chunk that claims more than the file holds (an unfinished recording) is read up to
  // the last whole frame.
  const std::uint64_t frames = std::min(size, remaining(in)) / f.block_align;
  Audio audio;
  audio.sample_rate = f.sample_rate;
  // frames is already capped by the bytes present, so an inflated size in the header does not
  // inflate this allocation.
  audio.channels.assign(f.channels, std::vector<float>(frames));
  std::vector<unsigned char> block(kBlockFrames * f.block_align);
  for (std::uint64_t at = 0; at < frames; at += kBlockFrames) {
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockFrames, frames - at));
    if (!read_bytes(in, block.data(), count * f.block_align)) return fail(error, "cannot read the file");
    // Channel c starts c × width bytes into the frame and recurs every block_align bytes. In
    // 16-bit stereo the right channel starts at byte 2 and steps by 4.
    for (std::size_t c = 0; c < f.channels; ++c)
      decode(block.data() + c * width, f.block_align, audio.channels[c].data() + at, count);
  }
  return audio;
}

}  // namespace

std::optional<Audio> read(std::istream& in, std::string& error) {
  unsigned char header[12];
  if (!read_bytes(in, header, 12) || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
    return fail(error, "not a WAV file");
  std::optional<Format> format;
  unsigned char chunk[8];
  while (read_bytes(in, chunk, 8)) {
    const std::uint32_t size = le(chunk + 4, 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // 26 bytes reach just past the sub-format code at offset 24; whatever follows is skipped.
      std::array<unsigned char, 26> body{};
      const std::size_t take = std::min<std::size_t>(size, body.size());
      if (size < 16 || !read_bytes(in, body.data(), take)) return fail(error, "the format chunk is too short");
      Format f{static_cast<std::uint16_t>(le(&body[0], 2)), static_cast<std::uint16_t>(le(&body[2], 2)),
               le(&body[4], 4), static_cast<std::uint16_t>(le(&body[12], 2)),
               static_cast<std::uint16_t>(le(&body[14], 2))};
      // The extensible form names the real encoding in the first two bytes of its sub-format.
      if (f.code == kFormatExtensible) {
        if (take < 26) return fail(error, "the extensible format chunk is too short");
        f.code = static_cast<std::uint16_t>(le(&body[24], 2));
      }
      format = f;
      // Moves to the next chunk, pad byte included: a 40-byte format leaves 40 − 26 = 14 bytes to
      // skip, a 16-byte one none.
      in.seekg(static_cast<std::streamoff>(size - take + (size & 1)), std::ios::cur);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!format) return fail(error, "the data comes before the format");
      return read_samples(in, *format, size, error);
    } else {
      // Widened before the pad byte is added, so the largest 32-bit size cannot wrap to 0.
      in.seekg(static_cast<std::streamoff>(size) + (size & 1), std::ios::cur);  // padded to even length
    }
  }
  // Reached when fewer than 8 bytes remain for another chunk header and no data chunk has turned
  // up.
  return fail(error, format ? "no audio data" : "no format chunk");
}

std::optional<Audio> read(const std::filesystem::path& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(error, "cannot open the file");
  return read(in, error);
}

bool write(std::ostream& out, const Audio& audio, Encoding encoding) {
  const std::size_t channels = audio.channels.size();
  // The first channel sets the length, so the others must be at least as long.
  const std::size_t frames = channels ? audio.channels.front().size() : 0;
  const std::size_t width = encoding == Encoding::pcm16 ? 2 : 4;
  const auto data = static_cast<std::uint32_t>(frames * channels * width);
  std::vector<unsigned char> block;
  const auto put = [&block](std::uint32_t v, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) block.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  const auto tag = [&block](const char* t) { block.insert(block.end(), t, t + 4); };
  tag("RIFF");
  // 36 is 4 for WAVE, 8 + 16 for the format chunk and 8 for the data header.
  put(36 + data, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(encoding == Encoding::pcm16 ? kFormatPcm : kFormatFloat, 2);
  put(static_cast<std::uint32_t>(channels), 2);
  put(static_cast<std::uint32_t>(audio.sample_rate), 4);
  put(static_cast<std::uint32_t>(audio.sample_rate * channels * width), 4);
  put(static_cast<std::uint32_t>(channels * width), 2);
  put(static_cast<std::uint32_t>(width * 8), 2);
  tag("data");
  // No pad byte is ever needed, since a sample is 2 or 4 bytes wide and the size is therefore
  // even.
  put(data, 4);
  out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));

  block.resize(kBlockFrames * channels * width);
  for (std::size_t at = 0; at < frames; at += kBlockFrames) {
    const std::size_t count = std::min(kBlockFrames, frames - at);
    unsigned char* p = block.data();
    for (std::size_t i = at; i < at + count; ++i) {
      for (const std::vector<float>& channel : audio.channels) {
        std::uint32_t v;
        if (encoding == Encoding::pcm16) {
          // Clamping first keeps the product within int16. The cast below truncates, so adding
          // half away from zero rounds to nearest: 0.25 gives 8191.75, then 8192.25, then 8192.
          // −1.0 becomes −32767, so −32768 is not produced.
          const double x = std::clamp(static_cast<double>(channel[i]), -1.0, 1.0) * 32767.0;
          v = static_cast<std::uint16_t>(static_cast<std::int16_t>(x < 0 ? x - 0.5 : x + 0.5));
        } else {
          v = std::bit_cast<std::uint32_t>(channel[i]);
        }
        for (std::size_t b = 0; b < width; ++b) *p++ = static_cast<unsigned char>(v >> (8 * b));
      }
    }
    // Only count frames are written, because the last block is usually partly filled and still
    // holds older bytes behind them.
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(count * channels * width));
  }
  // An earlier failed write leaves the stream in a failed state, so this one result covers them
  // all, and flushing brings out errors still hidden in the buffer.
  return static_cast<bool>(out.flush());
}

// The data goes to a file beside the target first, so a failed write leaves an existing file at
// path as it was.
bool write(const std::filesystem::path& path, const Audio& audio, Encoding encoding, std::string& error) {
  std::filesystem::path partial = path;
  partial += ".partial";
  std::error_code ec;
  {
    // The inner scope closes the stream before the rename.
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out || !write(out, audio, encoding)) {
      error = "cannot write the file";
      out.close();
      std::filesystem::remove(partial, ec);
      return false;
    }
  }
  std::filesystem::rename(partial, path, ec);
  if (ec) {
    // The message is taken before remove, which overwrites ec.
    error = ec.message();
    std::filesystem::remove(partial, ec);
    return false;
  }
  return true;
}

}  // namespace wavelorn::wav
