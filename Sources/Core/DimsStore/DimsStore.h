#pragma once

// The one cache of per-printer settings (geometry, offset, quality), keyed by printer uid.
// Lives for the whole run; screens read its maps, remove entries to force a re-read, and ask it to
// fetch. It never reports a failure: a failed request leaves the maps as they were.

#include "Records.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

class DimsStore : public QObject {
    Q_OBJECT
public:
    explicit DimsStore(QObject* parent = nullptr);

    const QHash<QString, DimsResponse>& byUID() const { return m_byUID; }
    const QHash<QString, OffsetResponse>& offsetByUID() const { return m_offsetByUID; }
    const QHash<QString, QualityResponse>& qualityByUID() const { return m_qualityByUID; }

    // Removal through the published maps: how a caller forces the next fetch to read again.
    void removeDims(const QString& uid);
    void removeOffset(const QString& uid);
    void removeQuality(const QString& uid);

    bool isInFlight(const QString& uid) const { return m_inFlight.contains(uid); }
    // Returns as soon as the fetch() of `uid` under way has ended, whatever it got (at once when none is,
    // and when the store is destroyed). It resumes from inside fetchEnded, so that the caller acts before
    // anything else can start another fetch of that uid.
    QCoro::Task<> untilFetchEnded(QString uid);

    QCoro::Task<> fetch(QString uid);
    QCoro::Task<> fetchQuality(QString uid);
    QCoro::Task<> probeAll(QString uid);
    QCoro::Task<> probeAllBatch(QStringList uids);
    QCoro::Task<> fetchAll(QStringList uids);

signals:
    // Emitted after every store into or removal from the map, with the uid concerned.
    void byUIDChanged(const QString& uid);
    void offsetByUIDChanged(const QString& uid);
    void qualityByUIDChanged(const QString& uid);
    // A fetch() that read from the agent has ended, with or without a result: `uid` is no longer under way.
    void fetchEnded(const QString& uid);

private:
    void storeDims(const QString& uid, const DimsResponse& v);
    void storeOffset(const QString& uid, const OffsetResponse& v);
    void storeQuality(const QString& uid, const QualityResponse& v);

    QHash<QString, DimsResponse> m_byUID;
    QHash<QString, OffsetResponse> m_offsetByUID;
    QHash<QString, QualityResponse> m_qualityByUID;
    QSet<QString> m_inFlight;
};
