#pragma once

// Waiting for the tasks that outlive a screen to run to their end, without a fixed sleep: they sleep
// before they act (precise sleeps, which are counted), send requests and read replies on workers.

#include "AgentClient.h"
#include "PreciseSleep.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>

namespace TestSupport {

// Nothing of the program is under way: no sleep, no request, no reply being read on a worker.
inline bool idle() {
    return preciseSleepsUnderWay() == 0 && AgentClient::shared().requestsInFlight() == 0 &&
           QThreadPool::globalInstance()->activeThreadCount() == 0;
}

// Waits until the program is idle, both before and after a turn of the event loop, so that a wake-up
// already posted (a worker's result) is not missed. A loop that never ends (a refresh that outlived its
// screen) always has a sleep or a read under way, and never lets this return true.
inline bool settled(int timeoutMs = 10000) {
    return TestSupport::waitFor(
        [] {
            if (!idle())
                return false;
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return idle();
        },
        timeoutMs);
}

} // namespace TestSupport
