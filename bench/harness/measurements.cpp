/*
 * Runs each scene's demo and reference as separate processes under the preloaded probes and folds
 * what the probes write into SceneResults, and runs the layer's benchmark into LayerResults. Every
 * run goes through runProgram, mostly by way of runForFrames, and comes back as a RunResult whose
 * values map holds the probe's keys. recordFailure turns an unfinished run into a line in the
 * scene's failures, and the caller then drops the whole pair or round, so the per-round vectors
 * stay the same length and their entries stay paired. Each timed phase also writes one CSV row per
 * program per round into the workspace. scenes picks the demo and reference paths for the window
 * system, and Results::complete turns the outcome into the harness's exit status.
 */
#include "measurements.h"

#include "program_run.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Each run is started with the probes it needs, named by the paths of the
// build that made them.
std::string preload(std::initializer_list<const char*> libraries) {
    // The libraries are joined with single spaces, so {"a.so", "b.so"} gives "LD_PRELOAD=a.so
    // b.so".
    std::string list;
    for (const char* library : libraries)
        list += (list.empty() ? "" : " ") + std::string(library);
    return "LD_PRELOAD=" + list;
}

// With no slash, find_last_of gives npos and npos + 1 wraps to 0, so the whole string is returned;
// "/x/bin/cubes_demo" gives "cubes_demo".
std::string baseName(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

void progress(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

// Returns true only when it recorded something, so callers chain two or three checks with ||: a
// later run is checked only if the earlier ones finished, and a pair or round adds at most one
// failure.
bool recordFailure(SceneResults& results, const std::string& what, const RunResult& run) {
    if (run.finished)
        return false;
    results.failures.push_back(what + ": " + run.failure);
    progress("  failed: " + results.failures.back());
    return true;
}

// The result file is named by tag and program, such as "startup.cubes_demo.txt", so each run of
// the same tag and program reuses the file and its log, and only the last one is left in the
// workspace. stampExec is set because the program is started directly, with no wrapper before it.
RunResult runForFrames(const Workspace& workspace, const std::string& program, const std::string& tag,
                       std::vector<std::string> environment, double timeoutSeconds = 60) {
    RunRequest request;
    request.command = {program};
    request.environment = std::move(environment);
    request.resultFile = workspace.file(tag + "." + baseName(program) + ".txt");
    request.timeoutSeconds = timeoutSeconds;
    request.stampExec = true;
    return runProgram(request);
}

// Keys the probe did not write read as 0, so a missing measuring window gives 0 frames per second
// instead of a division by zero; 600 frames in 1e9 ns gives 600.
double framesPerSecond(const RunResult& run) {
    double seconds = static_cast<double>(run.value("window_ns")) / 1e9;
    return seconds > 0 ? static_cast<double>(run.value("window_frames")) / seconds : 0;
}

// The cost in one callgrind dump, from its "totals:" line.
long long callgrindTotal(const std::string& path) {
    // Returns 0 when the file is missing or has no "totals:" line, which measureInstructions takes
    // as a missing dump; substr(7) drops the "totals:" prefix and stoll skips the space before the
    // number.
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
        if (line.rfind("totals:", 0) == 0)
            return std::stoll(line.substr(7));
    return 0;
}

} // namespace

// The vectors are function-local statics, built once, so the returned reference stays valid for
// the whole run; framed is only looked at on Wayland.
const std::vector<Scene>& scenes(WindowSystem system, bool framed) {
    static const std::vector<Scene> x11 = {
        {"primitives", BENCH_PRIMITIVES_DEMO, BENCH_PRIMITIVES_REFERENCE},
        {"cubes", BENCH_CUBES_DEMO, BENCH_CUBES_REFERENCE},
    };
    static const std::vector<Scene> wayland = {
        {"primitives", BENCH_PRIMITIVES_DEMO, BENCH_PRIMITIVES_WAYLAND_REFERENCE},
        {"cubes", BENCH_CUBES_DEMO, BENCH_CUBES_WAYLAND_REFERENCE},
    };
    static const std::vector<Scene> waylandFramed = {
        {"primitives", BENCH_PRIMITIVES_DEMO, BENCH_PRIMITIVES_LIBDECOR_REFERENCE},
        {"cubes", BENCH_CUBES_DEMO, BENCH_CUBES_LIBDECOR_REFERENCE},
    };
    if (system == WindowSystem::wayland)
        return framed ? waylandFramed : wayland;
    return x11;
}

// Any failure makes the result incomplete. When everything was asked for, each scene must also
// have the same picture and the same format, and on X11 the layer must have been measured; with a
// partial selection only failures count.
bool Results::complete(bool everything) const {
    for (const auto& [name, scene] : scenes)
        if (!scene.failures.empty() || (everything && (!scene.samePicture || !scene.sameFormat)))
            return false;
    return !everything || system == WindowSystem::wayland || layer.measured;
}

void checkSamePicture(const Workspace& workspace, const Scene& scene, SceneResults& results) {
    // Both programs stop at hashedFrame, the frame the probe hashes, so with hashedFrame at 30
    // each one draws and hashes its thirtieth frame.
    progress(scene.name + ": same picture and pixel format");
    // Under the stepped clock both programs draw the same pose at each frame.
    std::vector<std::string> environment = {preload({BENCH_FRAME_PROBE, BENCH_CLOCK_PROBE}),
                                            "BENCH_HASH_FRAME=" + std::to_string(hashedFrame),
                                            "BENCH_STOP_AFTER_FRAMES=" + std::to_string(hashedFrame)};
    RunResult demo = runForFrames(workspace, scene.demo, "picture", environment);
    RunResult reference = runForFrames(workspace, scene.reference, "picture", environment);
    // On a failed run pictureChecked stays false, so the report shows no picture row for this
    // scene.
    if (recordFailure(results, "picture check of " + baseName(scene.demo), demo) ||
        recordFailure(results, "picture check of " + baseName(scene.reference), reference))
        return;
    results.pictureChecked = true;
    // A hash of 0 counts as no hash, so two runs that both failed to hash never count as the same
    // picture; a frame-buffer id of 0 is treated the same way for the format.
    results.samePicture =
        demo.value("frame_hash") != 0 && demo.value("frame_hash") == reference.value("frame_hash");
    results.demoFbConfigId = static_cast<int>(demo.value("fbconfig_id"));
    results.referenceFbConfigId = static_cast<int>(reference.value("fbconfig_id"));
    results.sameFormat = results.demoFbConfigId != 0 && results.demoFbConfigId == results.referenceFbConfigId;
}

void measureStartup(const Workspace& workspace, const Scene& scene, int rounds, SceneResults& results) {
    progress(scene.name + ": start-up, " + std::to_string(rounds) + " pairs");
    // Each run stops after its first frame, so the probe's startup_ns covers exec to the first
    // SwapBuffers and nothing more.
    std::vector<std::string> environment = {preload({BENCH_FRAME_PROBE}), "BENCH_STOP_AFTER_FRAMES=1"};
    // One pair first, not counted: whatever Mesa still adds to its shader
    // cache at a program's start is there before the counted runs.
    runForFrames(workspace, scene.reference, "startup", environment);
    runForFrames(workspace, scene.demo, "startup", environment);
    std::ofstream log(workspace.file("startup." + scene.name + ".csv"));
    log << "round,program,startup_ms,round_trips,create_windows\n";
    for (int round = 0; round < rounds; ++round) {
        // The two programs take turns at going first.
        RunResult reference, demo;
        // Even rounds start the reference first and odd rounds the demo, so whatever the first run
        // of a pair pays is shared equally between them.
        if (round % 2 == 0) {
            reference = runForFrames(workspace, scene.reference, "startup", environment);
            demo = runForFrames(workspace, scene.demo, "startup", environment);
        } else {
            demo = runForFrames(workspace, scene.demo, "startup", environment);
            reference = runForFrames(workspace, scene.reference, "startup", environment);
        }
        // A failed pair is skipped as a whole, keeping every start-up vector the same length and
        // each ratio tied to its own pair.
        if (recordFailure(results, "start-up of " + baseName(scene.reference), reference) ||
            recordFailure(results, "start-up of " + baseName(scene.demo), demo))
            continue;
        // startup_ns is divided by 1e6 to give milliseconds.
        double referenceMs = static_cast<double>(reference.value("startup_ns")) / 1e6;
        double demoMs = static_cast<double>(demo.value("startup_ns")) / 1e6;
        log << round << ",reference," << referenceMs << "," << reference.value("setup_round_trips") << ","
            << reference.value("setup_create_windows") << "\n"
            << round << ",demo," << demoMs << "," << demo.value("setup_round_trips") << ","
            << demo.value("setup_create_windows") << "\n";
        results.referenceStartupMs.push_back(referenceMs);
        results.demoStartupMs.push_back(demoMs);
        // For example, 42 ms against 40 ms gives a ratio of 1.05, exactly the report's bound for
        // start-up.
        results.startupRatios.push_back(demoMs / referenceMs);
        results.referenceRoundTrips.push_back(static_cast<double>(reference.value("setup_round_trips")));
        results.demoRoundTrips.push_back(static_cast<double>(demo.value("setup_round_trips")));
        results.referenceCreateWindows.push_back(
            static_cast<double>(reference.value("setup_create_windows")));
        results.demoCreateWindows.push_back(static_cast<double>(demo.value("setup_create_windows")));
    }
}

void measureFrameRate(const Workspace& workspace, const Scene& scene, int rounds, SceneResults& results) {
    // Each round runs the reference, the demo and the reference again, three runs, each warming up
    // for frameRateWarmupSeconds and then counting frames over frameRateWindowSeconds.
    progress(scene.name + ": frame rate, " + std::to_string(rounds) +
             " rounds of reference, demo, reference");
    std::vector<std::string> environment = {
        preload({BENCH_FRAME_PROBE}), "BENCH_WARMUP_SECONDS=" + std::to_string(frameRateWarmupSeconds),
        "BENCH_MEASURE_SECONDS=" + std::to_string(frameRateWindowSeconds)};
    std::ofstream log(workspace.file("fps." + scene.name + ".csv"));
    log << "round,program,frames_per_second,peak_resident_kb\n";
    for (int round = 0; round < rounds; ++round) {
        // Progress is printed every tenth round: rounds 1, 11, 21 and so on.
        if (round % 10 == 0)
            progress("  round " + std::to_string(round + 1));
        RunResult before = runForFrames(workspace, scene.reference, "fps", environment);
        RunResult demo = runForFrames(workspace, scene.demo, "fps", environment);
        // The second reference run has its own tag, so its result and log files do not overwrite
        // those of the first.
        RunResult after = runForFrames(workspace, scene.reference, "fps-again", environment);
        if (recordFailure(results, "frame rate of " + baseName(scene.reference), before) ||
            recordFailure(results, "frame rate of " + baseName(scene.demo), demo) ||
            recordFailure(results, "frame rate of " + baseName(scene.reference), after))
            continue;
        log << round << ",reference," << framesPerSecond(before) << "," << before.peakResidentKb << "\n"
            << round << ",demo," << framesPerSecond(demo) << "," << demo.peakResidentKb << "\n"
            << round << ",reference," << framesPerSecond(after) << "," << after.peakResidentKb << "\n";

        // The demo is set against the reference run before it in even rounds
        // and the one after it in odd rounds, so that a drift of the machine
        // over the run cancels out instead of biasing the ratios.
        const RunResult& paired = round % 2 == 0 ? before : after;
        const RunResult& other = round % 2 == 0 ? after : before;
        double referenceFps = framesPerSecond(paired), demoFps = framesPerSecond(demo);
        results.referenceFps.push_back(referenceFps);
        results.demoFps.push_back(demoFps);
        results.fpsRatios.push_back(demoFps / referenceFps);
        // The reference run not paired with the demo is set against the paired one, giving a
        // reference-against-itself ratio that shows the noise of the method; 594 against 600
        // frames per second gives 0.99.
        results.referenceAaRatios.push_back(framesPerSecond(other) / referenceFps);

        // Peak resident memory comes in KiB and is divided by 1024 into MiB, using the same paired
        // reference run as the frame rate.
        double referenceMb = static_cast<double>(paired.peakResidentKb) / 1024;
        double demoMb = static_cast<double>(demo.peakResidentKb) / 1024;
        results.referencePeakMb.push_back(referenceMb);
        results.demoPeakMb.push_back(demoMb);
        results.peakRatios.push_back(demoMb / referenceMb);
    }
}

void measureAllocations(const Workspace& workspace, const Scene& scene, SceneResults& results) {
    progress(scene.name + ": allocations per frame");
    // The alloc probe counts only between the marks, frames 1000 to 2000, and both programs stop
    // at the upper mark.
    std::vector<std::string> environment = {preload({BENCH_FRAME_PROBE, BENCH_ALLOC_PROBE}),
                                            "BENCH_MARK_FROM=" + std::to_string(allocationsFromFrame),
                                            "BENCH_MARK_TO=" + std::to_string(allocationsToFrame),
                                            "BENCH_STOP_AFTER_FRAMES=" + std::to_string(allocationsToFrame)};
    RunResult demo = runForFrames(workspace, scene.demo, "allocations", environment);
    RunResult reference = runForFrames(workspace, scene.reference, "allocations", environment);
    if (recordFailure(results, "allocations of " + baseName(scene.demo), demo) ||
        recordFailure(results, "allocations of " + baseName(scene.reference), reference))
        return;
    // The count covers allocationsToFrame minus allocationsFromFrame frames, 1000 here, so 3000
    // marked allocations give 3.0 per frame.
    double frames = allocationsToFrame - allocationsFromFrame;
    results.demoAllocations = static_cast<double>(demo.value("marked_allocations")) / frames;
    results.referenceAllocations = static_cast<double>(reference.value("marked_allocations")) / frames;
    results.demoBytes = static_cast<double>(demo.value("marked_bytes")) / frames;
    results.referenceBytes = static_cast<double>(reference.value("marked_bytes")) / frames;
    results.allocationsMeasured = true;
}

void measureInstructions(const Workspace& workspace, const Scene& scene, SceneResults& results) {
    // Both programs run under callgrind at the same time, the demo on a second thread and the
    // reference on this one, each writing its own profile.
    progress(scene.name + ": instructions per frame (callgrind, both programs at once)");
    // One rasterizer thread, the stepped clock and no shader cache (both
    // programs compile the same shaders) make the counts repeatable;
    // callgrind's counters are dumped by the probe at the first frame and
    // zeroed and dumped again at the marks.
    auto request = [&](const std::string& program) {
        // Earlier dumps of this profile are removed first, so that a dump left from a previous run
        // cannot be read as this run's.
        RunRequest run;
        std::string profile = workspace.file("callgrind." + baseName(program) + ".out");
        for (const char* number : {"", ".1", ".2"})
            std::remove((profile + number).c_str());
        // Valgrind comes before the program in the command, so stampExec is left unset and no exec
        // time is handed on.
        run.command = {BENCH_VALGRIND, "--tool=callgrind", "--callgrind-out-file=" + profile, program};
        run.environment = {preload({BENCH_FRAME_PROBE, BENCH_CLOCK_PROBE}),
                           "LP_NUM_THREADS=0",
                           "MESA_SHADER_CACHE_DISABLE=true",
                           "BENCH_MARK_FROM=" + std::to_string(instructionsFromFrame),
                           "BENCH_MARK_TO=" + std::to_string(instructionsToFrame),
                           "BENCH_STOP_AFTER_FRAMES=" + std::to_string(instructionsToFrame)};
        run.resultFile = workspace.file("instructions." + baseName(program) + ".txt");
        run.timeoutSeconds = 600;
        return run;
    };
    // The lambda is only called after this check, so nothing is started when valgrind was not
    // found.
    if (std::string(BENCH_VALGRIND).empty()) {
        results.failures.push_back("instructions: valgrind was not found when the bench was configured");
        return;
    }
    RunResult demo, reference;
    std::thread demoThread([&] { demo = runProgram(request(scene.demo)); });
    reference = runProgram(request(scene.reference));
    // The join comes before any reading of demo, which is written from the second thread.
    demoThread.join();
    if (recordFailure(results, "callgrind run of " + baseName(scene.demo), demo) ||
        recordFailure(results, "callgrind run of " + baseName(scene.reference), reference))
        return;
    // Callgrind numbers its dumps: the first runs from exec to the first
    // frame, the second holds the marked frames.
    auto dump = [&](const std::string& program, int number) {
        return callgrindTotal(
            workspace.file("callgrind." + baseName(program) + ".out." + std::to_string(number)));
    };
    // Dump 1 gives the start-up count and dump 2 the marked frames; a total of 0 from any of the
    // four is taken to mean that dump is missing.
    long long demoStartup = dump(scene.demo, 1), referenceStartup = dump(scene.reference, 1);
    long long demoFrames = dump(scene.demo, 2), referenceFrames = dump(scene.reference, 2);
    if (demoStartup == 0 || referenceStartup == 0 || demoFrames == 0 || referenceFrames == 0) {
        results.failures.push_back("instructions: a callgrind dump is missing");
        return;
    }
    // The marked span is instructionsToFrame minus instructionsFromFrame, 100 frames, so a dump 2
    // total of 5e8 gives 5e6 instructions per frame.
    double frames = instructionsToFrame - instructionsFromFrame;
    results.demoInstructions = static_cast<double>(demoFrames) / frames;
    results.referenceInstructions = static_cast<double>(referenceFrames) / frames;
    results.demoStartupInstructions = static_cast<double>(demoStartup);
    results.referenceStartupInstructions = static_cast<double>(referenceStartup);
    results.instructionsMeasured = true;
}

void measureLayer(const Workspace& workspace, LayerResults& results) {
    // Ten repetitions with random interleaving and only aggregates in the output give one median
    // row per benchmark, written as CSV.
    progress("layer: PeekMessageA and a posted message against the raw Xlib poll");
    std::string csv = workspace.file("layer.csv");
    // The old CSV is removed first, so a run that writes none leaves no medians and measured ends
    // up false.
    std::remove(csv.c_str());
    RunRequest run;
    run.command = {BENCH_LAYER_BENCH,
                   "--benchmark_repetitions=10",
                   "--benchmark_enable_random_interleaving=true",
                   "--benchmark_report_aggregates_only=true",
                   "--benchmark_out_format=csv",
                   "--benchmark_out=" + csv};
    run.resultFile = workspace.file("layer.txt");
    run.timeoutSeconds = 300;
    RunResult outcome = runProgram(run);
    if (!outcome.finished) {
        results.failure = "layer benchmark: " + outcome.failure;
        progress("  failed: " + results.failure);
        return;
    }
    // Rows: "name_median",iterations,real_time,cpu_time,time_unit,... The CPU time
    // is taken: on a shared machine the wall time mostly measures preemption.
    std::ifstream file(csv);
    std::string line;
    std::map<std::string, double> medians;
    while (std::getline(file, line)) {
        std::vector<std::string> fields;
        std::stringstream row(line);
        std::string field;
        while (std::getline(row, field, ','))
            fields.push_back(field);
        // Rows whose first field is not quoted, the header among them, are skipped; the quotes are
        // then stripped from the name.
        if (fields.size() < 5 || fields[0].size() < 2 || fields[0].front() != '"')
            continue;
        std::string name = fields[0].substr(1, fields[0].size() - 2);
        const std::string suffix = "_median";
        // Only the "_median" rows count, and only when their unit is ns, so fields[3] is always a
        // CPU time in nanoseconds.
        if (name.size() <= suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        if (fields[4] != "ns")
            continue;
        medians[name.substr(0, name.size() - suffix.size())] = std::stod(fields[3]);
    }
    // A name missing from the CSV reads as 0 from the map, and any 0 leaves measured false with a
    // failure naming the file.
    results.rawPollNs = medians["raw_xpending"];
    results.peekNs = medians["PeekMessageA_nothing_pending"];
    results.postRoundTripNs = medians["PostMessageA_PeekMessageA_DispatchMessageA"];
    results.measured = results.rawPollNs > 0 && results.peekNs > 0 && results.postRoundTripNs > 0;
    if (!results.measured)
        results.failure = "layer benchmark: its results were not found in " + csv;
}
