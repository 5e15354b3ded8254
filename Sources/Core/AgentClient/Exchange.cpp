#include "Exchange.h"

#include "AgentErrors.h"

#include <QNetworkReply>

namespace {

// How much of a reply Qt's network thread may read ahead of the client. Without a bound it reads
// the socket as fast as the agent writes and queues every piece for the GUI thread, which only sees
// them (and could stop the download) once it has worked through the queue: an endless reply then
// fills the memory before the cap is ever checked. With it, the thread reads this much, waits until
// the client has taken it, and the agent is held back by the socket meanwhile.
constexpr qint64 readAheadBytes = 512 * 1024;

} // namespace

Exchange::Exchange(ConnectionPool& pool, QObject* owner, Limits limits)
    : m_pool(pool)
    , m_limits(limits)
    , m_owner(owner)
    , m_deadline(2 * limits.timeout, Qt::PreciseTimer) {
    m_pool.exchangeStarted();
    // Waiting for a connection is silence too: it counts against the time-out.
    m_ticket.wakeup = &m_wakeup;
    m_ticket.deadline = QDeadlineTimer(limits.timeout, Qt::PreciseTimer);
    if (owner)
        m_ownerWatch = QObject::connect(owner, &QObject::destroyed, &m_pool, [this] { end(Stop::Owner); });
}

Exchange::~Exchange() {
    m_pool.unheard().remove(this);
    QObject::disconnect(m_ownerWatch);
    m_pool.withdraw(&m_ticket);
    if (m_reply) {
        for (const QMetaObject::Connection& c : std::as_const(m_replyWatch))
            QObject::disconnect(c);
        if (!m_reply->isFinished())
            m_reply->abort();
        m_reply->deleteLater();
    }
    if (m_slot)
        m_pool.release(*m_slot);
    m_pool.exchangeEnded();
}

qint64 Exchange::readBufferBytes() {
    return readAheadBytes;
}

bool Exchange::acquireNow() {
    m_slot = m_pool.tryAcquire();
    return m_slot.has_value();
}

void Exchange::enqueue() {
    m_pool.enqueue(&m_ticket);
}

bool Exchange::granted() {
    if (m_ticket.slot)
        m_slot = std::exchange(m_ticket.slot, std::nullopt);
    return m_slot.has_value();
}

void Exchange::start(QNetworkReply* reply) {
    m_reply = reply;
    // Before the request leaves the GUI thread (Qt hands it over from the event loop).
    reply->setReadBufferSize(readAheadBytes);
    m_replyWatch = {
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &m_pool, [this] { onMetaData(); }),
        QObject::connect(reply, &QNetworkReply::readyRead, &m_pool, [this] { take(); }),
        QObject::connect(reply, &QNetworkReply::finished, &m_pool, [this] { onFinished(); }),
    };
    // Made only now: thousands of requests may wait in the queue, and each timer costs.
    m_deadlineTimer.emplace();
    m_deadlineTimer->setSingleShot(true);
    m_deadlineTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(&*m_deadlineTimer, &QTimer::timeout, &m_pool, [this] { end(Stop::Deadline); });
    m_deadlineTimer->start(std::max<qint64>(0, m_deadline.remainingTime()));
    m_pool.unheard().add(this, m_limits.replyBytes, [this] { end(Stop::TooLarge); });
}

void Exchange::end(Stop why) {
    if (m_finished || m_stop != Stop::None)
        return;
    m_stop = why;
    m_pool.unheard().remove(this);
    QObject::disconnect(m_ownerWatch);
    if (m_deadlineTimer)
        m_deadlineTimer->stop();
    m_pool.withdraw(&m_ticket);
    if (m_reply) {
        for (const QMetaObject::Connection& c : std::as_const(m_replyWatch))
            QObject::disconnect(c);
        m_replyWatch.clear();
        // Hangs up at once: the agent sees the connection close.
        if (!m_reply->isFinished())
            m_reply->abort();
    }
    // The waiting coroutine goes on from the event loop, never from here: this may run inside the
    // owner's destructor (whose QPointers may not read null yet) or inside one of the reply's signals.
    QMetaObject::invokeMethod(
        &m_pool, [this] { m_wakeup.fire(); }, Qt::QueuedConnection);
}

void Exchange::onMetaData() {
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        m_status = status.toInt();
        m_pool.unheard().remove(this); // from here on the body is read, and held, as it arrives
    }
    if (keepsErrorBodyOnly())
        return; // however long it says it is, only the part the error shows is read
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_limits.replyBytes)
        end(Stop::TooLarge);
}

bool Exchange::keepsErrorBodyOnly() const {
    return m_limits.keepErrorBodyOnly && m_status && (*m_status < 200 || *m_status > 299);
}

void Exchange::take() {
    if (m_stop != Stop::None || !m_reply->isOpen())
        return;
    const QByteArray piece = m_reply->readAll();
    if (piece.isEmpty())
        return;
    m_body.append(piece);
    m_bodySize += piece.size();
    if (keepsErrorBodyOnly()) {
        // One byte more than the error keeps, so that it knows the body was longer.
        const qint64 keep = AgentClientError::maxBodyBytes + 1;
        if (m_bodySize >= keep) {
            m_body = {joinBody(m_body).left(keep)};
            m_bodySize = keep;
            end(Stop::ErrorBodyKept);
        }
    } else if (m_bodySize > m_limits.replyBytes) {
        m_body.clear();
        m_bodySize = 0;
        end(Stop::TooLarge);
    }
}

void Exchange::onFinished() {
    take();
    if (m_stop != Stop::None)
        return; // end() resumes the coroutine
    m_finished = true;
    m_pool.unheard().remove(this);
    QObject::disconnect(m_ownerWatch);
    if (m_deadlineTimer)
        m_deadlineTimer->stop();
    m_wakeup.fire();
}

QByteArray Exchange::joinBody(const QByteArrayList& pieces) {
    if (pieces.size() == 1)
        return pieces.constFirst();
    return pieces.join();
}
