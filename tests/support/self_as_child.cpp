#include "self_as_child.h"

#include <cstring>
#include <unistd.h>

namespace testing_support {
namespace {

std::string& path() {
    static std::string self;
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
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 1;
    path().assign(self, static_cast<size_t>(length));
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(makeEnvironment());
    return RUN_ALL_TESTS();
}

} // namespace testing_support
