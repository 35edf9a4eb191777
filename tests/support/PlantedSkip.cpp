// One test that skips: the self-test tests/scripts/planted-skip-fails.sh expects the program to fail
// and to name it.
#include <gtest/gtest.h>

TEST(Planted, Skip)
{
    GTEST_SKIP() << "planted";
}
