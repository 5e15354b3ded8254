#pragma once

// A task group over a list of any length: one child per item, none waiting for another, then a wait
// until every child has ended. Starting a child costs a little (its requests are made then), and
// thousands of them started in one go would hold the window for seconds; so the children are started
// a slice at a time, the event loop getting a turn between slices, which the agent cannot tell apart
// from starting them all at once.

#include <QCoroTask>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <vector>

namespace TaskGroup {

// A slice ends after this many children, or sooner once starting them has taken this long.
inline constexpr std::size_t sliceSize = 32;
inline constexpr qint64 sliceMilliseconds = 4;

// Starts `start(item)` for every item, in order, and returns once every child has ended. No child is
// started after `owner` is gone (the children already running go on to their end).
template <class Items, class Start> QCoro::Task<> forEach(QObject* owner, Items items, Start start) {
    QPointer<QObject> alive(owner);
    std::vector<QCoro::Task<>> children;
    children.reserve(std::size_t(items.size()));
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
        children.push_back(start(item));
        ++inSlice;
    }
    for (auto& child : children)
        co_await std::move(child);
}

} // namespace TaskGroup
