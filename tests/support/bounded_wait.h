// Polling for a condition within a bound, for what the tests cannot be told
// about and must look at again.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace testing_support {

// Whether `holds` became true before `timeoutMs` ran out; it is asked every `pollMs`.
inline bool waitUntil(const std::function<bool()>& holds, int timeoutMs, int pollMs = 20) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    return true;
}

} // namespace testing_support
