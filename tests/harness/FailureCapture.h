#pragma once
#include <gtest/gtest.h>

#include <exception>
#include <iostream>
#include <string>

#include "harness/GameSession.h"

// The name of the running test's failure picture in the working directory:
// <suite>.<test>.png, with a parameterised test's slashes turned into dots, so that every test
// and every parameter has a picture of its own.
inline std::string FailurePictureName() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name() + ".png";
    for (char& c : name)
        if (c == '/') c = '.';
    return name;
}

// Saves what the window shows once a test has failed, for the developer to look at, and says
// how the game ended if it is no longer running.
inline void SaveWindowIfFailed(e2e::GameSession& session) {
    if (!testing::Test::HasFailure()) return;
    if (const auto status = session.Game().Poll()) {
        std::cerr << "the game " << status->Describe()
                  << "; its stderr: " << session.Game().Stderr() << '\n';
    }
    const std::string path = FailurePictureName();
    try {
        if (session.Grab().SavePng(path))
            std::cerr << "the window after the failure: " << path << '\n';
    } catch (const std::exception& e) {
        std::cerr << "cannot capture the window after the failure: " << e.what() << '\n';
    }
}
