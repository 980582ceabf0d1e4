// "Did you mean": the closest known name within a slip of the fingers, or nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/option_table.h"
#include "core/suggest.h"

namespace brontavel {
namespace {

TEST(Suggest, ClosestNameWithinAFewEdits) {
  const std::vector<std::string> names = {"star_count", "layers", "speed", "velqsta", "velqscr",
                                          "--output", "--frames"};
  const struct {
    const char* written;
    const char* suggested;
  } cases[] = {
      {"star_cont", "star_count"},  // a letter left out
      {"star_coount", "star_count"},  // one too many
      {"sped", "speed"},
      {"layres", "layers"},       // two neighbours swapped
      {"VELQSTA", "velqsta"},     // case does not count
      {"velqscx", "velqscr"},
      {"--ouptut", "--output"},
      {"--farmes", "--frames"},
      {"colour", ""},             // nothing near
      {"x", ""},                  // one letter is never close to a word
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ClosestName(c.written, names), c.suggested) << c.written;
  EXPECT_EQ(ClosestName("speed", {}), "");
}

TEST(Suggest, UnknownOptionsNameTheClosestLongOption) {
  const OptionRow options[] = {{"output", 'o', "FILE", "the output"}, {"force", 'f', nullptr, "force"}};
  EXPECT_EQ(UnknownOptionMessage("--outpt", options), "unknown option '--outpt' (did you mean '--output'?)");
  EXPECT_EQ(UnknownOptionMessage("--zebra", options), "unknown option '--zebra'");
  EXPECT_EQ(UnknownOptionMessage("-x", options), "unknown option '-x'");
}

TEST(Suggest, HelpWrapsEachOptionBesideItsSpelling) {
  const char* const usage[] = {"FILE"};
  const OptionRow options[] = {
      {"output", 'o', "FILE", "the player to write, replaced whole when complete and never half written"},
      {"a-very-long-option-name", 0, "VALUE", "short"},
  };
  const ProgramOptions program{"tool", "does things", usage, "Does things.", options, "Notes."};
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
            "Notes.\n");
}

}  // namespace
}  // namespace brontavel
