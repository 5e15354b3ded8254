#pragma once

// A point a coroutine waits at until someone calls fire(): the client's own awaitable, so that it
// decides when (and from which call stack) a waiting request resumes.

#include <coroutine>
#include <utility>

class Wakeup {
public:
    Wakeup() = default;
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    // The awaiter points back here, so that no copy of the wakeup is ever the one waited on.
    struct Awaiter {
        Wakeup* wakeup;
        bool await_ready() const noexcept { return wakeup->m_fired; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { wakeup->m_handle = handle; }
        void await_resume() noexcept { wakeup->m_fired = false; }
    };
    Awaiter operator co_await() noexcept { return Awaiter{this}; }

    // Resumes the waiting coroutine now (it runs until its next suspension before fire() returns), or
    // lets its next co_await pass at once.
    void fire() {
        m_fired = true;
        if (auto handle = std::exchange(m_handle, nullptr))
            handle.resume();
    }

private:
    std::coroutine_handle<> m_handle;
    bool m_fired = false;
};
