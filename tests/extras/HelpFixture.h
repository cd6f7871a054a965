/*
 * Gives each help test a fresh hook state whose program path lies in a temporary folder, and
 * collects warning-box texts in a vector; TearDown closes windows and clears both handlers before
 * cleaning the state.
 */
#pragma once
// Everything the help hook keeps process-wide, put back after each test.
#include "extras/HelpHook.h"
#include "extras/HelpWindow.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class HelpHookState : public ::testing::Test {
protected:
    void SetUp() override {
        cb::extras::HHSetupState({"prog"}, dir.file("prog"));
        // Warnings are collected rather than shown, so tests compare their exact texts.
        cb::extras::HHWarningBox() = [this](const std::string& text) { warnings.push_back(text); };
    }
    void TearDown() override {
        cb::extras::HHCloseAll();
        cb::extras::HHWarningBox() = nullptr;
        cb::extras::ApplicationHelpEvent() = nullptr;
        cb::extras::HHCleanupState();
    }
    cbtest::TempDir dir;
    std::vector<std::string> warnings;
};
