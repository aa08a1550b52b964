/*
 * Checks how stem_by_path turns a saved path into a stem's bytes: a path inside the stems root is
 * served, one from another account is found again by its last two parts under the root, and the
 * rest is refused with one fixed text. Each test builds its own tree in the temporary home folder.
 */
#include "files/stem_by_path.h"

#include "host/files/temp_home.h"

namespace wavelorn::files {
namespace {

namespace fs = std::filesystem;
using StemByPath = testing::TempHome;

std::string text_of(const bridge::Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

TEST_F(StemByPath, ServesWavAndMp3FilesInsideTheStemsRoot) {
  write(stems_root() / "Song-1a2b/vocals.wav", "vocals");
  write(stems_root() / "Song-1a2b/drums.MP3", "drums");
  for (const auto& [path, content] : {std::pair{stems_root() / "Song-1a2b/vocals.wav", "vocals"},
                                      std::pair{stems_root() / "Song-1a2b/drums.MP3", "drums"}}) {
    auto bytes = stem_by_path(stems_root(), path.string());
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_EQ(text_of(*bytes), content);
  }
}

TEST_F(StemByPath, FindsAPathSavedOnAnotherAccountByItsLastTwoParts) {
  write(stems_root() / "Song-1a2b/vocals.wav", "vocals");
  // Both forms come down to Song-1a2b/vocals.wav: backslashes have to count as separators on Linux
  // too, and the doubled slash must not count as an empty part.
  for (const std::string saved : {"C:\\Users\\someone\\Music\\Kalvoren Stems\\Song-1a2b\\vocals.wav",
                                  "/home/someone/Music/Kalvoren Stems/Song-1a2b//vocals.wav"}) {
    auto bytes = stem_by_path(stems_root(), saved);
    ASSERT_TRUE(bytes) << saved << ": " << bytes.error();
    EXPECT_EQ(text_of(*bytes), "vocals");
  }
}

TEST_F(StemByPath, RefusesEverythingElseAsStemNotFound) {
  write(stems_root() / "Song-1a2b/vocals.wav", "vocals");
  write(stems_root() / "Song-1a2b/notes.txt", "text");
  const auto outside = write("Elsewhere/secret.wav", "secret");
  // The link itself lies in the root and ends in .wav, so only following it to its target shows
  // that it leads out.
  fs::create_symlink(outside, stems_root() / "Song-1a2b/escape.wav");
  fs::create_directories(stems_root() / "Song-1a2b/folder.wav");
  // This file sits in Music, right above the stems root, where the last two parts of the D: path
  // below would lead. It exists, so the refusal cannot come from a failed open.
  write("Music/beside-the-root.wav", "not a stem");
  const std::string cases[] = {
      outside.string(),                                   // a WAV file outside the root
      (stems_root() / "Song-1a2b/notes.txt").string(),    // not WAV or MP3
      (stems_root() / "Song-1a2b/escape.wav").string(),   // a link that leads out
      (stems_root() / "Song-1a2b/folder.wav").string(),   // a folder
      (stems_root() / "Song-1a2b/missing.wav").string(),  // nothing there
      "D:\\Stems\\..\\beside-the-root.wav",               // its last two parts climb out of the root
      "vocals.wav",                                       // too little to look for
  };
  for (const auto& path : cases) {
    auto bytes = stem_by_path(stems_root(), path);
    ASSERT_FALSE(bytes) << path;
    EXPECT_EQ(bytes.error(), "stem not found") << path;
  }
}

TEST_F(StemByPath, SaysSoWhenThereIsNoStemsFolder) {
  // This makes Music but not the stems folder in it. The file asked for does exist, so the error
  // is about the root alone.
  const auto file = write("Music/Elsewhere/vocals.wav", "x");
  auto bytes = stem_by_path(stems_root(), file.string());
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error(), "no stems folder");
}

}  // namespace
}  // namespace wavelorn::files
