/*
 * Tests the WAV reader and writer. image builds files byte by byte in memory, so decoding and
 * refusals are checked without relying on the writer, and each refusal is compared with its exact
 * message. The last test makes a round trip through real files in a temporary directory named
 * after the process id, which it removes at the end.
 */
#include "wav_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace wavelorn::wav {
namespace {

// A WAV image with one fmt chunk (16 bytes, or 40 in the extensible form) and one data chunk.
std::string image(std::uint16_t code, std::uint16_t bits, std::uint16_t channels, const std::vector<std::uint8_t>& data,
                  bool extensible = false) {
  std::string out;
  const auto put = [&out](std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  };
  const auto tag = [&out](const char* t) { out.append(t, 4); };
  const std::uint32_t fmt_size = extensible ? 40 : 16;
  tag("RIFF");
  // The RIFF size counts what follows this field: WAVE, the fmt chunk, the padded LIST chunk and
  // the data chunk. With a 16-byte format and 8 data bytes that is 4 + 24 + 14 + 16 = 58.
  put(4 + 8 + fmt_size + 8 + 6 + 8 + static_cast<std::uint32_t>(data.size()), 4);
  tag("WAVE");
  tag("LIST");  // a chunk the reader must skip, odd-sized to exercise the padding
  // The size says 5 while 6 bytes follow, because the pad byte is not counted. A reader that
  // skipped only 5 would look for the next tag one byte early.
  put(5, 4);
  out.append(6, '\0');
  tag("fmt ");
  put(fmt_size, 4);
  put(extensible ? 0xFFFE : code, 2);
  put(channels, 2);
  put(8000, 4);
  put(8000 * channels * bits / 8, 4);
  put(channels * bits / 8, 2);
  put(bits, 2);
  if (extensible) {
    // The extension is 22 bytes: 2 for the valid bits, 4 for the channel mask and 16 for the GUID.
    put(22, 2);
    put(bits, 2);
    put(0, 4);
    put(code, 2);  // first two bytes of the sub-format GUID
    out.append(14, '\0');
  }
  tag("data");
  put(static_cast<std::uint32_t>(data.size()), 4);
  for (const std::uint8_t b : data) out.push_back(static_cast<char>(b));
  return out;
}

TEST(WavFile, DecodesEverySupportedEncodingToFloats) {
  // Samples are little-endian and interleaved. In the first case 00 40 is 16384, so left starts at
  // 16384 / 32768 = 0.5, and 00 80 is −32768, so right starts at −1.0. An empty right marks a mono
  // file. The cut-short case holds one whole 4-byte frame and a stray byte, which must be dropped.
  const struct {
    const char* name;
    std::string bytes;
    std::vector<float> left, right;
  } cases[] = {
      {"16-bit PCM",
       image(1, 16, 2, {0x00, 0x40, 0x00, 0x80, 0xff, 0x7f, 0x00, 0x00}),
       {0.5f, 32767 / 32768.0f},
       {-1.0f, 0.0f}},
      {"24-bit PCM", image(1, 24, 2, {0x00, 0x00, 0xc0, 0x00, 0x00, 0x40}), {-0.5f}, {0.5f}},
      {"32-bit PCM", image(1, 32, 1, {0x00, 0x00, 0x00, 0xc0}), {-0.5f}, {}},
      {"32-bit float", image(3, 32, 1, {0x00, 0x00, 0x80, 0x3e}), {0.25f}, {}},
      {"64-bit float", image(3, 64, 1, {0, 0, 0, 0, 0, 0, 0xe8, 0xbf}), {-0.75f}, {}},
      {"extensible 16-bit", image(1, 16, 1, {0x00, 0xc0}, true), {-0.5f}, {}},
      {"extensible float", image(3, 32, 1, {0x00, 0x00, 0x80, 0x3f}, true), {1.0f}, {}},
      {"data cut short", image(1, 16, 2, {0x00, 0x40, 0x00, 0x80, 0xff}), {0.5f}, {-1.0f}},
  };
  for (const auto& c : cases) {
    std::string error;
    std::istringstream in(c.bytes);
    const auto audio = read(in, error);
    ASSERT_TRUE(audio) << c.name << ": " << error;
    EXPECT_EQ(audio->sample_rate, 8000) << c.name;
    ASSERT_EQ(audio->channels.size(), c.right.empty() ? 1u : 2u) << c.name;
    EXPECT_EQ(audio->channels[0], c.left) << c.name;
    if (!c.right.empty()) {
      EXPECT_EQ(audio->channels[1], c.right) << c.name;
    }
  }
}

TEST(WavFile, RefusesWhatItCannotReadWithAReason) {
  // Without samples the image ends with the 8-byte data header, so cutting that off leaves a valid
  // format and no data chunk.
  std::string no_data = image(1, 16, 1, {});
  no_data.resize(no_data.size() - 8);  // drop the data chunk header
  const struct {
    std::string bytes;
    const char* reason;
  } cases[] = {
      {{}, "not a WAV file"},
      {image(1, 8, 1, {0x80}), "unsupported sample format (8-bit, code 1)"},
      {image(2, 16, 1, {0, 0}), "unsupported sample format (16-bit, code 2)"},
      {image(1, 16, 0, {0, 0}), "inconsistent format fields"},
      {no_data, "no audio data"},
  };
  for (const auto& c : cases) {
    std::string error;
    std::istringstream in(c.bytes);
    EXPECT_FALSE(read(in, error));
    EXPECT_EQ(error, c.reason);
  }
}

TEST(WavFile, WritesWhatItReadsBack) {
  const auto dir = std::filesystem::temp_directory_path() / ("wavelorn-wav-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const Audio audio{48000, {{0.0f, 0.25f, -1.0f, 1.5f}, {0.125f, -0.5f, 0.75f, -2.0f}}};
  std::string error;
  ASSERT_TRUE(write(dir / "f.wav", audio, Encoding::float32, error)) << error;
  const auto floats = read(dir / "f.wav", error);
  ASSERT_TRUE(floats) << error;
  EXPECT_EQ(floats->sample_rate, 48000);
  // Floats are stored bit for bit, so even 1.5 and −2.0 come back exactly.
  EXPECT_EQ(floats->channels, audio.channels);

  ASSERT_TRUE(write(dir / "p.wav", audio, Encoding::pcm16, error)) << error;
  const auto pcm = read(dir / "p.wav", error);
  ASSERT_TRUE(pcm) << error;
  // 0.25 × 32767 = 8191.75 is rounded to 8192 and read back as 8192 / 32768. Full scale comes back
  // as 32767 / 32768, just under 1, hence the tolerance.
  EXPECT_NEAR(pcm->channels[0][1], 0.25f, 1e-4);
  EXPECT_NEAR(pcm->channels[0][3], 1.0f, 1e-4);   // clipped
  EXPECT_NEAR(pcm->channels[1][3], -1.0f, 1e-4);  // clipped
  EXPECT_FALSE(std::filesystem::exists(dir / "p.wav.partial"));

  EXPECT_FALSE(write(dir / "missing" / "x.wav", audio, Encoding::pcm16, error));
  EXPECT_FALSE(read(dir / "absent.wav", error));
  EXPECT_EQ(error, "cannot open the file");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wavelorn::wav
