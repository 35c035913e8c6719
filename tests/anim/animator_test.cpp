#include <gtest/gtest.h>

#include "engine/anim/animator.h"

using namespace engine;

TEST(AnimatorSmoke, Builds) { EXPECT_EQ(Animator::StringToHash("Run"), AnimHash("Run")); }
