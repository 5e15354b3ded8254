/*
 * Builds timeline entries from ZPL records and agent lines, each behind a shared Data block. id
 * and the lowered search text are worked out on first request and stored in that block from const
 * methods, so every copy of an entry sees the cached values.
 */
#include "UnifiedLogEntry.h"

#include <QHashFunctions>
#include <QStringBuilder>

namespace {

// Lower-cases in place: ASCII directly (ZPL and log lines are ASCII in practice, and a timeline holds
// about a megabyte of it), anything else through QString::toLower.
void lowerInPlace(QString& text) {
    QChar* data = text.data();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i].unicode();
        // One non-ASCII unit sends the whole text to toLower, redoing the ASCII already lowered,
        // and returns because data no longer points into the new text.
        if (c >= 0x80) {
            text = text.toLower();
            return;
        }
        // Unsigned wrap makes every unit below 'A' large, so one comparison keeps only A–Z; adding
        // 32 gives a–z.
        if (char16_t(c - u'A') < 26)
            data[i] = QChar(char16_t(c + 32));
    }
}

} // namespace

UnifiedLogEntry UnifiedLogEntry::zpl(ZplLogEntry record) {
    auto d = std::make_shared<Data>();
    d->kind = Kind::Zpl;
    // A stamp that fails to parse gives distantPast, and rowTimeText then shows the raw ts
    // instead.
    d->msecs = EntryTime::parseIso8601(record.ts).value_or(EntryTime::distantPast);
    d->zpl = std::move(record);
    return UnifiedLogEntry(std::move(d));
}

UnifiedLogEntry UnifiedLogEntry::agent(qint64 msecs, QString message, QString raw) {
    auto d = std::make_shared<Data>();
    d->kind = Kind::Agent;
    d->msecs = msecs;
    d->agent = AgentLogLine{msecs, std::move(message), std::move(raw)};
    return UnifiedLogEntry(std::move(d));
}

const QString& UnifiedLogEntry::id() const {
    if (m_d->id.isEmpty()) {
        if (isZpl()) {
            const ZplLogEntry& z = m_d->zpl;
            m_d->id = QStringLiteral("z|") + z.ts + u'|' + z.uid + u'|' + QString::number(z.bytes);
        } else {
            // The process-wide seed makes these ids differ between runs; nothing keeps them.
            const auto hash = qint64(qHash(m_d->agent.raw, QHashSeed::globalSeed()));
            // Two equal raw lines at the same time get the same id.
            m_d->id =
                QStringLiteral("a|") + EntryTime::secondsText(m_d->msecs) + u'|' + QString::number(hash);
        }
    }
    return m_d->id;
}

QString UnifiedLogEntry::plainText() const {
    const QString stamp = EntryTime::exportStamp(m_d->msecs);
    if (!isZpl())
        return stamp + QStringLiteral(" [AGENT] ") + m_d->agent.message;
    const ZplLogEntry& z = m_d->zpl;
    QString text = stamp + QStringLiteral(" [ZPL  ] uid=") + z.uid + QStringLiteral(" src=") + z.src +
                   QStringLiteral(" bytes=") + QString::number(z.bytes);
    if (z.origin)
        text += QStringLiteral(" origin=") + *z.origin;
    if (z.truncated.value_or(false))
        text += QStringLiteral(" (truncated to 16KB)");
    if (z.error)
        text += QStringLiteral(" ERROR=") + *z.error;
    QString zpl = z.zpl;
    // The ZPL's line breaks become spaces so its body fits on the one indented second line.
    zpl.replace(u'\n', u' ');
    return text + QStringLiteral("\n    ") + zpl;
}

QString UnifiedLogEntry::searchText() const {
    if (!isZpl())
        return m_d->agent.message;
    const ZplLogEntry& z = m_d->zpl;
    const QString origin = z.origin.value_or(QString()), error = z.error.value_or(QString());
    // Missing optional fields join as "", so the separators stay and a query can span neighbouring
    // fields across a space.
    return z.uid % u' ' % z.src % u' ' % origin % u' ' % z.zpl % u' ' % error;
}

bool UnifiedLogEntry::matches(const QString& loweredQuery) const {
    if (!m_d->searchBuilt) {
        m_d->loweredSearch = searchText();
        lowerInPlace(m_d->loweredSearch);
        m_d->searchBuilt = true;
    }
    // The query must already be lowered, as searchQuery does.
    return m_d->loweredSearch.contains(loweredQuery);
}

QString UnifiedLogEntry::rowTimeText() const {
    if (isZpl() && !hasReadableTime())
        return m_d->zpl.ts;
    return EntryTime::timeOnly(m_d->msecs);
}
