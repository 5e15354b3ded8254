// Start-up of the installed program against a bare Qt window: both programs are started in turn, each
// ends right after its first painted frame (a probe preloaded into both notes it: the installed program
// has no seam of its own), and each run is timed as a whole process, from its start to its exit.
//
//   bench_startup [--runs N] [--warmup W] [--window PROGRAM]
//
// --window times another build of the program (an older one, to compare) in place of this build's.
// Prints each program's min/median/max in milliseconds and the median of the pairwise ratios
// window/bare. Runs offscreen unless QT_QPA_PLATFORM says otherwise.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Runs the program once with its output thrown away; returns the wall time in ms, or a negative value
// when it did not exit cleanly.
double timeOnce(const char* program) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program), nullptr};
    const double start = nowMs();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double elapsed = nowMs() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void report(const char* name, const std::vector<double>& ms) {
    std::printf("%-8s min %6.1f  median %6.1f  max %6.1f ms\n", name, *std::min_element(ms.begin(), ms.end()),
                median(ms), *std::max_element(ms.begin(), ms.end()));
}

const char* option(int argc, char** argv, const char* name, const char* fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return fallback;
}

int intOption(int argc, char** argv, const char* name, int fallback) {
    const char* text = option(argc, argv, name, nullptr);
    return text ? std::max(1, std::atoi(text)) : fallback;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = intOption(argc, argv, "--runs", 30);
    const int warmup = intOption(argc, argv, "--warmup", 3);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LD_PRELOAD", VELM_STARTUP_PROBE, 1);
    // A home of its own: the program keeps one window per user, known by the home folder, and a window
    // the developer has open would otherwise take each launch over and end it at once.
    char home[] = "/tmp/bench-startup-XXXXXX";
    if (!mkdtemp(home)) {
        std::perror("mkdtemp");
        return 1;
    }
    setenv("HOME", home, 1);

    const char* window = option(argc, argv, "--window", VELM_WINDOW_PROGRAM);
    const char* bare = VELM_BARE_PROGRAM;
    std::vector<double> windowMs, bareMs, ratios;
    for (int i = 0; i < warmup + runs; ++i) {
        const double w = timeOnce(window);
        const double b = timeOnce(bare);
        if (w < 0 || b < 0) {
            std::fprintf(stderr, "a run failed: %s\n", w < 0 ? window : bare);
            std::filesystem::remove_all(home);
            return 1;
        }
        if (i < warmup)
            continue;
        windowMs.push_back(w);
        bareMs.push_back(b);
        ratios.push_back(w / b);
    }
    std::filesystem::remove_all(home);
    std::printf("start-up to the first painted frame and exit, %d runs each, taken in turn\n", runs);
    report("window", windowMs);
    report("bare", bareMs);
    std::printf("ratio window/bare: median %.2f (min %.2f, max %.2f)\n", median(ratios),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}
