// Voice models in the voices folder: listing them and adding new ones, in a home of the test's own.

#include "voice/voice_models.h"

#include <gtest/gtest.h>

#include "host/tool_home.h"

namespace wavelorn::voice {
namespace {

namespace fs = std::filesystem;

class VoiceModelsTest : public testing::ToolHome {};

TEST_F(VoiceModelsTest, ListsTheFoldersThatHoldAModelSortedByNameInLowerCase) {
  // A missing folder is an empty list, not an error.
  EXPECT_EQ(list_models(), Json::array()) << "no voices folder yet";
  write(voices() / "beta/beta.pth", "w");
  // Extensions are matched whatever their case: this .INDEX file makes the index flag true below,
  // and ALPHA.PTH makes its folder a model.
  write(voices() / "beta/beta.INDEX", "i");
  write(voices() / "Alpha/ALPHA.PTH", "w");
  write(voices() / "alpha 2/a.pth", "w");
  // From here on nothing may be listed: a folder without a model file, a directory that merely has
  // a model file's name, a file lying loose, a linked folder, and a name that is not valid UTF-8.
  write(voices() / "Gamma/notes.txt", "no model");
  write(voices() / "Delta/model.pth/inner.txt", "a folder named like a model file");
  write(voices() / "loose.pth", "not in a folder of its own");
  write(home() / "Elsewhere/evil.pth", "w");
  fs::create_directory_symlink(home() / "Elsewhere", voices() / "Linked");
  write(voices() / "Caf\xE9/cafe.pth", "a name the page could not send back");
  EXPECT_EQ(list_models(), Json::parse(R"([{"name":"Alpha","index":false},{"name":"alpha 2","index":false},
                                          {"name":"beta","index":true}])"));
}

TEST_F(VoiceModelsTest, AddingTheSameModelFileAgainFindsTheModelAndAddsAMissingIndex) {
  const fs::path pth = write("Downloads/anna_v2.pth", "weights");
  const fs::path index = write("Downloads/added_anna.index", "index");

  // ASSERT, because the rest of the test builds on this first copy.
  ASSERT_EQ(add_model(pth.string(), std::nullopt, "Anna").value(), "Anna");
  EXPECT_EQ(read(voices() / "Anna/anna_v2.pth"), "weights");
  EXPECT_EQ(list_models(), Json::parse(R"([{"name":"Anna","index":false}])"));

  // The folder that already holds this file wins over the name asked for, so "Anna" comes back and
  // no "Other name" folder appears.
  EXPECT_EQ(add_model(pth.string(), std::nullopt, "Other name").value(), "Anna") << "already there";
  // The same call with an index copies it into the existing folder, which turns the index flag
  // from false to true.
  EXPECT_EQ(add_model(pth.string(), index.string(), "Other name").value(), "Anna");
  EXPECT_EQ(read(voices() / "Anna/added_anna.index"), "index");
  EXPECT_EQ(list_models(), Json::parse(R"([{"name":"Anna","index":true}])"));
  EXPECT_FALSE(fs::exists(voices() / "Other name"));
}

TEST_F(VoiceModelsTest, ANewModelGetsAFreeCleanedFolderName) {
  // Both files are called model.pth but differ in content, so the second must count as a new model
  // and not as the first one found again.
  const fs::path first = write("Downloads/a/model.pth", "first");
  const fs::path second = write("Downloads/b/model.pth", "second, another size");
  const fs::path index = write("Downloads/b/model.index", "index");
  // The colon and the question mark each become an underscore. The second model cleans to the same
  // name, finds it taken and gets " 2" added.
  EXPECT_EQ(add_model(first.string(), std::nullopt, "Anna: live?").value(), "Anna_ live_");
  EXPECT_EQ(add_model(second.string(), index.string(), "Anna: live?").value(), "Anna_ live_ 2");
  EXPECT_EQ(read(voices() / "Anna_ live_ 2/model.pth"), "second, another size");
  EXPECT_EQ(read(voices() / "Anna_ live_ 2/model.index"), "index");
  // A name made of dots alone leaves nothing usable, so the folder falls back to "song".
  EXPECT_EQ(add_model(write("Downloads/c/c.pth", "third").string(), std::nullopt, "...").value(), "song");
}

TEST_F(VoiceModelsTest, AFailedCopyLeavesNoHalfModelBehind) {
  const fs::path pth = write("Downloads/anna.pth", "weights");
  EXPECT_EQ(add_model((home() / "Downloads/gone.pth").string(), std::nullopt, "Anna").error(),
            "Could not copy gone.pth: No such file or directory");
  // Here the model file can be copied and only the index is missing; the add fails as a whole and
  // must not leave a folder with just the weights.
  EXPECT_EQ(add_model(pth.string(), (home() / "Downloads/gone.index").string(), "Anna").error(),
            "Could not copy gone.index: No such file or directory");
  EXPECT_EQ(list_models(), Json::array());
  // is_empty throws on a path that does not exist, so this also needs the voices folder itself to
  // be there.
  EXPECT_TRUE(fs::is_empty(voices()));
  // A path that ends in a slash has an empty last part, which is reported before any copying
  // error.
  EXPECT_EQ(add_model((home() / "Downloads/").string(), std::nullopt, "Anna").error(), "no file name");
}

TEST_F(VoiceModelsTest, FindsAModelOnlyByThePlainNameOfItsFolder) {
  write(voices() / "Anna/anna.pth", "w");
  write(voices() / "Anna/first.index", "i");
  const auto anna = find_model("Anna");
  // ASSERT, because the next lines dereference the result.
  ASSERT_TRUE(anna);
  EXPECT_EQ(anna->model_file, voices() / "Anna/anna.pth");
  EXPECT_EQ(anna->index_file, voices() / "Anna/first.index");
  // Read as paths, "Anna/", "./Anna" and "../Kalvoren Voices/Anna" would all lead to the real
  // folder; they are refused because they are not its plain name. "anna" shows that case counts.
  for (const char* name : {"", ".", "..", "Anna/", "./Anna", "../Kalvoren Voices/Anna", "anna"}) {
    EXPECT_FALSE(find_model(name)) << name;
  }
}

}  // namespace
}  // namespace wavelorn::voice
