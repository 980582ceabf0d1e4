// "Did you mean": the nearest known name to a slip of the keyboard, and none for a word that
// is no slip of any.
#include "core/suggest.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace brontavel {
namespace {

TEST(Suggest, EditDistanceCountsInsertsDeletesReplacementsAndSwaps) {
  struct Case {
    std::string_view a, b;
    size_t distance;
  };
  const Case cases[] = {
      {"", "", 0},          {"star_count", "star_count", 0}, {"star_cont", "star_count", 1},
      {"starr_count", "star_count", 1}, {"stax_count", "star_count", 1},
      {"tsar_count", "star_count", 1},  {"", "abc", 3}, {"kitten", "sitting", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EditDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
    EXPECT_EQ(EditDistance(c.b, c.a), c.distance) << c.b << " / " << c.a;
  }
}

TEST(Suggest, ClosestNameIsTheNearestNearEnoughOne) {
  const std::vector<std::string_view> keys = {"star_count", "layers", "mode", "speed",
                                              "rotate_x", "rotate_y"};
  struct Case {
    std::string_view typed, expected;
  };
  const Case cases[] = {
      {"star_cont", "star_count"},  // one letter missing
      {"laeyrs", "layers"},         // two letters swapped
      {"rotate_q", "rotate_x"},     // equals: the first wins
      {"mdoe", "mode"},
      {"colour", ""},               // no slip of any key
      {"x", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ClosestName(c.typed, keys), c.expected) << c.typed;
  EXPECT_EQ(ClosestName("velqsa", std::vector<std::string_view>{"velqdat", "velqsta"}),
            "velqsta");
  EXPECT_EQ(DidYouMean("star_cont", keys), "; did you mean 'star_count'?");
  EXPECT_EQ(DidYouMean("colour", keys), "");
}

}  // namespace
}  // namespace brontavel
