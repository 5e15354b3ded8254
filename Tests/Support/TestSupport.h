#pragma once

// Helpers shared by the tests. QCoro::waitFor hangs when the task throws, so tests run tasks to
// completion with their own deadline and get the exception rethrown.

#include "Wait.h"

#include <QCoroTask>

#include <exception>
#include <optional>
#include <stdexcept>

namespace TestSupport {

namespace detail {
template <class T>
QCoro::Task<> capture(QCoro::Task<T> task, std::optional<T>* out, std::exception_ptr* err, bool* done) {
    try {
        *out = co_await std::move(task);
    } catch (...) {
        *err = std::current_exception();
    }
    *done = true;
}
inline QCoro::Task<> captureVoid(QCoro::Task<> task, std::exception_ptr* err, bool* done) {
    try {
        co_await std::move(task);
    } catch (...) {
        *err = std::current_exception();
    }
    *done = true;
}
inline void spinUntil(const bool& done, int timeoutMs) {
    if (!waitFor([&] { return done; }, timeoutMs))
        throw std::runtime_error("task did not finish before the deadline");
}
} // namespace detail

// Runs the task to its end (or throws std::runtime_error after timeoutMs) and returns its value,
// rethrowing what it threw.
template <class T> T run(QCoro::Task<T> task, int timeoutMs = 15000) {
    std::optional<T> out;
    std::exception_ptr err;
    bool done = false;
    auto runner = detail::capture<T>(std::move(task), &out, &err, &done);
    detail::spinUntil(done, timeoutMs);
    if (err)
        std::rethrow_exception(err);
    return std::move(*out);
}

inline void run(QCoro::Task<> task, int timeoutMs = 15000) {
    std::exception_ptr err;
    bool done = false;
    auto runner = detail::captureVoid(std::move(task), &err, &done);
    detail::spinUntil(done, timeoutMs);
    if (err)
        std::rethrow_exception(err);
}

// Runs the task and returns the E it threw; nullopt when it succeeded. Another exception propagates
// (QtTest reports it as a failure).
template <class E, class T> std::optional<E> thrown(QCoro::Task<T> task, int timeoutMs = 15000) {
    try {
        run(std::move(task), timeoutMs);
    } catch (const E& e) {
        return e;
    }
    return std::nullopt;
}

} // namespace TestSupport
