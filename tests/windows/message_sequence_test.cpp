// The messages a window procedure receives, from the project's layer and from
// Wine, for the same program (message_recorder) driven the same way: created
// and shown as the demos do, resized by another client, Escape pressed and
// released at once, closed by the window manager's close request. After the table of
// deliberate omissions (recorded_sequence.cpp) is applied, the two sequences
// must be the same, sent and posted, with the same parameters and the same
// calls around them: WM_SIZE at creation and on the resize, Escape's
// WM_KEYDOWN and its lParam bits, the sent message ahead of the posted one
// and the posted one ahead of the key's release, which is input,
// WM_CLOSE then WM_DESTROY, WM_QUIT after the messages posted around it, and
// the quit code as the exit code.
#include "wine.h"

#include "demo_session.h"
#include "recorded_sequence.h"

#include <chrono>
#include <iostream>
#include <thread>

namespace windows_tests {
namespace {

using namespace testing_support;

const std::string recorderExe = windowsProgramPath("message_recorder");
const DemoProgram recorderOnLayer{"message_recorder", MESSAGE_RECORDER_PATH, "SEQUENCE"};
const DemoProgram recorderUnderWine{"message_recorder.exe", recorderExe.c_str(), "message_recorder.exe"};

constexpr int recordTimeoutMs = 10000;
constexpr int quitCode = 7;

// Lines the program prints once each step has had its effect, and that both
// sequences must hold for the comparison to mean anything.
const char loopStarted[] = "begin loop";
const char resized[] = "sent 0005 0 1e00280";   // WM_SIZE, SIZE_RESTORED, 640x480
const char escapeHandled[] = "posted 0401 1 0"; // WM_USER + 1, posted while handling Escape
const char escapeReleased[] = "posted 0101 1b c0010001";
const char quitTaken[] = "quit 7";

struct RecordedRun {
    std::vector<Record> records;
    ExitStatus status;
    std::string output;
};

bool hasLine(const std::string& output, const std::string& line) {
    for (const Record& record : parseRecords(output))
        if (record.text == line)
            return true;
    return false;
}

// Waits until the program has printed `line`; a step that never has its
// effect shows in the comparison, so the run goes on either way.
void awaitLine(ChildProcess& process, const std::string& line) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(recordTimeoutMs);
    while (!hasLine(process.stderrText(), line) && process.running() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

RecordedRun recordRun(const DemoProgram& program, const Launch& launch) {
    RecordedRun run;
    DemoSession session(program, ServerSetup{}, launch);
    WindowId window = session.observer.waitForViewableWindow(mainWindowName, wineStartTimeoutMs);
    if (window) {
        awaitLine(session.process, loopStarted);
        session.observer.resize(window, 640, 480);
        awaitLine(session.process, resized);
        // Pressed and released at once, as a quick tap arrives: the release is
        // mostly read before the press is handled, and what the handler posts
        // must still come before it.
        session.observer.pressKey(window, "Escape");
        awaitLine(session.process, escapeReleased);
        session.observer.requestClose(window);
    }
    run.status = session.process.wait(wineExitTimeoutMs);
    run.output = session.process.stderrText();
    run.records = parseRecords(run.output);
    return run;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class MessageSequence : public UnderWine<testing::Test> {};

TEST_F(MessageSequence, LayerAndWineDeliverTheSameMessagesOnceOmissionsAreTakenOut) {
    ASSERT_TRUE(windowsProgramBuilt(recorderExe));
    RecordedRun layer = recordRun(recorderOnLayer, {});
    RecordedRun wine = recordRun(recorderUnderWine, wineLaunch());

    for (const RecordedRun* run : {&layer, &wine}) {
        SCOPED_TRACE(run == &layer ? "on the layer" : "under Wine");
        ASSERT_FALSE(run->status.timedOut) << "still running after the close request; output:\n"
                                           << run->output;
        EXPECT_TRUE(run->status.exited) << "ended by signal " << run->status.signal;
        EXPECT_EQ(run->status.code, quitCode) << "WinMain returns the quit code";
        for (const char* line : {loopStarted, resized, escapeHandled, escapeReleased, quitTaken})
            EXPECT_TRUE(hasLine(run->output, line)) << "no \"" << line << "\"; output:\n" << run->output;
    }

    std::vector<int> takenFromLayer, takenFromWine;
    std::vector<std::string> layerLines = comparableLines(layer.records, &takenFromLayer);
    std::vector<std::string> wineLines = comparableLines(wine.records, &takenFromWine);
    for (std::size_t i = 0; i < omissions.size(); ++i)
        std::cout << "[ omitted  ] " << omissions[i].what << ": " << takenFromLayer[i] << " from the layer, "
                  << takenFromWine[i] << " from Wine\n";
    EXPECT_EQ(layerLines, wineLines) << "- the layer only, + Wine only:\n"
                                     << joined(diff(layerLines, wineLines));
}

} // namespace
} // namespace windows_tests
