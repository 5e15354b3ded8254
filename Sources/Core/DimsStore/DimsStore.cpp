#include "DimsStore.h"

#include "AgentClient.h"
#include "TaskGroup.h"
#include "Wakeup.h"

#include <QPointer>

#include <optional>
#include <vector>

namespace {

// A child's failure goes no further than the child: the store swallows every error.
template <class T> QCoro::Task<std::optional<T>> attempt(QCoro::Task<T> task) {
    try {
        co_return co_await std::move(task);
    } catch (...) {
        co_return std::nullopt;
    }
}

QString printerPath(const QString& uid, const char* suffix) {
    return QStringLiteral("/__printers/") + uid + QLatin1String(suffix);
}

// An empty map about to take a whole list is sized for it at once: grown entry by entry, it would rehash
// 65,536 entries in the one turn of the loop that stores the next.
template <class Map> void sizeForList(Map& map, qsizetype count) {
    if (map.isEmpty())
        map.reserve(count);
}

} // namespace

DimsStore::DimsStore(QObject* parent)
    : QObject(parent) {}

void DimsStore::removeDims(const QString& uid) {
    if (m_byUID.remove(uid))
        emit byUIDChanged(uid);
}

void DimsStore::removeOffset(const QString& uid) {
    if (m_offsetByUID.remove(uid))
        emit offsetByUIDChanged(uid);
}

void DimsStore::removeQuality(const QString& uid) {
    if (m_qualityByUID.remove(uid))
        emit qualityByUIDChanged(uid);
}

void DimsStore::storeDims(const QString& uid, const DimsResponse& v) {
    m_byUID.insert(uid, v);
    emit byUIDChanged(uid);
}

void DimsStore::storeOffset(const QString& uid, const OffsetResponse& v) {
    m_offsetByUID.insert(uid, v);
    emit offsetByUIDChanged(uid);
}

void DimsStore::storeQuality(const QString& uid, const QualityResponse& v) {
    m_qualityByUID.insert(uid, v);
    emit qualityByUIDChanged(uid);
}

QCoro::Task<> DimsStore::fetch(QString uid) {
    // Steps up to the insertion into m_inFlight never suspend, so two fetches of one uid cannot both pass.
    if (m_inFlight.contains(uid))
        co_return;
    const bool needDims = !m_byUID.contains(uid);
    const bool needOffset = !m_offsetByUID.contains(uid);
    if (!needDims && !needOffset)
        co_return;
    m_inFlight.insert(uid);

    auto& client = AgentClient::shared();
    std::optional<QCoro::Task<std::optional<DimsResponse>>> dimsChild;
    std::optional<QCoro::Task<std::optional<OffsetResponse>>> offsetChild;
    if (needDims)
        dimsChild.emplace(attempt(client.get<DimsResponse>(printerPath(uid, "/dims"))));
    if (needOffset)
        offsetChild.emplace(attempt(client.getOffset(uid)));

    QPointer<DimsStore> self(this);
    // Geometry is stored before the offset even when the offset reply lands first.
    std::optional<DimsResponse> dims;
    if (dimsChild)
        dims = co_await std::move(*dimsChild);
    if (!self)
        co_return;
    if (dims)
        storeDims(uid, *dims);

    std::optional<OffsetResponse> offset;
    if (offsetChild)
        offset = co_await std::move(*offsetChild);
    if (!self)
        co_return;
    if (offset)
        storeOffset(uid, *offset);

    m_inFlight.remove(uid);
    emit fetchEnded(uid);
}

QCoro::Task<> DimsStore::untilFetchEnded(QString uid) {
    if (!m_inFlight.contains(uid))
        co_return;
    Wakeup ended;
    QObject listener; // its connections go with this frame
    connect(this, &DimsStore::fetchEnded, &listener, [&ended, &uid](const QString& done) {
        if (done == uid)
            ended.fire();
    });
    connect(this, &QObject::destroyed, &listener, [&ended] { ended.fire(); });
    co_await ended;
}

QCoro::Task<> DimsStore::fetchQuality(QString uid) {
    QPointer<DimsStore> self(this);
    auto quality = co_await attempt(AgentClient::shared().get<QualityResponse>(printerPath(uid, "/quality")));
    if (self && quality)
        storeQuality(uid, *quality);
}

QCoro::Task<> DimsStore::probeAll(QString uid) {
    auto& client = AgentClient::shared();
    auto dimsChild = attempt(client.get<DimsResponse>(printerPath(uid, "/dims?probe=true")));
    auto offsetChild = attempt(client.getOffset(uid));
    auto qualityChild = attempt(client.get<QualityResponse>(printerPath(uid, "/quality?probe=true")));

    QPointer<DimsStore> self(this);
    const auto dims = co_await std::move(dimsChild);
    if (!self)
        co_return;
    if (dims)
        storeDims(uid, *dims);
    const auto offset = co_await std::move(offsetChild);
    if (!self)
        co_return;
    if (offset)
        storeOffset(uid, *offset);
    const auto quality = co_await std::move(qualityChild);
    if (!self)
        co_return;
    if (quality)
        storeQuality(uid, *quality);
}

QCoro::Task<> DimsStore::probeAllBatch(QStringList uids) {
    sizeForList(m_byUID, uids.size());
    sizeForList(m_offsetByUID, uids.size());
    sizeForList(m_qualityByUID, uids.size());
    co_await TaskGroup::forEach(this, std::move(uids), [this](const QString& uid) { return probeAll(uid); });
}

QCoro::Task<> DimsStore::fetchAll(QStringList uids) {
    // Sift the whole list before any child starts: the sifting sees one state of m_inFlight (and costs
    // nothing when no fetch is under way, as on a first load).
    QStringList toFetch = std::move(uids);
    if (!m_inFlight.isEmpty())
        toFetch.removeIf([this](const QString& uid) { return m_inFlight.contains(uid); });
    sizeForList(m_byUID, toFetch.size());
    sizeForList(m_offsetByUID, toFetch.size());
    co_await TaskGroup::forEach(this, std::move(toFetch), [this](const QString& uid) { return fetch(uid); });
}
