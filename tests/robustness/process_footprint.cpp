/*
 * Measures the process's open descriptors, resident memory and threads, plus the top-level X
 * windows that the outside client sees. It writes them as one line that `parse` reads back.
 */
#include "process_footprint.h"

#include "process_usage.h"

#include <cstdio>
#include <sstream>
#include <unistd.h>

namespace robustness {

std::string Footprint::text() const {
    std::ostringstream out;
    out << "descriptors " << descriptors << " residentKb " << residentKb << " threads " << threads
        << " topLevelWindows " << topLevelWindows;
    return out.str();
}

// Succeeds only when all four fields are read, in the order and wording that `text` writes them.
bool Footprint::parse(const std::string& text, Footprint& footprint) {
    return std::sscanf(text.c_str(), "descriptors %d residentKb %ld threads %d topLevelWindows %d",
                       &footprint.descriptors, &footprint.residentKb, &footprint.threads,
                       &footprint.topLevelWindows) == 4;
}

Footprint measureFootprint(testing_support::XClient& outside) {
    Footprint footprint;
    footprint.descriptors = testing_support::openFileCount(getpid());
    footprint.residentKb = testing_support::residentKiB(getpid());
    footprint.threads = testing_support::threadCount(getpid());
    // Counted from the outside client's view of the server, so it covers windows the layer leaves
    // there.
    footprint.topLevelWindows = static_cast<int>(outside.topLevelWindows().size());
    return footprint;
}

} // namespace robustness
