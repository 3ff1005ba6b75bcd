#include "runtime/Runtime.h"

#include <gtest/gtest.h>

TEST(Runtime, Builds) {
    glint::Runtime rt;
    rt.step();
    EXPECT_EQ(rt.frame(), 1u);
}
