// Printers and log entries whose texts are what a faulty or hostile agent could send: megabytes of
// name, unbroken runs that no word break can wrap, and bidirectional overrides that would make a text
// read as another.

#include "AgentSim.h"
#include "SimRoutes.h"

namespace {

constexpr qsizetype megabyte = 1024 * 1024;

SimPrinter hostilePrinter(const QString& uid, const QString& name) {
    SimPrinter p;
    p.uid = uid;
    p.name = name;
    p.connection = QStringLiteral("usb");
    p.state = QStringLiteral("error");
    p.ok = false;
    return p;
}

} // namespace

void AgentSim::addHostilePrinters() {
    // Two names of a megabyte each, one of them a single unbroken word; a maker and a summary as long.
    SimPrinter huge = hostilePrinter(QStringLiteral("hostile:huge-1"), QString(megabyte, QLatin1Char('W')));
    huge.manufacturer = QStringLiteral("Maker ").repeated(megabyte / 6);
    huge.summary = QStringLiteral("Needs attention: ") + QString(3000, QLatin1Char('x'));
    huge.errors = QStringList{QString(megabyte, QLatin1Char('e'))};
    SimPrinter twin = hostilePrinter(QStringLiteral("hostile:huge-2"),
                                     QStringLiteral("Label printer ").repeated(megabyte / 14));
    twin.summary = QStringLiteral("Head open. ").repeated(200);

    // A right-to-left override that would make "Invoice exe.png" of "Invoice gnp.exe", in the name, the
    // uid, the maker and the summary; its calibration fails with an unbroken error of 3,000 characters.
    const QString rlo(QChar(0x202E));
    SimPrinter bidi = hostilePrinter(QStringLiteral("hostile:bidi-") + rlo + QStringLiteral("1"),
                                     QStringLiteral("Invoice ") + rlo + QStringLiteral("gnp.exe"));
    bidi.manufacturer = QStringLiteral("Example ") + QChar(0x2067) + QStringLiteral("Labs");
    bidi.summary = QStringLiteral("Ready ") + rlo + QStringLiteral("ton");
    bidi.state = QStringLiteral("ready");
    bidi.ok = true;
    SimFault refusal;
    refusal.status = 500;
    refusal.body = QByteArray(3000, 'E');
    setFault(QStringLiteral("/__printers/") + bidi.uid + QStringLiteral("/calibrate"), refusal);

    printers << huge << twin << bidi;
}

void AgentSim::addHostileLogs() {
    // A packet whose origin and uid an override turns into "https://shop.example" and "usb-41", one whose
    // every text is a megabyte behind an override, and one whose unreadable time and source hold one;
    // agent lines likewise.
    const QString rlo(QChar(0x202E));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    SimZplEntry disguised;
    disguised.ts = simIsoStamp(now.addSecs(-60));
    disguised.src = QStringLiteral("web");
    disguised.uid = QStringLiteral("usb-") + rlo + QStringLiteral("14");
    disguised.origin = QStringLiteral("https://") + rlo + QStringLiteral("elpmaxe.pohs");
    disguised.zpl = QStringLiteral("^XA\n^FO20,20^A0N,40,40^FD") + rlo + QStringLiteral("latot^FS\n^XZ");
    disguised.bytes = disguised.zpl.toUtf8().size();
    disguised.error = QStringLiteral("printer ") + rlo + QStringLiteral("nepo daeh");
    SimZplEntry huge;
    huge.ts = simIsoStamp(now.addSecs(-50));
    huge.src = QString(megabyte, QLatin1Char('s'));
    huge.uid = QStringLiteral("usb-") + rlo + QString(megabyte, QLatin1Char('u'));
    huge.origin = QStringLiteral("https://") + rlo + QString(megabyte, QLatin1Char('o'));
    huge.zpl = rlo + QString(megabyte, QLatin1Char('Z'));
    huge.bytes = huge.zpl.toUtf8().size();
    huge.error = rlo + QString(megabyte, QLatin1Char('e'));
    SimZplEntry unstamped = disguised;
    unstamped.ts = QStringLiteral("10:00 ") + rlo + QStringLiteral("MA");
    unstamped.src = QStringLiteral("cli") + rlo;
    unstamped.origin.reset();
    unstamped.error.reset();
    zplLog << disguised << huge << unstamped;
    agentLog << simAgentStamp(now.addSecs(-40)) + QStringLiteral(" origin https://") + rlo +
                    QStringLiteral("elpmaxe.pohs approved")
             << simAgentStamp(now.addSecs(-30)) + u' ' + rlo + QString(megabyte, QLatin1Char('m'));
}
