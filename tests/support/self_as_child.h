// Test programs whose cases re-run the program itself as a child, to act in a
// fresh process (a process-wide display mode, a connection never opened).
// main() hands its arguments here: "--child ACTION" runs the action and exits
// with its result; anything else runs the tests with the environment that
// makeEnvironment makes (only then, so a child makes none).
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

// The test program's own path, for starting it as a child.
const std::string& selfPath();
// The arguments that make the program run one action as a child.
std::vector<std::string> childArguments(const char* action);

int runTestsOrChild(int argc, char** argv, int (*runChild)(const std::string& action),
                    testing::Environment* (*makeEnvironment)());

} // namespace testing_support
