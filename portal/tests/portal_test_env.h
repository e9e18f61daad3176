#pragma once

#include "os/shell/message_box.h"

#include <vector>

// What every portal test runs with, set up once per test program before the first test
// (the game tables resolve their skin images on first use): the skin package the
// program ships, the built-in page table, and system boxes recorded instead of shown.
namespace portaltest {

// The system boxes shown since the program started.
const std::vector<os::MessageBoxRequest>& SystemBoxes();

} // namespace portaltest

#include "core/world.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

namespace portaltest {

// The demo world's account logged in to the stand-in core (the world may be changed
// first through SetUpWorld), in a temporary home.
class DemoAccount : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Called before the login with the demo world; changes to it are what the core serves.
    virtual void SetUpWorld(RZWorld&) { }

    zqtest::TempHome m_home;
};

} // namespace portaltest
