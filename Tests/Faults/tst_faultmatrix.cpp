// Every screen and sheet against a misbehaving agent: refused, silent, error statuses with text and
// with bytes that are not UTF-8, replies that are not the record, too large or slow. Each cell checks
// what the user sees where that screen shows its failure (or that it stays silent), that the window
// kept turning while it waited, and that no loading state is left behind.

#include "AboutView.h"
#include "AddNetworkPrinterSheet.h"
#include "AgentClient.h"
#include "AgentSim.h"
#include "ClosedPort.h"
#include "DiagnosticsSheet.h"
#include "DimsStore.h"
#include "DomainsView.h"
#include "LogsView.h"
#include "OffsetSheet.h"
#include "PrintersView.h"
#include "QualitySheet.h"
#include "StatusView.h"
#include "TestPrintsView.h"
#include "TestSupport.h"
#include "Wait.h"
#include "Widgets.h"
#include "WindowFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The screen or sheet under test, and the request it makes first: the fault lands there.
enum class Target {
    Status,
    StatusAutostart,
    Domains,
    About,
    Printers,
    TestPrints,
    Logs,
    Diagnostics,
    Quality,
    Offset,
    Scan
};

struct TargetInfo {
    const char* name;
    QString path;   // the stand-in's pattern for that request
    QString record; // what its reply decodes to; empty for a text reply
    QString member; // a required member of that record
    bool statusChecked;
    bool silent; // the screen shows nothing when this request fails
};

TargetInfo info(Target t) {
    switch (t) {
    case Target::Status:
        return {"status", "/__info", "InfoResponse", "hostname", false, false};
    case Target::StatusAutostart:
        return {"status-autostart", "/__autostart", "AutostartResponse", "state", false, true};
    case Target::Domains:
        return {"approved-sites", "/__origins", "OriginsResponse", "origins", false, false};
    case Target::About:
        return {"about", "/__info", "InfoResponse", "agentVersion", false, true};
    case Target::Printers:
        return {"printers", "/available", "AvailableResponse", "printer", false, false};
    case Target::TestPrints:
        return {"test-prints", "/__demos", "DemosResponse", "demos", false, false};
    case Target::Logs:
        return {"logs", "/__logs/zpl", "ZplLogsResponse", "entries", true, false};
    case Target::Diagnostics:
        return {"diagnostics", "/__printers/*/diagnostics", "", "", true, false};
    case Target::Quality:
        return {"quality", "/__printers/*/quality", "QualityResponse", "speed", false, false};
    case Target::Offset:
        return {"offset", "/__printers/*/offset", "OffsetResponse", "x_dots", false, false};
    case Target::Scan:
        return {"scan", "/__network-printers/scan", "NetworkScanResponse", "printers", true, false};
    }
    Q_UNREACHABLE();
}

QList<Target> targets() {
    return {Target::Status,   Target::StatusAutostart, Target::Domains, Target::About,
            Target::Printers, Target::TestPrints,      Target::Logs,    Target::Diagnostics,
            Target::Quality,  Target::Offset,          Target::Scan};
}

enum class Fault {
    NotRunning,
    NeverAnswered,
    StatusText,
    StatusNotUtf8,
    NotJson,
    NotUtf8Ok,
    WrongType,
    NullMember,
    ExtraMember,
    TooLarge,
    Slow,      // the normal reply, held back until the screen has shown that it waits for it
    Endless,   // a body that never ends
    Unframed,  // the normal reply without a length, ended by closing the connection
    Drip,      // the normal reply a byte at a time, never silent for long
    HugeError, // an error status with a body of megabytes
};

// What the user sees in the end.
enum class Outcome {
    Error,  // the error text where the screen shows failures
    Works,  // the screen shows the agent's data
    Silent, // nothing is shown; the screen keeps its placeholders
    Report, // the diagnostics sheet shows `text` as the report
};

const QByteArray shortBody = "agent says no";
const QByteArray notUtf8 = "bad \xff\xfe bytes";
const QString garbage = QStringLiteral("<html><body>this is not JSON {"); // AgentSim's Garbage body

QString decodingPrefix(const TargetInfo& t, const QString& member = {}) {
    return QStringLiteral("Couldn't read the agent's reply: ") + t.record +
           (member.isEmpty() ? QStringLiteral(" is not JSON") : QLatin1Char('.') + member);
}

// The printer the sheets edit: not at the sheets' defaults, so a reply that landed shows.
const SimPrinter& sheetPrinter(const AgentSim& sim) {
    return sim.printers.at(1);
}

bool shown(QWidget* w, const char* name) {
    QWidget* c = child(w, name);
    return c && c->isVisible();
}

// The text of a failure box (or line) when it is shown.
std::optional<QString> boxText(QWidget* w, const char* box) {
    QWidget* b = child(w, box);
    if (!b || !b->isVisible())
        return std::nullopt;
    auto* text = b->objectName() == QLatin1String("errorText")
                     ? qobject_cast<QLabel*>(b)
                     : b->findChild<QLabel*>(QStringLiteral("errorText"));
    return text ? std::optional<QString>(text->text()) : std::nullopt;
}

std::optional<QString> labelText(QWidget* w, const char* name) {
    auto* l = child<QLabel>(w, name);
    return l && l->isVisible() ? std::optional<QString>(l->text()) : std::nullopt;
}

// Where each target shows its failure text.
std::optional<QString> errorShown(Target t, QWidget* w) {
    switch (t) {
    case Target::Status:
    case Target::StatusAutostart:
    case Target::Domains:
        return boxText(w, "errorBox");
    case Target::Printers:
    case Target::TestPrints:
    case Target::Logs:
        return boxText(w, "loadErrorBox");
    case Target::Diagnostics:
    case Target::Offset:
        return labelText(w, "loadError");
    case Target::Quality: {
        // The orange line says the values are defaults; its tooltip carries the error.
        QWidget* line = child(w, "loadErrorLabel");
        return line && line->isVisible() ? std::optional<QString>(line->toolTip()) : std::nullopt;
    }
    case Target::Scan:
        return labelText(w, "scanError");
    case Target::About:
        return std::nullopt;
    }
    Q_UNREACHABLE();
}

// The loading state the target shows while its request runs.
bool busy(Target t, QWidget* w) {
    switch (t) {
    case Target::Status:
    case Target::StatusAutostart:
        return shown(w, "connectingRow");
    case Target::Domains:
    case Target::TestPrints:
        return !child(w, "refreshButton")->isEnabled();
    case Target::Printers:
        return static_cast<PrintersView*>(w)->loading();
    case Target::Diagnostics:
        return static_cast<DiagnosticsSheet*>(w)->isLoading();
    case Target::Quality:
    case Target::Offset:
        return static_cast<PrinterSettingsSheet*>(w)->isLoading();
    case Target::Scan:
        return static_cast<AddNetworkPrinterSheet*>(w)->isScanning() || shown(w, "scanBusy");
    case Target::About:
        return false; // shows no loading state
    case Target::Logs:
        // Shows no loading state either, but reads its replies on a worker after their requests end.
        return static_cast<LogsView*>(w)->loadsInProgress() > 0;
    }
    Q_UNREACHABLE();
}

// How many rows of that name the screen shows: a list keeps a few more aside, hidden.
qsizetype shownRows(QWidget* w, const QString& name) {
    const QList<QWidget*> rows = w->findChildren<QWidget*>(name);
    return std::count_if(rows.cbegin(), rows.cend(), [w](QWidget* row) { return row->isVisibleTo(w); });
}

// The screen shows what the stand-in answers.
bool works(Target t, QWidget* w, const AgentSim& sim) {
    switch (t) {
    case Target::Status: {
        auto* v = static_cast<StatusView*>(w);
        return v->info() && !v->loadError() && labelText(w, "connectionText") == QStringLiteral("Connected");
    }
    case Target::StatusAutostart:
        return static_cast<StatusView*>(w)->autostart() == sim.autostartState;
    case Target::Domains:
        return shownRows(w, QStringLiteral("originRow")) == sim.origins.size() && !errorShown(t, w);
    case Target::About:
        return child<QLabel>(w, "agentVersionValue")->text() == sim.info.value("agentVersion").toString();
    case Target::Printers: {
        auto* v = static_cast<PrintersView*>(w);
        return v->printers().size() == sim.printers.size() && !v->loadError() && !errorShown(t, w);
    }
    case Target::TestPrints: {
        auto* v = static_cast<TestPrintsView*>(w);
        return v->demos.size() == sim.demos.size() && !v->loadError && !errorShown(t, w);
    }
    case Target::Logs: {
        auto* v = static_cast<LogsView*>(w);
        return !v->loadError() && v->entries().size() == sim.zplLog.size() + sim.agentLog.size();
    }
    case Target::Diagnostics: {
        auto* s = static_cast<DiagnosticsSheet*>(w);
        return !s->loadError() && s->report() == sheetPrinter(sim).diagnostics;
    }
    case Target::Quality: {
        auto* s = static_cast<QualitySheet*>(w);
        return !s->loadError() && s->speed() == sheetPrinter(sim).speed &&
               s->darkness() == sheetPrinter(sim).darkness && !errorShown(t, w);
    }
    case Target::Offset: {
        auto* s = static_cast<OffsetSheet*>(w);
        return !s->loadError() && s->xDots() == sheetPrinter(sim).xDots &&
               s->yDots() == sheetPrinter(sim).yDots && !errorShown(t, w);
    }
    case Target::Scan: {
        auto* s = static_cast<AddNetworkPrinterSheet*>(w);
        return !s->scanError() && s->scanResults().size() == sim.scanResults.size();
    }
    }
    Q_UNREACHABLE();
}

// The silent targets keep what they showed before any reply.
bool keptPlaceholders(Target t, QWidget* w) {
    if (t == Target::About)
        return child<QLabel>(w, "agentVersionValue")->text() == QStringLiteral("—") &&
               child<QLabel>(w, "hostValue")->text() == QStringLiteral("macOS · ");
    // Start at login unknown: the switch stays disabled, and the identity that did arrive is shown.
    auto* v = static_cast<StatusView*>(w);
    return v->autostart().isEmpty() && !child(w, "autostartSwitch")->isEnabled() && v->info().has_value() &&
           !v->loadError();
}

// The body the stand-in gives for `path` when nothing goes wrong.
QByteArray normalBody(const QString& path) {
    AgentClient::Request r;
    r.path = path;
    r.checkStatus = false;
    return TestSupport::run(AgentClient::shared().send(r));
}

QByteArray withMember(const QByteArray& body, const QString& member, const QJsonValue& value) {
    QJsonObject o = QJsonDocument::fromJson(body).object();
    o.insert(member, value);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A value of another type than the member holds.
QJsonValue otherType(const QByteArray& body, const QString& member) {
    const QJsonValue v = QJsonDocument::fromJson(body).object().value(member);
    return v.isString() ? QJsonValue(42) : QJsonValue(QStringLiteral("not a %1").arg(member));
}

SimFault answer(int status, QByteArray body, QByteArray contentType = "text/plain; charset=utf-8") {
    SimFault f;
    f.kind = SimFault::Kind::Status;
    f.status = status;
    f.body = std::move(body);
    f.contentType = std::move(contentType);
    return f;
}

} // namespace

Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Outcome)

class TestFaultMatrix : public QObject {
    Q_OBJECT

    WindowFixture f;
    AgentSim* sim = nullptr;

    QWidget* open(Target t) {
        DimsStore* store = f.store.get();
        QWidget* host = f.window.get();
        const PrinterDTO printer = dtoOf(sheetPrinter(*sim));
        switch (t) {
        case Target::Status:
        case Target::StatusAutostart:
            return f.show(std::make_unique<StatusView>());
        case Target::Domains:
            return f.show(std::make_unique<DomainsView>());
        case Target::About:
            return f.show(std::make_unique<AboutView>());
        case Target::Printers:
            return f.show(std::make_unique<PrintersView>(store));
        case Target::TestPrints:
            return f.show(std::make_unique<TestPrintsView>(store));
        case Target::Logs:
            return f.show(std::make_unique<LogsView>());
        case Target::Diagnostics:
            return f.open(new DiagnosticsSheet(printer, host));
        case Target::Quality:
            return f.open(new QualitySheet(store, printer, host));
        case Target::Offset:
            return f.open(new OffsetSheet(store, printer, host));
        case Target::Scan: {
            QDialog* sheet =
                f.open(new AddNetworkPrinterSheet([](std::optional<NetworkPrinterDTO>) {}, host));
            QTest::mouseClick(child<QPushButton>(sheet, "scanButton"), Qt::LeftButton);
            return sheet;
        }
        }
        Q_UNREACHABLE();
    }

    static void addRow(Target t, Fault fault, const char* faultName, int status, Outcome outcome,
                       const QString& text = {}, bool prefix = false) {
        const TargetInfo ti = info(t);
        if (ti.silent && outcome == Outcome::Error)
            outcome = Outcome::Silent;
        QTest::addRow("%s/%s%s", ti.name, faultName, status ? qPrintable(QString::number(status)) : "")
            << t << fault << status << outcome << text << prefix;
    }

private slots:
    void init() {
        f.start();
        sim = f.sim.get();
    }
    void cleanup() { f.stop(); }

    void faultMatrix_data() {
        QTest::addColumn<Target>("target");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("text"); // the error text, or the report
        QTest::addColumn<bool>("prefix");  // `text` is how the error text begins

        for (Target t : targets()) {
            const TargetInfo ti = info(t);
            const bool text = ti.record.isEmpty();
            // With no agent the identity fails too: the Status row shows that case.
            if (t != Target::StatusAutostart)
                addRow(t, Fault::NotRunning, "not-running", 0, Outcome::Error,
                       QStringLiteral("Connection refused"));
            addRow(t, Fault::NeverAnswered, "never-answered", 0, Outcome::Error,
                   QStringLiteral("The request timed out."));
            for (int status : {400, 404, 500, 503}) {
                // Paths without a status check decode the error body, and fail on it as not JSON.
                if (ti.statusChecked) {
                    addRow(t, Fault::StatusText, "status-", status, Outcome::Error,
                           QStringLiteral("HTTP %1: %2").arg(status).arg(QString::fromLatin1(shortBody)));
                    addRow(t, Fault::StatusNotUtf8, "status-not-utf8-", status, Outcome::Error,
                           QStringLiteral("HTTP %1: ").arg(status));
                } else {
                    addRow(t, Fault::StatusText, "status-", status, Outcome::Error, decodingPrefix(ti), true);
                    addRow(t, Fault::StatusNotUtf8, "status-not-utf8-", status, Outcome::Error,
                           decodingPrefix(ti), true);
                }
            }
            if (text) {
                // A text reply is shown as it came; bytes that are not UTF-8 become an empty report.
                addRow(t, Fault::NotJson, "not-json", 0, Outcome::Report, garbage);
                addRow(t, Fault::NotUtf8Ok, "ok-not-utf8", 0, Outcome::Report, QString());
            } else {
                addRow(t, Fault::NotJson, "not-json", 0, Outcome::Error, decodingPrefix(ti), true);
                addRow(t, Fault::NotUtf8Ok, "ok-not-utf8", 0, Outcome::Error, decodingPrefix(ti), true);
                addRow(t, Fault::WrongType, "wrong-type", 0, Outcome::Error, decodingPrefix(ti, ti.member),
                       true);
                addRow(t, Fault::NullMember, "null-member", 0, Outcome::Error, decodingPrefix(ti, ti.member),
                       true);
                addRow(t, Fault::ExtraMember, "extra-member", 0, Outcome::Works);
            }
            // %1: the cap in KB, set just under the reply's size.
            addRow(t, Fault::TooLarge, "too-large", 0, Outcome::Error,
                   QStringLiteral("The agent's reply is larger than %1 KB and was not read."));
            addRow(t, Fault::Slow, "slow", 0, Outcome::Works);
            addRow(t, Fault::Endless, "endless", 0, Outcome::Error,
                   QStringLiteral("The agent's reply is larger than 64 KB and was not read."));
            addRow(t, Fault::Unframed, "unframed", 0, Outcome::Works);
            addRow(t, Fault::Drip, "drip", 0, Outcome::Error, QStringLiteral("The request timed out."));
            // A checked path shows the start of the body; the others fail to decode it.
            if (ti.statusChecked)
                addRow(t, Fault::HugeError, "huge-error-", 500, Outcome::Error,
                       QStringLiteral("HTTP 500: simulated failuresimulated failure"), true);
            else
                addRow(t, Fault::HugeError, "huge-error-", 500, Outcome::Error, decodingPrefix(ti), true);
        }
    }

    void faultMatrix() {
        QFETCH(Target, target);
        QFETCH(Fault, fault);
        QFETCH(int, status);
        QFETCH(Outcome, outcome);
        QFETCH(QString, text);
        QFETCH(bool, prefix);
        const TargetInfo ti = info(target);
        QString path = ti.path;
        path.replace(QLatin1Char('*'), sheetPrinter(*sim).uid);

        switch (fault) {
        case Fault::NotRunning:
            AgentClient::setBaseForTesting(TestSupport::closedPortBase());
            break;
        case Fault::NeverAnswered:
            AgentClient::setTimeoutsForTesting(300ms, 300ms, 300ms);
            sim->setFault(ti.path, {.kind = SimFault::Kind::Never});
            break;
        case Fault::StatusText:
            sim->setFault(ti.path, answer(status, shortBody));
            break;
        case Fault::StatusNotUtf8:
            sim->setFault(ti.path, answer(status, notUtf8));
            break;
        case Fault::NotJson:
            sim->setFault(ti.path, {.kind = SimFault::Kind::Garbage});
            break;
        case Fault::NotUtf8Ok:
            // For a record: JSON whose one string is not UTF-8.
            sim->setFault(ti.path, ti.record.isEmpty()
                                       ? answer(200, notUtf8)
                                       : answer(200, "{\"x\": \"\xff\"}", "application/json"));
            break;
        case Fault::WrongType:
        case Fault::NullMember:
        case Fault::ExtraMember: {
            const QByteArray body = normalBody(path);
            const QJsonValue value = fault == Fault::WrongType ? otherType(body, ti.member)
                                     : fault == Fault::NullMember
                                         ? QJsonValue(QJsonValue::Null)
                                         : QJsonValue(QJsonObject{{"added", QJsonArray{1, 2}}});
            const QString member =
                fault == Fault::ExtraMember ? QStringLiteral("addedByANewerAgent") : ti.member;
            sim->setFault(ti.path, answer(200, withMember(body, member, value), "application/json"));
            break;
        }
        case Fault::TooLarge: {
            // A reply the screen would accept, were it not one byte over the cap.
            QByteArray body = normalBody(path);
            const qint64 limit = (body.size() / 1024 + 1) * 1024;
            body.append(QByteArray(limit + 1 - body.size(), ' '));
            sim->setFault(ti.path, answer(200, body, "application/json"));
            AgentClient::setReplyLimitForTesting(limit);
            text = text.arg(limit / 1024);
            break;
        }
        case Fault::Slow:
            sim->setFault(ti.path, {.kind = SimFault::Kind::Hold});
            break;
        case Fault::Endless:
            AgentClient::setReplyLimitForTesting(64 * 1024);
            sim->setFault(ti.path, SimFault{SimFault::Kind::Endless});
            break;
        case Fault::Unframed:
            sim->setFault(ti.path, SimFault{SimFault::Kind::Unframed});
            break;
        case Fault::Drip:
            AgentClient::setTimeoutsForTesting(300ms, 300ms, 300ms);
            sim->setFault(ti.path, {.kind = SimFault::Kind::Drip, .delay = 50ms});
            break;
        case Fault::HugeError:
            sim->setFault(ti.path, {.kind = SimFault::Kind::HugeError, .status = status, .size = 8 << 20});
            break;
        }

        // The window must keep turning while the screen waits: a timer counts the ticks that fall
        // inside the wait, and notes whether the screen showed its loading state meanwhile.
        QWidget* w = nullptr;
        int ticksWhileWaiting = 0;
        bool busySeen = false;
        QTimer ticker;
        ticker.setInterval(20);
        connect(&ticker, &QTimer::timeout, this, [&] {
            if (w && AgentClient::shared().requestsInFlight() > 0) {
                ++ticksWhileWaiting;
                busySeen = busySeen || busy(target, w);
            }
        });
        ticker.start();
        w = open(target);
        QVERIFY(w);
        const bool showsLoading =
            target != Target::About && target != Target::Logs && target != Target::StatusAutostart;
        if (fault == Fault::Slow) {
            TRY_VERIFY2_WITH_TIMEOUT(
                sim->heldCount() > 0 && ticksWhileWaiting > 0 && (busySeen || !showsLoading),
                "the window did not turn, or showed no loading state, while it waited", 15000);
            sim->clearFaults();
            sim->releaseHeld();
        }

        TRY_VERIFY_WITH_TIMEOUT(AgentClient::shared().requestsInFlight() == 0 && !busy(target, w), 15000);
        if (fault == Fault::NeverAnswered || fault == Fault::Slow) {
            QVERIFY2(ticksWhileWaiting > 0, "the event loop did not turn while the reply was awaited");
            if (showsLoading)
                QVERIFY2(busySeen, "no loading state was shown while the reply was awaited");
        }

        const std::optional<QString> error = errorShown(target, w);
        switch (outcome) {
        case Outcome::Error:
            QVERIFY2(error, "no error is shown");
            if (prefix)
                QVERIFY2(error->startsWith(text), qPrintable(*error));
            else
                QCOMPARE(*error, text);
            break;
        case Outcome::Works:
            QVERIFY(works(target, w, *sim));
            QCOMPARE(error, std::nullopt);
            break;
        case Outcome::Silent:
            QVERIFY(keptPlaceholders(target, w));
            QCOMPARE(error, std::nullopt);
            break;
        case Outcome::Report: {
            auto* s = static_cast<DiagnosticsSheet*>(w);
            QCOMPARE(s->loadError(), std::nullopt);
            QCOMPARE(s->report(), text);
            QVERIFY(shown(w, "reportPanel"));
            // There is nothing to copy from an empty report.
            QCOMPARE(child(w, "copyButton")->isEnabled(), !text.isEmpty());
            break;
        }
        }
        QVERIFY(!busy(target, w));
    }
};

QTEST_MAIN(TestFaultMatrix)
#include "tst_faultmatrix.moc"
