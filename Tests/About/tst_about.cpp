/*
 * Tests AboutView against an AgentSim that listens on a local port. init gives each test a fresh
 * AgentSim, points AgentClient at its base URL and replaces Tk::Seams::openUrl so link clicks land
 * in `opened` instead of reaching the desktop; cleanup restores the seams and deletes the server.
 * The tests cover an unreachable agent, the identity read from /__info, very long text and text
 * with direction controls, a missing application version, an undecodable reply, and a view
 * destroyed while its read is still unanswered. The application version is set once to 0.1.0, and
 * the tests compare against it.
 */
#include "AboutView.h"
#include "AgentClient.h"
#include "AgentSim.h"
#include "AgentText.h"
#include "ClosedPort.h"
#include "Seams.h"
#include "TestSupport.h"
#include "Wait.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <memory>

using TestSupport::run;

class TestAbout : public QObject {
    Q_OBJECT

    AgentSim* sim = nullptr;
    // The URLs handed to the openUrl seam, in click order; emptied by init so each test sees only
    // its own clicks.
    QList<QUrl> opened;

    // Finds a descendant by object name, as a QLabel unless another type is given; null when there
    // is none.
    template <class T = QLabel> static T* child(QObject* parent, const char* name) {
        return parent->findChild<T*>(QLatin1String(name));
    }
    static QString value(AboutView& view, const char* name) { return child(&view, name)->text(); }
    // Picks the first widget named projectRow whose dynamic "title" property equals the title;
    // null when no row matches.
    static QWidget* projectRow(AboutView& view, const QString& title) {
        for (QWidget* row : view.findChildren<QWidget*>(QStringLiteral("projectRow")))
            if (row->property("title").toString() == title)
                return row;
        return nullptr;
    }

private slots:
    void initTestCase() { QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0")); }
    void init() {
        sim = new AgentSim(this);
        // Port 0 lets the system choose a free port, which is why the base URL is read from the
        // server afterwards.
        QVERIFY(sim->listen(0));
        AgentClient::setBaseForTesting(sim->baseUrl());
        opened.clear();
        // Returning true reports the open as done, so the view acts as it would after a successful
        // desktop open.
        Tk::Seams::openUrl = [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
    }
    void cleanup() {
        Tk::Seams::reset();
        delete sim;
        sim = nullptr;
    }

    void agentDownKeepsPlaceholders() {
        // The base points at a closed port and the server is gone, so the view's read is refused.
        AgentClient::setBaseForTesting(TestSupport::closedPortBase());
        delete sim;
        sim = nullptr;

        AboutView view;
        view.show();
        run(view.load()); // ends after the refusal, like the screen's own first read
        QCOMPARE(value(view, "agentVersionValue"), QStringLiteral("—"));
        QCOMPARE(value(view, "uiVersionValue"), QStringLiteral("0.1.0"));
        // With no agent reply, the host line keeps its separator with nothing after it.
        QCOMPARE(value(view, "hostValue"), QStringLiteral("macOS · "));
        QCOMPARE(value(view, "productName"), QStringLiteral("Velmora Browser Agent"));
        // Whatever the refusal says, none of it may reach a visible label.
        for (QLabel* label : view.findChildren<QLabel*>())
            QVERIFY2(!label->text().contains("refused", Qt::CaseInsensitive), qPrintable(label->text()));

        // Both project links open their page through the desktop; the licence row has none.
        const auto links = view.findChildren<QAbstractButton*>(QStringLiteral("linkButton"));
        // Only the two project rows carry a link; the licence row has none.
        QCOMPARE(links.size(), 2);
        for (QAbstractButton* link : links)
            QTest::mouseClick(link, Qt::LeftButton);
        // Both buttons are clicked in findChildren order, so the comparison also fixes the order:
        // downloads first, then the protocol page.
        QCOMPARE(opened, (QList<QUrl>{QUrl(AboutView::downloadsUrl()), QUrl(AboutView::protocolUrl())}));
        for (const QUrl& url : opened)
            QVERIFY2(url.scheme() == "https" && url.host().endsWith(".example"), qPrintable(url.toString()));
        QCOMPARE(child(projectRow(view, "Downloads"), "projectSubtitle")->text(),
                 QStringLiteral("downloads.velmora.example"));
        QCOMPARE(child(projectRow(view, "Protocol reference"), "projectSubtitle")->text(),
                 QStringLiteral("velmora.example/protocol"));

        // The licence row still shows its subtitle but has no link button.
        QWidget* licence = projectRow(view, "Licence");
        QVERIFY(licence);
        QCOMPARE(child(licence, "projectSubtitle")->text(), QStringLiteral("MIT License"));
        QVERIFY(!child<QAbstractButton>(licence, "linkButton"));
    }

    // Each row gives the identity fields and the expected host line, which is osPretty and arch
    // joined by " · ". An empty osPretty still keeps the separator, and markup must appear as
    // typed.
    void identityFromTheAgent_data() {
        QTest::addColumn<QString>("osPretty");
        QTest::addColumn<QString>("arch");
        QTest::addColumn<QString>("agentVersion");
        QTest::addColumn<QString>("host");
        QTest::newRow("full") << "macOS 14.5"
                              << "arm64"
                              << "1.4.2"
                              << "macOS 14.5 · arm64";
        QTest::newRow("empty osPretty") << ""
                                        << "arm64"
                                        << "1.4.2"
                                        << " · arm64";
        QTest::newRow("markup stays text") << "<b>Debian</b>"
                                           << "x86_64"
                                           << "<i>2.0</i>"
                                           << "<b>Debian</b> · x86_64";
    }
    void identityFromTheAgent() {
        QFETCH(QString, osPretty);
        QFETCH(QString, arch);
        QFETCH(QString, agentVersion);
        QFETCH(QString, host);
        // The JSON object the server returns for /__info.
        sim->info = QJsonObject{{"hostname", "desk"},   {"machineId", "m1"},  {"os", "darwin"},
                                {"osPretty", osPretty}, {"kernel", "23.5.0"}, {"agentVersion", agentVersion},
                                {"arch", arch}};
        AboutView view;
        view.show();
        // No load() call here: the view begins its own read once it exists, so the test waits for
        // the value.
        TRY_COMPARE(value(view, "agentVersionValue"), agentVersion);
        QCOMPARE(value(view, "hostValue"), host);
        // Plain text format is what keeps the markup row's tags visible as characters instead of
        // being rendered.
        QCOMPARE(child(&view, "hostValue")->textFormat(), Qt::PlainText);
        QCOMPARE(child(&view, "agentVersionValue")->textFormat(), Qt::PlainText);
        // Showing the view costs exactly one /__info request.
        QCOMPARE(sim->count(QStringLiteral("/__info")), 1);
    }

    // Whatever the agent calls itself, the column keeps its width: the Agent and Host values are one
    // line each, bounded, with their direction marks made visible, elided when they do not fit and whole
    // in the label, and the project links stay in view.
    void hostileIdentity_data() {
        // The rows run from ordinary text to 500 characters with and without break points, 1 << 20
        // characters, and a right-to-left override character (U+202E).
        QTest::addColumn<QString>("agentText");
        QTest::newRow("normal") << QStringLiteral("macOS 14.5");
        QTest::newRow("500 characters with spaces") << QStringLiteral("version 1 ").repeated(50);
        QTest::newRow("500 characters without spaces") << QStringLiteral("abcdefghij").repeated(50);
        QTest::newRow("1 MB") << QString(1 << 20, QLatin1Char('v'));
        QTest::newRow("right-to-left override") << QStringLiteral("1.4\u202E2-beta");
    }
    void hostileIdentity() {
        QFETCH(QString, agentText);
        sim->info = QJsonObject{
            {"hostname", agentText}, {"machineId", agentText},    {"os", agentText},  {"osPretty", agentText},
            {"kernel", agentText},   {"agentVersion", agentText}, {"arch", agentText}};
        AboutView view;
        view.resize(515, 480); // the detail column at the window's smallest size
        view.show();
        // shownText turns the raw text into what the label is expected to display.
        const QString shown = shownText(agentText);
        TRY_COMPARE(value(view, "agentVersionValue"), shown);
        // Both host parts come from the same text, so the line is that shown text twice around the
        // separator.
        QCOMPARE(value(view, "hostValue"), shown + QStringLiteral(" · ") + shown);
        // Pending layout requests are flushed first, so the widths measured below are settled
        // ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();

        auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("aboutScroll"));
        QWidget* viewport = scroll->viewport();
        // True when the widget's left edge, mapped into the viewport, is at zero or more and its
        // right edge is within the viewport's width.
        const auto inViewportWidth = [viewport](QWidget* w) {
            const int left = w->mapTo(viewport, QPoint(0, 0)).x();
            return left >= 0 && left + w->width() <= viewport->width();
        };
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        QVERIFY(scroll->widget()->width() <= viewport->width());
        for (QAbstractButton* link : view.findChildren<QAbstractButton*>(QStringLiteral("linkButton")))
            QVERIFY(inViewportWidth(link));
        for (const char* name : {"agentVersionValue", "hostValue"}) {
            QLabel* label = child(&view, name);
            const QString text = label->text();
            // Bound on length: two shown parts of at most shownTextLimit + 1 characters each, plus
            // the three characters of " · ".
            QVERIFY(text.size() <= 2 * (shownTextLimit + 1) + 3);
            QVERIFY(
                std::none_of(text.begin(), text.end(), [](QChar c) { return isBidiControl(c.unicode()); }));
            QVERIFY2(inViewportWidth(label), name);
            QVERIFY2(label->height() < 2 * label->fontMetrics().height(), name); // one line
        }
    }

    // The version is read when the view is built, so no load is needed. The version is restored
    // afterwards because the application object lives on into the later tests.
    void noVersionShowsDash() {
        QCoreApplication::setApplicationVersion(QString());
        AboutView view;
        QCOMPARE(value(view, "uiVersionValue"), QStringLiteral("—"));
        QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    }

    // Garbage makes the reply body undecodable; both labels must keep their placeholders.
    void undecodableReplyChangesNothing() {
        sim->setFault(QStringLiteral("/__info"), {.kind = SimFault::Kind::Garbage});
        AboutView view;
        run(view.load());
        QCOMPARE(value(view, "agentVersionValue"), QStringLiteral("—"));
        QCOMPARE(value(view, "hostValue"), QStringLiteral("macOS · "));
    }

    // Hold keeps the /__info request unanswered. The view is destroyed while the request is
    // pending, and only then is the request released. The test passes if nothing fails when the
    // late reply arrives.
    void destroyedWhileTheReadIsHeld() {
        sim->setFault(QStringLiteral("/__info"), {.kind = SimFault::Kind::Hold});
        auto view = std::make_unique<AboutView>();
        TRY_COMPARE(sim->heldCount(), 1);
        view.reset();
        sim->releaseHeld();
        sim->clearFaults();
        // One more complete round trip with the faults cleared, followed by processEvents, gives
        // the released reply time to be delivered after its view is gone.
        run(AgentClient::shared().get<InfoResponse>(QStringLiteral("/__info")));
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
