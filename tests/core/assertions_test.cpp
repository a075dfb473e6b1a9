// assertions_test.cpp: the programming errors are asserted in every build
// but the one the instrument ships (Release, MinSizeRel).
#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Assertions, AreOnInEveryBuildButTheShippedOne)
{
    const bool shipped = strcmp(QORDA_BUILD_TYPE, "Release") == 0 || strcmp(QORDA_BUILD_TYPE, "MinSizeRel") == 0;
#ifdef NDEBUG
    EXPECT_TRUE(shipped) << "NDEBUG in the " << QORDA_BUILD_TYPE << " build";
#else
    EXPECT_FALSE(shipped) << "assertions on in the " << QORDA_BUILD_TYPE << " build";
#endif
}

}  // namespace
