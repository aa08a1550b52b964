/*
 * Checks that resource_text gives out texts from the program folder by exact name only, and that a
 * refused name and an absent shipped file give different errors.
 */
#include "files/shipped_texts.h"

#include "host/files/temp_home.h"

namespace wavelorn::files {
namespace {

using ResourceText = testing::TempHome;

TEST_F(ResourceText, ReadsOnlyTheShippedFilesByTheirExactNames) {
  const auto program = home() / "program";
  write(program / "LICENSE.txt", "the licence");
  write(program / "THIRD-PARTY-NOTICES.txt", "the notices");
  write(program / "secret.txt", "not for the page");
  write(program / "license.txt", "other case");

  EXPECT_EQ(resource_text(program, "LICENSE.txt").value(), "the licence");
  EXPECT_EQ(resource_text(program, "THIRD-PARTY-NOTICES.txt").value(), "the notices");
  // The first three names lead to files that do exist, so their refusal has to come from the name
  // and not from a failed open.
  for (const char* name : {"license.txt", "secret.txt", "../program/LICENSE.txt", "", "LICENSE.txt "}) {
    auto text = resource_text(program, name);
    ASSERT_FALSE(text) << name;
    EXPECT_EQ(text.error(), "not a shipped file") << name;
  }
  auto missing = resource_text(program, std::string(lame_library_file));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), std::string(lame_library_file) + ": No such file or directory");
}

}  // namespace
}  // namespace wavelorn::files
