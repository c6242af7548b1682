#pragma once
#include <gtest/gtest.h>

#include <exception>
#include <iostream>
#include <string>

#include "harness/GameSession.h"

// Saves what the window shows once a test has failed, as <suite>.<test>.png in the working
// directory, for the developer to look at.
inline void SaveWindowIfFailed(e2e::GameSession& session) {
    if (!testing::Test::HasFailure()) return;
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string path = std::string(info->test_suite_name()) + "." + info->name() + ".png";
    try {
        if (session.Grab().SavePng(path))
            std::cerr << "the window after the failure: " << path << '\n';
    } catch (const std::exception& e) {
        std::cerr << "cannot capture the window after the failure: " << e.what() << '\n';
    }
}
