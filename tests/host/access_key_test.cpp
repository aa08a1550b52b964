/*
 * Checks the bridge's access key: generated keys must be 32 lowercase hex digits and differ
 * between calls, and matching must accept nothing but the identical text.
 */
#include "bridge/access_key.h"

#include <gtest/gtest.h>

#include <regex>

namespace wavelorn::bridge {
namespace {

TEST(AccessKey, IsSixteenRandomBytesInHex) {
  const auto first = AccessKey::generate();
  const auto second = AccessKey::generate();
  EXPECT_TRUE(std::regex_match(first.text(), std::regex("[0-9a-f]{32}")));
  EXPECT_NE(first.text(), second.text());
}

TEST(AccessKey, MatchesOnlyTheExactText) {
  const AccessKey key("0123456789abcdef0123456789abcdef");
  EXPECT_TRUE(key.matches("0123456789abcdef0123456789abcdef"));
  // Only the case of the last digit differs, so matching is case-sensitive.
  EXPECT_FALSE(key.matches("0123456789abcdef0123456789abcdeF"));
  EXPECT_FALSE(key.matches("0123456789abcdef0123456789abcde"));
  EXPECT_FALSE(key.matches("0123456789abcdef0123456789abcdef0"));
  EXPECT_FALSE(key.matches(""));
}

}  // namespace
}  // namespace wavelorn::bridge
