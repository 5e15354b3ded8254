/*
 * Watches the process's resident memory while requests wait for their headers. The first add()
 * takes the floor and starts the 100 ms timer; each check() compares growth with the allowance
 * and, past it, ends every waiting request; remove() stops the timer once none waits.
 */
#include "UnheardReplies.h"

#include <QFile>

#include <algorithm>
#include <unistd.h>

namespace {
constexpr std::chrono::milliseconds checkInterval{100};
} // namespace

UnheardReplies::UnheardReplies(std::function<int()> underWay, QObject* parent)
    : QObject(parent)
    , m_underWay(std::move(underWay)) {
    m_timer.setInterval(checkInterval);
    connect(&m_timer, &QTimer::timeout, this, &UnheardReplies::check);
}

qint64 UnheardReplies::residentBytes() {
    // The second number of statm: resident pages. One small read, cheap enough ten times a second.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.read(128).split(' ');
    if (fields.size() < 2)
        return 0;
    return fields.at(1).toLongLong() * qint64(sysconf(_SC_PAGESIZE));
}

void UnheardReplies::add(const void* key, qint64 replyBytes, std::function<void()> tooLarge) {
    if (m_waiting.empty()) {
        m_floor = residentBytes();
        // A floor of 0 means statm cannot be read, so nothing is watched.
        if (m_floor > 0)
            m_timer.start();
    }
    m_waiting.push_back({key, replyBytes, std::move(tooLarge)});
}

void UnheardReplies::remove(const void* key) {
    std::erase_if(m_waiting, [key](const Waiting& w) { return w.key == key; });
    if (m_waiting.empty())
        m_timer.stop();
}

void UnheardReplies::check() {
    const qint64 now = residentBytes();
    if (now <= 0)
        return;
    // The floor can only fall.
    m_floor = std::min(m_floor, now);
    qint64 replyBytes = 0;
    for (const Waiting& w : m_waiting)
        replyBytes = std::max(replyBytes, w.replyBytes);
    // Example: 3 under way, a largest cap of 10 MB and 256 MB of room allow 286 MB of growth; none
    // under way counts as one.
    const qint64 allowance = qint64(std::max(m_underWay(), 1)) * replyBytes + m_room;
    if (now - m_floor <= allowance)
        return;
    // Ending a request removes it from the list: work on a copy.
    const std::vector<Waiting> waiting = std::exchange(m_waiting, {});
    m_timer.stop();
    for (const Waiting& w : waiting)
        w.tooLarge();
}
