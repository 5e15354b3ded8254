#pragma once

// The program's start, shared by the program users install and by its test build: one window per user,
// a later launch handing its deep link to that window. The installed entry passes no seams; the test
// build's entry (TestBuild/TestProgram.cpp) passes those that tests and scripts need.

#include <QString>

#include <functional>

class VelmoraBrowserAgentUIApp;

struct ProgramSeams {
    // A suffix of the single-instance channel's name, so that a test's window is its own.
    QString instance;
    // Runs as soon as the application object exists.
    std::function<void()> started;
    // Runs once the window is built, before it is shown.
    std::function<void(VelmoraBrowserAgentUIApp& app)> windowBuilt;
};

int runProgram(int argc, char** argv, const ProgramSeams& seams = {});
