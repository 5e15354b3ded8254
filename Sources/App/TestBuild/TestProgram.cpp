// The entry of the test build: the installed program's start with the seams that the tests,
// scripts/screenshots and the benchmarks use, read from the environment. Never installed.
//
//   VELM_TEST_AGENT_BASE      the stand-in agent's base URL instead of the real agent's address (only
//                             one on this computer: the requests carry the token);
//   VELM_TEST_INSTANCE        a suffix of the single-instance channel's name, so that a test's window is
//                             its own;
//   VELM_TEST_SCREENSHOT_DIR  a folder where the window is saved as <section>.png once each section
//                             shown has settled.

#include "Program.h"
#include "SectionShots.h"
#include "TestAgentBase.h"

int main(int argc, char** argv) {
    ProgramSeams seams;
    seams.instance = qEnvironmentVariable("VELM_TEST_INSTANCE");
    seams.started = [] {
        if (const QString base = qEnvironmentVariable("VELM_TEST_AGENT_BASE"); !base.isEmpty())
            useTestAgentBase(base);
    };
    seams.windowBuilt = [](VelmoraBrowserAgentUIApp& app) {
        if (const QString folder = qEnvironmentVariable("VELM_TEST_SCREENSHOT_DIR"); !folder.isEmpty())
            new SectionShots(app, folder); // owned by the window
    };
    return runProgram(argc, argv, seams);
}
