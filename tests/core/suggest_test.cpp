// "Did you mean": the nearest known name to a slip of the keyboard, and none for a word that
// is no slip of any.
#include "core/suggest.h"

#include <gtest/gtest.h>

#include "core/option_table.h"

#include <string_view>
#include <vector>

namespace brontavel {
namespace {

// Each pair is measured both ways round, since the distance must not depend on which word comes
// first. A swap of neighbours costs one, so tsar to star is 1 and not two replacements; kitten to
// sitting takes two replacements and one insert.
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
  // The order matters: rotate_q is one replacement away from both rotate_x and rotate_y, and the
  // earlier entry is returned.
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
      {"SPEED", "speed"},           // case does not count
      {"speeeeed", ""},             // three edits in eight letters are no slip
      {"colour", ""},               // no slip of any key
      {"x", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ClosestName(c.typed, keys), c.expected) << c.typed;
  // One insert turns velqsa into velqsta, but velqdat needs a replacement and an insert, so the
  // nearer name wins although it stands second.
  EXPECT_EQ(ClosestName("velqsa", std::vector<std::string_view>{"velqdat", "velqsta"}),
            "velqsta");
  // The hint brings its own leading separator, or is empty, so it can be appended to a message as
  // it is.
  EXPECT_EQ(DidYouMean("star_cont", keys), "; did you mean 'star_count'?");
  EXPECT_EQ(DidYouMean("colour", keys), "");
}

TEST(Suggest, UnknownOptionsNameTheClosestLongOption) {
  const OptionRow options[] = {{"output", 'o', "FILE", "the output"}, {"force", 'f', nullptr, "force"}};
  EXPECT_EQ(UnknownOptionMessage("--outpt", options), "unknown option '--outpt' (did you mean '--output'?)");
  EXPECT_EQ(UnknownOptionMessage("--zebra", options), "unknown option '--zebra'");
  // A short option gets no suggestion, even though the table has one-letter options.
  EXPECT_EQ(UnknownOptionMessage("-x", options), "unknown option '-x'");
}

TEST(Suggest, HelpWrapsEachOptionBesideItsSpelling) {
  const char* const usage[] = {"FILE"};
  // Descriptions start at column 24. The first one breaks after "and" because "never" would bring
  // the line to 83 characters. The second option has no letter, so blanks take its place, and with
  // its indent the spelling is 37 characters long; that overruns column 24 and moves the
  // description to a line of its own.
  const OptionRow options[] = {
      {"output", 'o', "FILE", "the player to write, replaced whole when complete and never half written"},
      {"a-very-long-option-name", 0, "VALUE", "short"},
  };
  const ProgramOptions program{"tool", "does things", usage, "Does things.", options, "Notes.", "0 when done."};
  EXPECT_EQ(HelpText(program),
            "usage: tool FILE\n"
            "\n"
            "Does things.\n"
            "\n"
            "  -o, --output FILE     the player to write, replaced whole when complete and\n"
            "                        never half written\n"
            "      --a-very-long-option-name VALUE\n"
            "                        short\n"
            "\n"
            "Notes.\n"
            "\n"
            "Exit status: 0 when done.\n");
}

}  // namespace
}  // namespace brontavel
