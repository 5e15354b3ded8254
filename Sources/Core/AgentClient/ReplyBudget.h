#pragma once

// What all replies being read hold together. Each reply is capped on its own, but many capped replies
// at once could still fill the memory (three requests for each of twenty printers); so the bytes every
// reply has received so far are also counted together, and when they pass the budget the reply that
// holds the most is ended as too large, until they are back under it. Only reply bytes count: the
// window's other memory (a report it shows, a long log) never ends a request. An honest agent sends
// one or two large replies at a time, far below the budget.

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
