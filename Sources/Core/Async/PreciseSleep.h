#pragma once

// A sleep that never ends early, for the waits a person or the agent can see: a message that stays
// for 4 s, a re-read 9 s after a calibration. QCoro::sleepFor runs on a coarse timer, which Qt may
// fire up to 5 % early to batch wake-ups.

#include <QCoroTask>

#include <chrono>

QCoro::Task<> preciseSleep(std::chrono::milliseconds duration);

// How many of those sleeps are under way in the whole program: tests wait until none is, for the tasks
// that outlived their screen to have woken up and run to their end.
int preciseSleepsUnderWay();
