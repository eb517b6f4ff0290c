/*
 * Turns Results into one line about the machine and the run, then a Markdown table, then a list of
 * the runs that failed. Rows come per scene in a fixed order, primitives and then cubes, followed
 * by the layer rows on X11. Figures measured over many rounds go through summarize and appear as
 * median, 95% interval and range, with verdictOnMedian marking medians whose interval reaches
 * across the goal. Figures measured once, instructions and allocations, are compared directly with
 * their bound.
 */
#include "report.h"

#include "statistics.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <sys/utsname.h>
#include <thread>

namespace {

// A single double is formatted with the pattern into a 64-byte buffer; longer text is cut at 63
// characters.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// "0.991 [0.985, 0.998] (0.803–1.204)"
std::string ratioCell(const Summary& summary) {
    // A Summary of no entries prints "not measured" instead of its numbers.
    if (summary.count == 0)
        return "not measured";
    return format("%.3f", summary.median) + " [" + format("%.3f", summary.low) + ", " +
           format("%.3f", summary.high) + "] (" + format("%.3f", summary.min) + "–" +
           format("%.3f", summary.max) + ")";
}

std::string verdict(bool met) {
    return met ? "yes" : "**no**";
}

// The verdict on a median against a goal (at least or at most the bound),
// saying when the 95% interval reaches across the bound: then the noise of
// the method, not the programs, decides the side the median fell on.
std::string verdictOnMedian(const Summary& summary, double bound, bool atLeast) {
    // With atLeast, a bound of 0.98, a median of 0.99 and a low of 0.975, the goal is met but not
    // decided, giving "yes (within the noise)"; a median of 0.97 with a high of 0.979 gives a
    // decided "**no**".
    bool met = atLeast ? summary.median >= bound : summary.median <= bound;
    bool decided = atLeast ? (met ? summary.low >= bound : summary.high < bound)
                           : (met ? summary.high <= bound : summary.low > bound);
    return std::string(met ? "yes" : "**no**") + (decided ? "" : " (within the noise)");
}

std::string cpuModel() {
    // The text after the first "model name" line's colon and space is returned; "unknown" when no
    // such line is found.
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line))
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2);
    return "unknown";
}

// The header and separator are written in the constructor, so each row call appends one line and
// must fill all seven columns.
class Table {
  public:
    Table() {
        text_ << "| Figure | Program | Demo | Reference | Demo / reference: median [95% CI] (min–max) | Goal "
                 "| Met |\n"
              << "|---|---|---|---|---|---|---|\n";
    }
    void row(const std::string& figure, const std::string& program, const std::string& demo,
             const std::string& reference, const std::string& ratio, const std::string& goal,
             const std::string& met) {
        text_ << "| " << figure << " | " << program << " | " << demo << " | " << reference << " | " << ratio
              << " | " << goal << " | " << met << " |\n";
    }
    std::string str() const { return text_.str(); }

  private:
    std::ostringstream text_;
};

// Lowercase hexadecimal with a 0x prefix; 42 gives "0x2a".
std::string hex(int value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

// Values are rounded to whole numbers: a median of 12 with a range of 11 to 14 gives "12 (11–14)".
std::string rangeCell(const Summary& summary) {
    return format("%.0f", summary.median) + " (" + format("%.0f", summary.min) + "–" +
           format("%.0f", summary.max) + ")";
}

// The rows of what was measured for one demo; a phase that was not run, or
// whose runs all failed, has no row (the failures are listed below the table).
void sceneRows(Table& table, const std::string& name, const SceneResults& scene, const Results& results) {
    bool wayland = results.system == WindowSystem::wayland;
    // On X11 the label is the program name alone; on Wayland it also names which kind of reference
    // was used.
    std::string program = "`" + name + "_demo`" +
                          (!wayland                   ? ""
                           : results.framedReferences ? " (Wayland, framed reference)"
                                                      : " (Wayland)");
    std::string formatName = wayland ? "EGL config " : "fbconfig ";

    if (scene.pictureChecked)
        table.row(
            "Same picture (frame " + std::to_string(hashedFrame) + " under a stepped clock) and pixel format",
            program, formatName + hex(scene.demoFbConfigId), formatName + hex(scene.referenceFbConfigId),
            scene.samePicture ? "identical frame" : "**frames differ**", "identical",
            verdict(scene.samePicture && scene.sameFormat));

    // Both frame-rate rows need at least one round whose three runs all finished; the A/A row has
    // no demo cell and no goal.
    if (!scene.fpsRatios.empty()) {
        Summary fps = summarize(scene.fpsRatios);
        table.row("Frame rate, frames/s (median of " + std::to_string(fps.count) + " runs of " +
                      format("%.0f", frameRateWindowSeconds) + " s)",
                  program, format("%.0f", median(scene.demoFps)), format("%.0f", median(scene.referenceFps)),
                  ratioCell(fps), "≥ 0.98", verdictOnMedian(fps, 0.98, true));
        table.row("Frame rate A/A: the reference against itself (noise of the method)", program, "",
                  format("%.0f", median(scene.referenceFps)), ratioCell(summarize(scene.referenceAaRatios)),
                  "-", "-");
    }

    if (scene.instructionsMeasured) {
        // A ratio of 1.01e6 to 1.0e6 prints "1.0100 (+10000 per frame)" and meets the 1.02 bound.
        double ratio = scene.demoInstructions / scene.referenceInstructions;
        table.row("Instructions per frame, whole process (callgrind, frames " +
                      std::to_string(instructionsFromFrame) + "–" + std::to_string(instructionsToFrame) + ")",
                  program, format("%.0f", scene.demoInstructions),
                  format("%.0f", scene.referenceInstructions),
                  format("%.4f", ratio) + " (" +
                      format("%+.0f", scene.demoInstructions - scene.referenceInstructions) + " per frame)",
                  "≤ 1.02", verdict(ratio <= 1.02));
    }

    if (!scene.startupRatios.empty()) {
        Summary startup = summarize(scene.startupRatios);
        table.row("Start-up, exec to the return of the first SwapBuffers, ms (median of " +
                      std::to_string(startup.count) + " pairs)",
                  program, format("%.1f", median(scene.demoStartupMs)),
                  format("%.1f", median(scene.referenceStartupMs)), ratioCell(startup), "≤ 1.05",
                  verdictOnMedian(startup, 1.05, false));
    }
    // Round trips and CreateWindow requests are counted on X11 only.
    if (!scene.startupRatios.empty() && !wayland) {
        Summary demoTrips = summarize(scene.demoRoundTrips);
        Summary referenceTrips = summarize(scene.referenceRoundTrips);
        // The goal is a demo median at most two round trips above the reference's; 14 against 12
        // prints "+2" and is met.
        table.row("Round trips to the X server before the first frame (median, min–max)", program,
                  rangeCell(demoTrips), rangeCell(referenceTrips),
                  format("%+.0f", demoTrips.median - referenceTrips.median), "≤ +2",
                  verdict(demoTrips.median <= referenceTrips.median + 2));
        // The demos have one GL window: one CreateWindow request in every run.
        Summary demoWindows = summarize(scene.demoCreateWindows);
        Summary referenceWindows = summarize(scene.referenceCreateWindows);
        // The verdict uses the minimum and maximum, not the median, so a single run with another
        // count fails it.
        table.row("X `CreateWindow` requests before the first frame (median, min–max)", program,
                  rangeCell(demoWindows), rangeCell(referenceWindows),
                  format("%+.0f", demoWindows.median - referenceWindows.median), "1 (one GL window)",
                  verdict(demoWindows.min == 1 && demoWindows.max == 1));
    }
    if (scene.instructionsMeasured) {
        // The start-up counts come from the first callgrind dump, so the same instructionsMeasured
        // flag covers this row.
        double ratio = scene.demoStartupInstructions / scene.referenceStartupInstructions;
        table.row("Start-up work: instructions from exec to the return of the first SwapBuffers (callgrind, "
                  "shaders compiled on both sides)",
                  program, format("%.0f", scene.demoStartupInstructions),
                  format("%.0f", scene.referenceStartupInstructions),
                  format("%.4f", ratio) + " (" +
                      format("%+.0f", scene.demoStartupInstructions - scene.referenceStartupInstructions) +
                      ")",
                  "≤ 1.02", verdict(ratio <= 1.02));
    }

    if (scene.allocationsMeasured) {
        // Both allocation rows compare the per-frame averages for exact equality, so any
        // difference in the marked frames fails them.
        table.row("Heap allocations per frame (frames " + std::to_string(allocationsFromFrame) + "–" +
                      std::to_string(allocationsToFrame) + ")",
                  program, format("%.3f", scene.demoAllocations), format("%.3f", scene.referenceAllocations),
                  format("%+.3f", scene.demoAllocations - scene.referenceAllocations) + " per frame", "equal",
                  verdict(scene.demoAllocations == scene.referenceAllocations));
        table.row("Bytes allocated per frame", program, format("%.1f", scene.demoBytes),
                  format("%.1f", scene.referenceBytes),
                  format("%+.1f", scene.demoBytes - scene.referenceBytes) + " per frame", "equal",
                  verdict(scene.demoBytes == scene.referenceBytes));
    }

    if (!scene.peakRatios.empty()) {
        // The memory ratio is taken from the paired reference run of each frame-rate round.
        Summary peak = summarize(scene.peakRatios);
        table.row("Peak resident memory, MiB (median of the frame-rate runs)", program,
                  format("%.1f", median(scene.demoPeakMb)), format("%.1f", median(scene.referencePeakMb)),
                  ratioCell(peak), "≤ 1.05", verdictOnMedian(peak, 1.05, false));
    }
}

} // namespace

// The header gives local time, the core count from hardware_concurrency, the CPU model and the
// kernel release, then BENCH_RENDERER when set and not empty and BENCH_SOURCES whenever set.
std::string formatReport(const Results& results) {
    std::ostringstream out;
    std::time_t now = std::time(nullptr);
    char date[64];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M %Z", std::localtime(&now));
    utsname system{};
    uname(&system);
    out << "Measured " << date << " on " << std::thread::hardware_concurrency() << " cores of " << cpuModel()
        << ", Linux " << system.release;
    if (const char* renderer = std::getenv("BENCH_RENDERER"); renderer && *renderer)
        out << ", " << renderer;
    if (const char* sources = std::getenv("BENCH_SOURCES"))
        out << ", sources at " << sources;
    out << ".\n\n";

    Table table;
    // Scenes are looked up by these two names, so a scene stored under any other name gets no
    // rows.
    for (const char* name : {"primitives", "cubes"}) {
        auto found = results.scenes.find(name);
        if (found != results.scenes.end())
            sceneRows(table, name, found->second, results);
    }
    const LayerResults& layer = results.layer;
    if (layer.measured) {
        // The poll with nothing pending has a goal of at most 1.5 times XPending's cost: 45 ns
        // against 30 ns gives 1.500 and is met.
        double peekRatio = layer.peekNs / layer.rawPollNs;
        table.row("`PeekMessageA` with nothing pending, ns (against `XPending` on the layer's connection)",
                  "layer", format("%.1f", layer.peekNs), format("%.1f", layer.rawPollNs),
                  format("%.3f", peekRatio), "≤ 1.5", verdict(peekRatio <= 1.5));
        // The posted-message cost is shown against the same raw poll, with no goal or verdict.
        table.row("Posted message round trip: `PostMessageA`, `PeekMessageA`, `DispatchMessageA`, ns",
                  "layer", format("%.1f", layer.postRoundTripNs), format("%.1f", layer.rawPollNs),
                  format("%.3f", layer.postRoundTripNs / layer.rawPollNs), "-", "-");
    }
    out << table.str();

    bool anyFailure = false;
    for (const auto& [name, scene] : results.scenes)
        for (const std::string& failure : scene.failures) {
            // The heading is written once, before the first failure, and only when some scene has
            // one.
            if (!anyFailure)
                out << "\nRuns that failed (left out of the figures):\n\n";
            anyFailure = true;
            out << "- " << name << ": " << failure << "\n";
        }
    // The layer's failure is written on its own line, with no scene name.
    if (!layer.failure.empty())
        out << "\n- " << layer.failure << "\n";
    return out.str();
}
