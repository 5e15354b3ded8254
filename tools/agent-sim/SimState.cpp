#include "AgentSim.h"
#include "SimRoutes.h"

#include <QJsonObject>

namespace {

// Sets the fields that every printer takes from its state alone. ok is true only for "ready" and
// "warning". The summary maps ready, warning and error to their own text, while any other state,
// such as "offline", reads "Not responding". All other fields keep SimPrinter's defaults unless
// the caller sets them afterwards.
SimPrinter makePrinter(const QString& uid, const QString& name, const QString& connection,
                       const QString& state) {
    SimPrinter p;
    p.uid = uid;
    p.name = name;
    p.connection = connection;
    p.state = state;
    p.ok = state == QLatin1String("ready") || state == QLatin1String("warning");
    if (state == QLatin1String("ready"))
        p.summary = QStringLiteral("Ready");
    else if (state == QLatin1String("warning"))
        p.summary = QStringLiteral("Ready with warnings");
    else if (state == QLatin1String("error"))
        p.summary = QStringLiteral("Needs attention");
    else
        p.summary = QStringLiteral("Not responding");
    // The arguments fill %1 to %4 in the order name, uid, connection, state; the firmware,
    // temperature and counters are the same for every printer.
    p.diagnostics = QStringLiteral("Diagnostics report for %1\n"
                                   "UID: %2\nConnection: %3\nState: %4\n"
                                   "Firmware: V1.0.0-sim\nHead temperature: 28 C\nOdometer: 1523 m\n"
                                   "Labels printed: 8211\n")
                        .arg(name, uid, connection, state);
    return p;
}

// Stamps a UTC time that many hours before now. Fractions work: 0.5 moves back 1,800,000 ms, and
// 72 moves back three days.
QString hoursAgo(double hours) {
    return simIsoStamp(QDateTime::currentDateTimeUtc().addMSecs(qint64(-hours * 3600 * 1000)));
}

// Prefixes message with the agent's stamp for a moment hoursAgoValue hours back, plus a space;
// this reads local time, unlike hoursAgo, which uses UTC.
QString agentLine(double hoursAgoValue, const QString& message) {
    return simAgentStamp(QDateTime::currentDateTime().addMSecs(qint64(-hoursAgoValue * 3600 * 1000))) +
           QLatin1Char(' ') + message;
}

} // namespace

// Empties only these seven lists; autostartState, info and the other settings keep their values.
void AgentSim::setEmptyState() {
    printers.clear();
    demos.clear();
    origins.clear();
    networkPrinters.clear();
    scanResults.clear();
    zplLog.clear();
    agentLog.clear();
}

void AgentSim::resetState() {
    setEmptyState();

    SimPrinter desk =
        makePrinter(QStringLiteral("usb:0a00:0001:SIM1001"), QStringLiteral("Desk Label Printer"),
                    QStringLiteral("usb"), QStringLiteral("ready"));
    desk.version = 2;
    desk.provider = QStringLiteral("cups");
    desk.manufacturer = QStringLiteral("Example Labs");
    SimPrinter packing =
        makePrinter(QStringLiteral("usb:0a00:0002:SIM1002"), QStringLiteral("Packing Station"),
                    QStringLiteral("usb"), QStringLiteral("warning"));
    packing.warnings = QStringList{QStringLiteral("Ribbon low"), QStringLiteral("Head cleaning due")};
    packing.dpi = 300;
    packing.headWidthDots = 1248;
    packing.labelLengthDots = 1800;
    // These 12 and -8 dot offsets reappear on the second ZPL log entry, which is printed on this
    // printer.
    packing.xDots = 12;
    packing.yDots = -8;
    packing.speed = 4;
    packing.darkness = 24;
    // Its uid carries the same address and port as the first networkPrinters entry, just as the
    // Front Office uid matches the second.
    SimPrinter bay = makePrinter(QStringLiteral("net:192.0.2.10:9100"), QStringLiteral("Shipping Bay"),
                                 QStringLiteral("network"), QStringLiteral("error"));
    bay.errors = QStringList{QStringLiteral("Head open"), QStringLiteral("Media out")};
    bay.warnings = QStringList{};
    bay.version = 1;
    SimPrinter office = makePrinter(QStringLiteral("net:198.51.100.25:9100"), QStringLiteral("Front Office"),
                                    QStringLiteral("network"), QStringLiteral("offline"));
    office.dpi = 600;
    office.headWidthDots = 2400;
    office.labelLengthDots = 1200;
    office.calibrationFails = true;
    SimPrinter mobile = makePrinter(QStringLiteral("bt:00:00:5E:00:53:01"), QStringLiteral("Mobile Printer"),
                                    QStringLiteral("bluetooth"), QStringLiteral("ready"));
    mobile.headWidthDots = 576;
    mobile.labelLengthDots = 406;
    mobile.speed = 3;
    mobile.darkness = 15;
    mobile.manufacturer = QStringLiteral("Example Labs");
    SimPrinter handheld =
        makePrinter(QStringLiteral("bt:00:00:5E:00:53:02"), QStringLiteral("Handheld Printer"),
                    QStringLiteral("bluetooth"), QStringLiteral("warning"));
    handheld.warnings = QStringList{QStringLiteral("Battery low")};
    handheld.headWidthDots = 384;
    handheld.labelLengthDots = 203;
    // Order matters here: main keeps only the first N printers for --demo-printers, so Desk Label
    // Printer survives longest and Handheld Printer is dropped first.
    printers = {desk, packing, bay, office, mobile, handheld};

    networkPrinters = {{QStringLiteral("Shipping Bay"), QStringLiteral("192.0.2.10"), 9100},
                       {QStringLiteral("Front Office"), QStringLiteral("198.51.100.25"), 9100}};
    // The scan results use addresses that no listed printer has, and the second one has no
    // firmware version, given as std::nullopt.
    scanResults = {{QStringLiteral("Bay Printer 2"), QStringLiteral("192.0.2.40"), 9100,
                    QStringLiteral("LX-420 Network"), QStringLiteral("V2.3.1"), QStringLiteral("mdns")},
                   {QStringLiteral("Dock Printer"), QStringLiteral("198.51.100.77"), 6101,
                    QStringLiteral("LX-300"), std::nullopt, QStringLiteral("port-scan")}};

    demos = {{QStringLiteral("shipping"), QStringLiteral("Shipping label"),
              QStringLiteral("Address block, tracking barcode and a return address."),
              QStringLiteral("4 × 6 in")},
             {QStringLiteral("barcode"), QStringLiteral("Product barcode"),
              QStringLiteral("A Code 128 barcode with its human-readable line."), QStringLiteral("2 × 1 in")},
             {QStringLiteral("qr"), QStringLiteral("QR code"),
              QStringLiteral("A QR code pointing to an example address."), QStringLiteral("2 × 2 in")},
             {QStringLiteral("alignment"), QStringLiteral("Alignment grid"),
              QStringLiteral("A border and a grid to check the print position and offset."),
              QStringLiteral("4 × 6 in")}};

    // Three approvals are stamped relative to now (three days, five hours and half an hour back);
    // the localhost one carries a fixed stamp instead.
    origins = {{QStringLiteral("https://shop.example.com"), hoursAgo(72), QStringLiteral("prompt")},
               {QStringLiteral("http://localhost:3000"), QStringLiteral("2025-03-01T10:00:00Z"),
                QStringLiteral("cli")},
               {QStringLiteral("https://labels.example.org"), hoursAgo(5), QStringLiteral("env")},
               {QStringLiteral("https://warehouse.example.net"), hoursAgo(0.5), QStringLiteral("manual")}};

    // Builds one ZPL log entry from the sample label rendered at dpi, with bytes set to its UTF-8
    // size, so size and stored text agree unless a caller overwrites bytes.
    const auto entry = [](double age, const char* src, const QString& uid, std::optional<QString> origin,
                          const QString& demo, qint64 dpi) {
        SimZplEntry e;
        e.ts = hoursAgo(age);
        e.src = QLatin1String(src);
        e.uid = uid;
        e.origin = std::move(origin);
        e.zpl = demoZpl(demo, dpi);
        e.bytes = e.zpl.toUtf8().size();
        return e;
    };
    // Each entry takes its uid from the printer built for it, and its origin from one approved
    // above, so the log only points at listed printers and sites.
    const SimZplEntry first =
        entry(2, "web", desk.uid, QStringLiteral("https://shop.example.com"), "shipping", 203);
    SimZplEntry second = entry(1.5, "ui", packing.uid, std::nullopt, "barcode", 300);
    second.offsetX = 12;
    second.offsetY = -8;
    // Its one-hour age lines up with the agent log's failed write to the same printer with the
    // same error text.
    SimZplEntry failed = entry(1, "web", bay.uid, QStringLiteral("https://labels.example.org"), "qr", 203);
    failed.error = QStringLiteral("printer reports head open");
    SimZplEntry cut = entry(0.25, "cli", mobile.uid, std::nullopt, "alignment", 203);
    // Overwrites the computed size, so the entry claims 65536 bytes while holding only the short
    // alignment sample, and marks it truncated.
    cut.bytes = 65536;
    cut.truncated = true;
    zplLog = {first, second, failed, cut};

    // The first line has no stamp. The others run oldest first, from three hours down to twelve
    // minutes back, and name the uids and the printer count set up above.
    agentLog = {
        QStringLiteral("agent starting"),
        agentLine(3, QStringLiteral("listening on 127.0.0.1:9100 and [::1]:9100")),
        agentLine(2.9, QStringLiteral("found 6 printers (2 usb, 2 network, 2 bluetooth)")),
        agentLine(2.1, QStringLiteral("origin https://shop.example.com asked to print: approved by prompt")),
        agentLine(2, QStringLiteral("write usb:0a00:0001:SIM1001: 512 bytes")),
        agentLine(1, QStringLiteral("write net:192.0.2.10:9100 failed: printer reports head open")),
        agentLine(0.6, QStringLiteral("printer net:198.51.100.25:9100 went offline")),
        agentLine(0.2, QStringLiteral("bluetooth printer bt:00:00:5E:00:53:02 battery low"))};

    autostartState = QStringLiteral("enabled");
    info = QJsonObject{{"hostname", "sim-host"}, {"machineId", "0f1e2d3c4b5a69788796a5b4c3d2e1f0"},
                       {"os", "linux"},          {"osPretty", "Sim Linux 1.0"},
                       {"kernel", "6.1.0-sim"},  {"agentVersion", "1.4.2"},
                       {"arch", "x86_64"}};
}

void AgentSim::addGeneratedPrinters(int count) {
    static const char* const kinds[] = {"usb", "network", "bluetooth"};
    static const char* const states[] = {"ready", "warning", "error", "offline"};
    const int start = int(printers.size());
    for (int i = 0; i < count; ++i) {
        const int n = start + i + 1;
        const QString kind = QLatin1String(kinds[i % 3]);
        // Network uids hold a host octet n % 250 + 1, which wraps every 250 printers, and the port
        // 9100 + n. The others hold the kind and n padded to five digits, which grows wider past
        // 99999.
        const QString uid = kind == QLatin1String("network")
                                ? QStringLiteral("net:198.51.100.%1:%2").arg(n % 250 + 1).arg(9100 + n)
                                : QStringLiteral("%1:gen:%2").arg(kind).arg(n, 5, 10, QLatin1Char('0'));
        SimPrinter p = makePrinter(uid, QStringLiteral("Generated Printer %1").arg(n), kind,
                                   QLatin1String(states[i % 4]));
        // Only the warning and error states get a text; ready and offline printers keep the lists
        // makePrinter left them.
        if (p.state == QLatin1String("warning"))
            p.warnings = QStringList{QStringLiteral("Ribbon low")};
        if (p.state == QLatin1String("error"))
            p.errors = QStringList{QStringLiteral("Media out")};
        // Even i gets 203 dpi and odd i gets 300.
        p.dpi = (i % 2) ? 300 : 203;
        printers.append(p);
    }
}

// Linear search by exact uid; returns nullptr when nothing matches. The pointer points into
// printers and stops being valid once that list is reassigned or grows.
SimPrinter* AgentSim::printer(const QString& uid) {
    for (SimPrinter& p : printers)
        if (p.uid == uid)
            return &p;
    return nullptr;
}

// Builds a complete ^XA…^XZ label for one of four ids, with a header comment naming the id and
// dpi. dots rounds inches × dpi: at 203 dpi, four inches is 812 dots, and 0.2 inches is 40.6,
// which rounds to 41; at 300 dpi the same lengths are 1200 and 60.
QString AgentSim::demoZpl(const QString& id, qint64 dpi) {
    // Every length follows the dpi, so a label rendered for another resolution differs visibly.
    const auto dots = [dpi](double inches) { return QString::number(qRound64(inches * double(dpi))); };
    const QString head = QStringLiteral("^XA\n^FX sample %1 at %2 dpi\n").arg(id).arg(dpi);
    // Shipping uses a 4 × 6 inch page. The 0.2 inch origin serves as both x and y for the first
    // line, followed by the address line and a barcode one inch tall placed two inches down.
    if (id == QLatin1String("shipping"))
        return head +
               QStringLiteral("^PW%1\n^LL%2\n^FO%3,%3^A0N,%4,%4^FDShip to: Sample Recipient^FS\n"
                              "^FO%3,%5^A0N,%6,%6^FD1 Example Street, Sample Town^FS\n"
                              "^FO%3,%7^BCN,%8,Y,N,N^FD1Z000000000000001^FS\n^XZ\n")
                   .arg(dots(4), dots(6), dots(0.2), dots(0.25), dots(0.6), dots(0.18), dots(2), dots(1));
    if (id == QLatin1String("barcode"))
        return head + QStringLiteral("^PW%1\n^LL%2\n^FO%3,%3^BY2^BCN,%4,Y,N,N^FD0123456789^FS\n^XZ\n")
                          .arg(dots(2), dots(1), dots(0.1), dots(0.5));
    // %1 fills both the width and the length, giving a square two-inch page; the second arg call
    // fills %3 with the magnification dpi / 50, at least 1, so 203 dpi gives 4 and 600 gives 12.
    if (id == QLatin1String("qr"))
        return head +
               QStringLiteral("^PW%1\n^LL%1\n^FO%2,%2^BQN,2,%3^FDQA,https://example.com/sample^FS\n^XZ\n")
                   .arg(dots(2), dots(0.15))
                   .arg(std::max<qint64>(1, dpi / 50));
    // Draws a 4-dot border around the 4 × 6 inch page, a one-dot vertical line two inches from the
    // left and a horizontal one three inches down.
    if (id == QLatin1String("alignment"))
        return head +
               QStringLiteral("^PW%1\n^LL%2\n^FO0,0^GB%1,%2,4^FS\n^FO%3,0^GB1,%2,1^FS\n^FO0,%4^GB%1,1,1^FS\n"
                              "^FO%5,%5^A0N,%5,%5^FDOffset check^FS\n^XZ\n")
                   .arg(dots(4), dots(6), dots(2), dots(3), dots(0.2));
    // Any other id yields an empty string, which the log entry lambda would store with zero bytes.
    return {};
}
