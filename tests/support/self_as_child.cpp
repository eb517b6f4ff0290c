#include "self_as_child.h"

#include "process_usage.h"

#include <cstring>
#include <unistd.h>

namespace testing_support {
namespace {

std::string& path() {
    static std::string self = executablePath(getpid());
    return self;
}

} // namespace

const std::string& selfPath() {
    return path();
}

std::vector<std::string> childArguments(const char* action) {
    return {selfPath(), "--child", action};
}

int runTestsOrChild(int argc, char** argv, int (*runChild)(const std::string& action),
                    testing::Environment* (*makeEnvironment)()) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argv[2]);
    if (selfPath().empty())
        return 1;
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(makeEnvironment());
    return RUN_ALL_TESTS();
}

} // namespace testing_support
