// Text from the agent is shown as it came: every kind of it, holding tags, must appear literally on
// screen, and no label, tooltip or painted row may render it as rich text.

#include "AboutView.h"
#include "AddNetworkPrinterSheet.h"
#include "AgentClient.h"
#include "AgentSim.h"
#include "DiagnosticsSheet.h"
#include "DimsStore.h"
#include "DomainsView.h"
#include "LogsModel.h"
#include "LogsView.h"
#include "PrinterRows.h"
#include "PrintersView.h"
#include "StatusView.h"
#include "TestPrintsView.h"
#include "TextRecorder.h"
#include "TimelineView.h"
#include "UnifiedRow.h"
#include "Wait.h"
#include "WindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The marker that checkNothingRendered searches label, text-edit and tooltip texts for, to find
// the widgets holding agent text. Its tags are what a rich-text widget would act on.
const QString bold = QStringLiteral("<b>bold</b>");

// Agent text of one kind, with the three kinds of markup a rich-text label would act on. It starts
// with a tag, so that a label left to guess the format would take it for rich text.
QString marked(const QString& kind) {
    return bold + QLatin1Char(' ') + kind + QStringLiteral(" <img src=x> <a href=https://a.example>link</a>");
}

// Every text the user can read in the live widgets: labels, fields, buttons, tooltips as they render.
QStringList readableTexts() {
    // Texts are collected from every widget alive in the application, hidden ones included.
    QStringList out;
    for (QWidget* w : QApplication::allWidgets()) {
        // Each widget adds at most one main text, from the first kind it matches in this order;
        // its tooltip is added separately below.
        if (auto* l = qobject_cast<QLabel*>(w))
            out << l->text();
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            out << e->text();
        else if (auto* t = qobject_cast<QTextEdit*>(w))
            out << t->toPlainText();
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            out << p->toPlainText();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            out << b->text();
        // A tooltip Qt would render as rich text is reduced to what it would display. Its tags
        // vanish, so an expected text that holds them is not found, and a rendered tooltip fails
        // the literal check.
        const QString tip = w->toolTip();
        if (!tip.isEmpty())
            out << (Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip);
    }
    return out;
}

// The rows of the Logs timeline as its delegate paints them.
QStringList paintedRows(TimelineView* timeline) {
    // Rows are painted onto a TextRecorder instead of the screen, so the strings the delegate
    // draws can be read back with texts().
    TextRecorder device(QSize(4000, 4000));
    QPainter painter(&device);
    QAbstractItemModel* model = timeline->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        // A fresh option is made for each row, initialised from the viewport so palette, font and
        // state match the live view.
        QStyleOptionViewItem option;
        option.initFrom(timeline->viewport());
        const QModelIndex index = model->index(row, 0);
        // Every row is painted at the origin. The rows overlap, which does not matter since only
        // the drawn strings are kept. The width of 1800 is what sizeHint lays the row out against,
        // and the height sizeHint returns replaces the 10.
        option.rect = QRect(QPoint(0, 0), QSize(1800, 10));
        option.rect.setHeight(timeline->rowDelegate()->sizeHint(option, index).height());
        timeline->rowDelegate()->paint(&painter, option, index);
    }
    return device.texts();
}

// Labels that show agent text must not render it: plain text only, and no tooltip that Qt would
// take for rich text may hold it unescaped.
void checkNothingRendered() {
    for (QWidget* w : QApplication::allWidgets()) {
        // Failure messages name the widget by objectName, or by its class when it has none.
        const QString name =
            w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        // Only widgets whose text holds the marker are checked. A label left at Qt::AutoText would
        // guess rich text, because marked text starts with a tag.
        if (auto* l = qobject_cast<QLabel*>(w); l && l->text().contains(bold))
            QVERIFY2(l->textFormat() == Qt::PlainText,
                     qPrintable(name + QStringLiteral(" may render ") + l->text()));
        // A text edit holding agent text must not accept rich text.
        if (auto* t = qobject_cast<QTextEdit*>(w); t && t->toPlainText().contains(bold))
            QVERIFY2(!t->acceptRichText(), qPrintable(name));
        const QString tip = w->toolTip();
        // Qt shows a tooltip as rich text when mightBeRichText is true. A tooltip holding the
        // marker passes only when Qt would not take it for rich text.
        if (tip.contains(bold))
            QVERIFY2(!Qt::mightBeRichText(tip), qPrintable(name + QStringLiteral(" tooltip renders ") + tip));
    }
}

// A reply fault answering 500 with a marked body. httpError gives the text a view is expected to
// show for it: failure("logs") is expected as "HTTP 500: <b>bold</b> logs <img src=x> ..." with
// the link after.
SimFault failure(const QString& kind) {
    SimFault f;
    f.kind = SimFault::Kind::Status;
    f.status = 500;
    f.body = marked(kind).toUtf8();
    return f;
}

QString httpError(const QString& kind) {
    return QStringLiteral("HTTP 500: ") + marked(kind);
}

// One value per screen or sheet under test. play builds each one, and the Error variants add a
// failing reply to the same screen.
enum class Scene {
    Printers,
    TestPrints,
    Logs,
    LogsError,
    Status,
    About,
    Domains,
    Diagnostics,
    DiagnosticsError,
    Scan
};

} // namespace

// Lets Scene be a column of test data read by QFETCH.
Q_DECLARE_METATYPE(Scene)

class TestMarkup : public QObject {
    Q_OBJECT

    WindowFixture f;
    // Set from the fixture in init, so it points at the AgentSim of the current test function
    // only.
    AgentSim* sim = nullptr;

    // Waits up to 10 seconds until the shared client has no requests in flight. Used for screens
    // that have no flag to wait on.
    void settle() { TRY_COMPARE_WITH_TIMEOUT(AgentClient::shared().requestsInFlight(), 0, 10000); }

    // A printer with a marked name and a plain usb connection; scenes add or override fields.
    SimPrinter printer(const QString& uid, const QString& kind) {
        SimPrinter p;
        p.uid = uid;
        p.name = marked(kind + QStringLiteral(" name"));
        p.connection = QStringLiteral("usb");
        return p;
    }

    // Fills the stand-in with marked text for the scene, opens it, and gives the texts that must
    // appear literally.
    void play(Scene scene, QStringList* out) {
        switch (scene) {
        case Scene::Printers: {
            // The first printer carries marked text in every field set here. The second has a
            // marked uid, so the uid too must show literally.
            SimPrinter a = printer(QStringLiteral("usb-1"), QStringLiteral("printer"));
            a.manufacturer = marked(QStringLiteral("maker"));
            a.summary = marked(QStringLiteral("summary"));
            a.connection = marked(QStringLiteral("connection"));
            SimPrinter b = printer(marked(QStringLiteral("uid")), QStringLiteral("second"));
            sim->printers = {a, b};
            // The calibrate call for usb-1 fails with a marked body, so clicking its button brings
            // up the error flash.
            sim->setFault(QStringLiteral("/__printers/usb-1/calibrate"),
                          failure(QStringLiteral("calibration")));
            f.show(std::make_unique<PrintersView>(f.store.get()));
            // The row exists only after loading ends.
            TRY_VERIFY(!static_cast<PrintersView*>(f.screen.get())->loading());
            QWidget* row = printerRow(f.screen.get(), QStringLiteral("usb-1"));
            QTest::mouseClick(child<QAbstractButton>(row, QStringLiteral("calibrateButton")), Qt::LeftButton);
            // Once the flash is visible, the failed reply has been shown. The connection is
            // expected in upper case, and the manufacturer is read out of its optional.
            TRY_VERIFY(child(row, QStringLiteral("calibrateFlash"))->isVisible());
            *out = {a.name,
                    *a.manufacturer,
                    a.summary,
                    marked(QStringLiteral("connection")).toUpper(),
                    b.uid,
                    b.name,
                    httpError(QStringLiteral("calibration"))};
            return;
        }
        case Scene::TestPrints: {
            sim->printers = {printer(QStringLiteral("usb-1"), QStringLiteral("test print"))};
            // One sample label with marked title, description and size. Every print request under
            // /__demos fails, so clicking print leaves the row in the failed state.
            sim->demos = {{QStringLiteral("d1"), marked(QStringLiteral("title")),
                           marked(QStringLiteral("description")), marked(QStringLiteral("label size"))}};
            sim->setFault(QStringLiteral("/__demos/*"), failure(QStringLiteral("print")));
            f.show(std::make_unique<TestPrintsView>(f.store.get()));
            auto* view = static_cast<TestPrintsView*>(f.screen.get());
            TRY_VERIFY(!view->loading && !view->demos.isEmpty());
            QTest::mouseClick(child<QAbstractButton>(child(f.screen.get(), QStringLiteral("demoRow:d1")),
                                                     QStringLiteral("printButton")),
                              Qt::LeftButton);
            // The failed state means the error reply has reached the row.
            TRY_COMPARE(view->rowState(QStringLiteral("d1")).kind,
                        TestPrintsView::PrintRowState::Kind::failed);
            const SimDemo& d = sim->demos.first();
            *out = {sim->printers.first().name, d.title, d.description, d.labelSize,
                    httpError(QStringLiteral("print"))};
            return;
        }
        case Scene::Logs: {
            // Starts from the empty state, so the only two log entries are the ones set here.
            sim->setEmptyState();
            // The agent line starts with a local timestamp whose milliseconds are padded by three
            // zeros to six digits, followed by the marked message.
            sim->agentLog = {
                QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz000")) +
                QLatin1Char(' ') + marked(QStringLiteral("agent line"))};
            SimZplEntry z;
            z.ts = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
            z.src = marked(QStringLiteral("src"));
            z.uid = marked(QStringLiteral("packet uid"));
            z.origin = marked(QStringLiteral("origin"));
            // The ZPL body wraps marked text in ^XA and ^XZ. bytes takes its length in UTF-16
            // units.
            z.zpl = QStringLiteral("^XA") + marked(QStringLiteral("zpl")) + QStringLiteral("^XZ");
            z.bytes = z.zpl.size();
            z.error = marked(QStringLiteral("packet error"));
            sim->zplLog = {z};
            f.show(std::make_unique<LogsView>());
            auto* view = static_cast<LogsView*>(f.screen.get());
            // Two entries are expected: the agent line and the packet.
            TRY_COMPARE(view->entries().size(), 2);
            // The packet expanded shows its ZPL; the agent row selected shows its message as a label
            // (which the rows then leave unpainted: they are painted before).
            LogsModel* model = view->model();
            // Every ZPL row is expanded so its body is painted. The other row, the agent line, is
            // remembered for selecting later.
            int agentRow = -1;
            for (int row = 0; row < model->rowCount(); ++row) {
                if (model->data(model->index(row), LogsModel::KindRole).toInt() ==
                    int(UnifiedLogEntry::Kind::Zpl))
                    model->setData(model->index(row), true, LogsModel::ExpandedRole);
                else
                    agentRow = row;
            }
            // These are the delegate's strings, read before any row is selected.
            const QStringList painted = paintedRows(view->timeline());
            for (const QString& kind : {QStringLiteral("agent line"), QStringLiteral("packet uid"),
                                        QStringLiteral("origin"), QStringLiteral("packet error")})
                QVERIFY2(painted.join(QLatin1Char('\n')).contains(marked(kind)), qPrintable(kind));
            // The source sits in a narrow column and is cut short, but literally.
            QVERIFY(painted.join(QLatin1Char('\n')).contains(QStringLiteral("<B>BOLD</B> SRC <IMG SRC=X>")));
            // Selecting the agent row brings up its message overlay. After that the painted rows
            // must no longer hold the agent line.
            view->timeline()->setCurrentIndex(model->index(agentRow));
            TRY_VERIFY(view->timeline()->messageOverlay());
            QVERIFY(!paintedRows(view->timeline())
                         .join(QLatin1Char('\n'))
                         .contains(marked(QStringLiteral("agent line"))));
            *out = {marked(QStringLiteral("agent line")), z.zpl};
            return;
        }
        case Scene::LogsError:
            // The ZPL log request fails with a marked body. The view's loadError flag shows the
            // error has arrived.
            sim->setFault(QStringLiteral("/__logs/zpl"), failure(QStringLiteral("logs")));
            f.show(std::make_unique<LogsView>());
            TRY_VERIFY(static_cast<LogsView*>(f.screen.get())->loadError());
            *out = {httpError(QStringLiteral("logs"))};
            return;
        case Scene::Status:
        case Scene::About: {
            // Each of the seven identity keys gets marked text named after the key; for example,
            // hostname gets marked("hostname").
            for (const char* key :
                 {"hostname", "machineId", "os", "osPretty", "kernel", "agentVersion", "arch"})
                sim->info.insert(QLatin1String(key), marked(QLatin1String(key)));
            if (scene == Scene::About) {
                f.show(std::make_unique<AboutView>());
                // About has no flag to wait on, so the client is waited out instead. It is
                // expected to show the version, and osPretty and arch joined by a middle dot.
                settle();
                *out = {marked(QStringLiteral("agentVersion")), marked(QStringLiteral("osPretty")) +
                                                                    QStringLiteral(" · ") +
                                                                    marked(QStringLiteral("arch"))};
                return;
            }
            f.show(std::make_unique<StatusView>());
            // Status waits for its info, then the disclosure toggle is clicked before the identity
            // texts are expected.
            TRY_VERIFY(static_cast<StatusView*>(f.screen.get())->info());
            QTest::mouseClick(child<QAbstractButton>(f.screen.get(), QStringLiteral("disclosureToggle")),
                              Qt::LeftButton);
            *out = {marked(QStringLiteral("hostname")), marked(QStringLiteral("machineId")),
                    marked(QStringLiteral("osPretty")), marked(QStringLiteral("agentVersion")),
                    marked(QStringLiteral("arch"))};
            return;
        }
        case Scene::Domains: {
            // One approved origin with a marked origin and source; approving a new one fails.
            sim->origins = {{marked(QStringLiteral("origin")), QStringLiteral("2025-03-01T10:00:00Z"),
                             marked(QStringLiteral("source"))}};
            sim->setFault(QStringLiteral("/__origins/approve"), failure(QStringLiteral("approve")));
            f.show(std::make_unique<DomainsView>());
            settle();
            // Typing a site and pressing add sends an approve request, whose failure makes
            // addError visible.
            QTest::keyClicks(child(f.screen.get(), QStringLiteral("originField")),
                             QStringLiteral("https://b.example"));
            QTest::mouseClick(child<QAbstractButton>(f.screen.get(), QStringLiteral("addButton")),
                              Qt::LeftButton);
            TRY_VERIFY(child(f.screen.get(), QStringLiteral("addError"))->isVisible());
            *out = {marked(QStringLiteral("origin")), httpError(QStringLiteral("approve"))};
            return;
        }
        case Scene::Diagnostics:
        case Scene::DiagnosticsError: {
            SimPrinter p = printer(QStringLiteral("usb-1"), QStringLiteral("sheet"));
            // The report has a marked first line and a second line with its own tag, so both lines
            // must come through as text.
            p.diagnostics = marked(QStringLiteral("report")) + QStringLiteral("\nline two <i>x</i>\n");
            sim->printers = {p};
            if (scene == Scene::DiagnosticsError)
                sim->setFault(QStringLiteral("/__printers/*/diagnostics"),
                              failure(QStringLiteral("diagnostics")));
            // The sheet gets the printer's DTO and the main window as parent. isLoading turns
            // false once the reply is in.
            auto* s = new DiagnosticsSheet(dtoOf(p), f.window.get());
            f.open(s);
            TRY_VERIFY(!s->isLoading());
            // With the fault set, the error text replaces the report among the expected texts.
            if (scene == Scene::DiagnosticsError) {
                *out = {p.name, httpError(QStringLiteral("diagnostics"))};
                return;
            }
            *out = {p.name, p.diagnostics};
            return;
        }
        case Scene::Scan: {
            // One scan result with marked name, host, model, firmware and source, at port 9100.
            sim->scanResults = {{marked(QStringLiteral("scan name")), marked(QStringLiteral("host")), 9100,
                                 marked(QStringLiteral("model")), marked(QStringLiteral("firmware")),
                                 marked(QStringLiteral("source"))}};
            // The completion callback ignores its argument; only the shown results matter here.
            auto* s = new AddNetworkPrinterSheet([](std::optional<NetworkPrinterDTO>) {}, f.window.get());
            f.open(s);
            QTest::mouseClick(child<QAbstractButton>(s, QStringLiteral("scanButton")), Qt::LeftButton);
            TRY_COMPARE(s->scanResults().size(), 1);
            const SimScanResult& r = sim->scanResults.first();
            *out = {r.name, r.host, *r.firmware, r.source.toUpper()};
            return;
        }
        }
    }

private slots:
    void init() {
        // Starts the fixture's agent and window for each scene, then caches the AgentSim.
        f.start();
        sim = f.sim.get();
    }
    // Stops the fixture, tearing down the scene's windows and agent.
    void cleanup() { f.stop(); }

    // One row per scene; each row name lists the texts that scene covers.
    void markupStaysText_data() {
        QTest::addColumn<Scene>("scene");
        QTest::newRow("printers: name, maker, uid, summary, connection, calibration error")
            << Scene::Printers;
        QTest::newRow("test prints: printer, sample label texts, print error") << Scene::TestPrints;
        QTest::newRow("logs: agent line and packet fields") << Scene::Logs;
        QTest::newRow("logs: error body") << Scene::LogsError;
        QTest::newRow("status: identity") << Scene::Status;
        QTest::newRow("about: identity") << Scene::About;
        QTest::newRow("approved sites: origin, source, approve error") << Scene::Domains;
        QTest::newRow("diagnostics: report") << Scene::Diagnostics;
        QTest::newRow("diagnostics: error body") << Scene::DiagnosticsError;
        QTest::newRow("scan: results") << Scene::Scan;
    }

    void markupStaysText() {
        QFETCH(Scene, scene);
        QStringList expected;
        play(scene, &expected);
        // The QVERIFY and TRY macros inside play return only from play. A failure there must end
        // this test function too, before its checks run on a half-built screen.
        if (QTest::currentTestFailed())
            return;
        // A scene that produced no expected texts would pass without checking anything.
        QVERIFY(!expected.isEmpty());

        // First no widget may render agent text. Then each expected text, tags included, must be
        // found among the texts the user can read.
        checkNothingRendered();
        const QString readable = readableTexts().join(QLatin1Char('\n'));
        for (const QString& text : expected)
            QVERIFY2(readable.contains(text), qPrintable(QStringLiteral("not shown literally: ") + text));
    }
};

QTEST_MAIN(TestMarkup)
#include "tst_markup.moc"
