#pragma once

// The bytes that all replies being read hold together. Past the budget, the reply holding the most is
// ended as too large until the rest fit: many capped replies at once (three for each of twenty
// printers) stay bounded, and only reply bytes count, so the window's own memory never ends a request.
// An honest agent sends one or two large replies at a time, far below the budget.

#include <functional>
#include <vector>

#include <QtGlobal>

class ReplyBudget {
public:
    explicit ReplyBudget(qint64 limit)
        : m_limit(limit) {}

    void setLimit(qint64 limit) { m_limit = limit; }

    // A reply starts to arrive; `tooLarge` ends it when it has to give its bytes up.
    void add(const void* reply, std::function<void()> tooLarge);
    // It received `bytes` more. May end replies (this one among them) before it returns.
    void grow(const void* reply, qint64 bytes);
    // It ended (or its body was handed on): its bytes no longer count.
    void remove(const void* reply);

private:
    struct Holder {
        const void* reply;
        qint64 bytes;
        std::function<void()> tooLarge;
    };
    std::vector<Holder> m_holders;
    qint64 m_held = 0;
    qint64 m_limit;
};
