/*
 * Turns weston-debug's scene-graph text into SceneViews: a line starting "View " after its tabs
 * opens a new entry filled from that head line, and a later "position:" line gives the entry its
 * corner and size. Lines before the first head, and any others, are skipped.
 */
#include "scene_graph.h"

#include <cstdio>
#include <sstream>

namespace wayland_testing {
namespace {

// The head line reads "View N (role R, PID P, surface ID S, DESCRIPTION, 0xADDR):"
// where a toplevel's description is "top-level window 'TITLE' of APP_ID"
// (either part may be missing).
void parseHead(const std::string& line, SceneView& view) {
    auto roleAt = line.find("(role ");
    auto comma = line.find(", PID ", roleAt);
    if (roleAt == std::string::npos || comma == std::string::npos)
        return;
    view.role = line.substr(roleAt + 6, comma - roleAt - 6);
    // stol reads the digits after ", PID " and stops at the next comma; it throws when no number
    // follows.
    view.pid = pid_t(std::stol(line.substr(comma + 6)));

    // Searched from the end, as the address is the head line's last part.
    auto descriptionEnd = line.rfind(", 0x");
    const std::string windowMark = "top-level window '";
    auto titleAt = line.find(windowMark);
    if (titleAt != std::string::npos) {
        titleAt += windowMark.size();
        auto titleEnd = line.find('\'', titleAt);
        view.title = line.substr(titleAt, titleEnd - titleAt);
        // For "'T' of A, 0x5):" the title is T, and appId starts five characters after the closing
        // quote, past "' of ", ending before ", 0x": A.
        if (line.compare(titleEnd + 1, 4, " of ") == 0 && descriptionEnd != std::string::npos)
            view.appId = line.substr(titleEnd + 5, descriptionEnd - titleEnd - 5);
    } else if (auto appAt = line.find("window of ");
               appAt != std::string::npos && descriptionEnd != std::string::npos) {
        // Ten is the length of "window of ".
        view.appId = line.substr(appAt + 10, descriptionEnd - appAt - 10);
    }
}

} // namespace

std::vector<SceneView> parseSceneGraph(const std::string& text) {
    std::vector<SceneView> views;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        auto start = line.find_first_not_of('\t');
        if (start == std::string::npos)
            continue;
        std::string content = line.substr(start);
        if (content.compare(0, 5, "View ") == 0) {
            views.emplace_back();
            parseHead(content, views.back());
            continue;
        }
        if (views.empty())
            continue;
        SceneView& view = views.back();
        int x1, y1, x2, y2;
        // "position: (10, 20) -> (810, 620)" gives x 10, y 20, width 800, height 600; a later
        // position line for the same view replaces it.
        if (std::sscanf(content.c_str(), "position: (%d, %d) -> (%d, %d)", &x1, &y1, &x2, &y2) == 4) {
            view.x = x1;
            view.y = y1;
            view.width = x2 - x1;
            view.height = y2 - y1;
        }
    }
    return views;
}

} // namespace wayland_testing
