// Printers whose texts are what a faulty or hostile agent could send: megabytes of name, unbroken runs
// that no word break can wrap, and bidirectional overrides that would make a text read as another.

#include "AgentSim.h"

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
