// Other X clients at work on the layer's windows: destruction, close
// requests, resizes, unmapping, junk client messages, window-manager state
// and typed keys. What they cause reaches the program at its next
// PeekMessageA, which now and then follows at once.
#include "abuse_driver.h"
#include "outside_junk.h"

#include <functional>

namespace robustness {
namespace {

// What another client does to the X window of a random live window: the
// trace's words for it, and the requests.
using OutsideAct =
    std::function<std::string(AbuseDriver&, WindowState&, testing_support::XClient&, unsigned long window)>;

struct OutsideAction {
    const char* name;
    int weight;
    // Only windows the program showed: mapping a hidden one would make the
    // program's own ShowWindow wait for a map that already happened.
    bool shownOnly;
    OutsideAct act;
};

const OutsideAction actions[] = {
    {"destroyed from outside", 1, false,
     [](AbuseDriver&, WindowState& state, testing_support::XClient& outside, unsigned long window) {
         state.doomed = true;
         outside.destroy(window);
         return std::string("another client destroys the X window of");
     }},
    {"closed from outside", 1, false,
     [](AbuseDriver&, WindowState&, testing_support::XClient& outside, unsigned long window) {
         outside.requestClose(window);
         return std::string("the close request (WM_DELETE_WINDOW) to");
     }},
    {"resized from outside", 1, false,
     [](AbuseDriver& d, WindowState&, testing_support::XClient& outside, unsigned long window) {
         int width = static_cast<int>(d.random.between(0, 1200)),
             height = static_cast<int>(d.random.between(0, 900));
         outside.resize(window, width, height);
         return "another client resizes to " + std::to_string(width) + "x" + std::to_string(height);
     }},
    {"unmapped from outside", 1, true,
     [](AbuseDriver& d, WindowState&, testing_support::XClient& outside, unsigned long window) {
         bool unmap = d.random.percent(50);
         outside.setMapped(window, !unmap);
         return std::string(unmap ? "another client unmaps" : "another client maps");
     }},
    {"junk from outside", 2, false,
     [](AbuseDriver& d, WindowState&, testing_support::XClient& outside, unsigned long window) {
         bool managerState = d.random.percent(50);
         if (managerState)
             sendJunkWindowState(outside, window, d.random);
         else
             sendJunkClientMessage(outside, window, d.random);
         return std::string(managerState ? "window-manager state sent to" : "a junk client message sent to");
     }},
    {"keys from outside", 2, false,
     [](AbuseDriver& d, WindowState&, testing_support::XClient& outside, unsigned long window) {
         typeRandomKey(outside, window, d.random);
         return std::string("keys typed at");
     }},
};

void runOutside(AbuseDriver& d, const OutsideAction& action) {
    WindowState* state = d.randomLiveWindow();
    if (!state || state->caption.empty() || !d.outside() || (action.shownOnly && !state->shown))
        return;
    std::vector<testing_support::WindowId> named = d.outside()->windowsNamed(state->caption);
    if (named.empty())
        return;
    unsigned long window = named.front();
    std::string caption = state->caption;
    d.trace(action.act(d, *state, *d.outside(), window) + " \"" + caption + "\"");
    if (d.random.percent(40))
        d.pumpMessages(200);
}

} // namespace

void addOutsideSteps(std::vector<Step>& steps) {
    for (const OutsideAction& action : actions)
        steps.push_back({action.name, action.weight, [&action](AbuseDriver& d) { runOutside(d, action); }});
}

} // namespace robustness
