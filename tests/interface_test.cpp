#include <gtest/gtest.h>
#include "fixtures.h"
TEST(Placeholder, Builds) { EXPECT_TRUE(true); }
