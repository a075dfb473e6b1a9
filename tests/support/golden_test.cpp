// A golden comparison that fails leaves the actual picture for review under
// the build folder, never in the source tree.
#include "support/golden.h"

#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(Golden, AFailedComparisonWritesTheActualPictureUnderTheBuildFolder)
{
    const std::string name = "speed_screen";
    const std::string in_tree = std::string(QORDA_SOURCE_DIR) + "/tests/display/golden/" + name + ".actual.pbm";
    const std::string in_build = std::string(QORDA_BINARY_DIR) + "/golden-actual/" + name + ".actual.pbm";
    std::remove(in_build.c_str());
    std::array<uint8_t, 1024> blank{};
    const std::string result = golden_compare(name, blank);
    EXPECT_TRUE(has(result, "pixels differ")) << result;
    EXPECT_TRUE(has(result, in_build)) << result;
    EXPECT_TRUE(file_exists(in_build));
    EXPECT_FALSE(file_exists(in_tree));
    std::remove(in_build.c_str());
}

}  // namespace
