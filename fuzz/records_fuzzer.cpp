// Feeds arbitrary bytes to the decoder of every reply record. The first byte picks the record; the
// rest is the reply body. Decoding may fail with an AgentError, never crash, hang or misbehave.

#include "AgentErrors.h"
#include "Records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cstddef>
#include <cstdint>

namespace {

template <class T> void decode(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return;
    try {
        const T record = T::fromJson(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()));
        (void)record;
    } catch (const AgentError& e) {
        if (e.localizedDescription().isEmpty())
            __builtin_trap(); // every failure must say something
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray body(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 16) {
    case 0:
        decode<PrinterStatusResponse>(body);
        break;
    case 1:
        decode<AvailableResponse>(body);
        break;
    case 2:
        decode<ZplLogsResponse>(body);
        break;
    case 3:
        decode<AgentLogsResponse>(body);
        break;
    case 4:
        decode<DemosResponse>(body);
        break;
    case 5:
        decode<QualityResponse>(body);
        break;
    case 6:
        decode<OffsetResponse>(body);
        break;
    case 7:
        decode<DimsResponse>(body);
        break;
    case 8:
        decode<InfoResponse>(body);
        break;
    case 9:
        decode<OriginsResponse>(body);
        break;
    case 10:
        decode<NetworkScanResponse>(body);
        break;
    case 11:
        decode<NetworkPrintersResponse>(body);
        break;
    case 12:
        decode<AutostartResponse>(body);
        break;
    case 13:
        decode<PrinterDTO>(body);
        break;
    case 14:
        decode<ZplLogEntry>(body);
        break;
    default:
        decode<OriginEntry>(body);
        break;
    }
    return 0;
}
