// ODE opens once for the whole test run, as it does for the game.
#include <gtest/gtest.h>

#include "engine/physics/PhysWorld.h"

namespace {
class PhysicsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { PhysicsInit(); }
    void TearDown() override { PhysicsShutdown(); }
};
const auto* const g_Env = ::testing::AddGlobalTestEnvironment(new PhysicsEnvironment);
}  // namespace
