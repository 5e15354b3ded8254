#pragma once

// A task group over a list of any length: one child per item, none waiting for another, then a wait
// until every child has ended. Starting a child costs a little (its requests are made then), and
// thousands of them started in one go would hold the window for seconds; so the children are started
// a slice at a time, the event loop getting a turn between slices, which the agent cannot tell apart
// from starting them all at once.

#include "Wakeup.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>

namespace TaskGroup {

// A slice ends after this many children, or sooner once starting them has taken this long.
inline constexpr std::size_t sliceSize = 32;
inline constexpr qint64 sliceMilliseconds = 4;

namespace detail {

// The children still running, and the group's wait for the last of them.
struct Running {
    std::size_t count = 0;
    bool allStarted = false;
    Wakeup lastEnded;
};

// One child of the group. Its task is dropped once started, so that it frees itself as it ends: a group of
// 100,000 children never has 100,000 finished ones to await and free in a single turn of the loop.
inline QCoro::Task<> runChild(QCoro::Task<> child, std::shared_ptr<Running> running) {
    try {
        co_await std::move(child);
    } catch (...) {
        // A child's failure is its own; the group still waits for the others.
    }
    if (--running->count == 0 && running->allStarted)
        running->lastEnded.fire();
}

} // namespace detail

// Starts `start(item)` for every item, in order, and returns once every child has ended. No child is
// started after `owner` is gone (the children already running go on to their end).
template <class Items, class Start> QCoro::Task<> forEach(QObject* owner, Items items, Start start) {
    QPointer<QObject> alive(owner);
    auto running = std::make_shared<detail::Running>();
    std::size_t inSlice = 0;
    QElapsedTimer slice;
    slice.start();
    for (const auto& item : items) {
        if (inSlice == sliceSize || slice.elapsed() >= sliceMilliseconds) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            inSlice = 0;
            slice.restart();
        }
        if (!alive)
            break;
        ++running->count;
        detail::runChild(start(item), running);
        ++inSlice;
    }
    running->allStarted = true;
    if (running->count > 0)
        co_await running->lastEnded;
}

} // namespace TaskGroup
