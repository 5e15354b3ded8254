#include "AgentClient.h"
#include "AgentSim.h"
#include "AgentText.h"
#include "ClosedPort.h"
#include "StatusView.h"
#include "Wait.h"
#include "Widgets.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

#include <memory>

namespace {

SimFault hold() {
    SimFault f;
    f.kind = SimFault::Kind::Hold;
    return f;
}

SimFault failure(int status = 500) {
    SimFault f;
    f.kind = SimFault::Kind::Status;
    f.status = status;
    return f;
}

// The detail column at the window's smallest size: 720 wide less the sidebar, 480 high.
const QSize narrowest(515, 480);

// Agent texts a window must survive: long ones, with and without a place to break, a megabyte, and a
// right-to-left override that would make the text read differently from what it is.
void hostileTextRows() {
    QTest::addColumn<QString>("agentText");
    QTest::newRow("normal") << QStringLiteral("desk-7.local");
    QTest::newRow("500 characters with spaces") << QStringLiteral("host name ").repeated(50);
    QTest::newRow("500 characters without spaces") << QStringLiteral("abcdefghij").repeated(50);
    QTest::newRow("1 MB") << QString(1 << 20, QLatin1Char('m'));
    QTest::newRow("right-to-left override") << QStringLiteral("https://\u202Eelpmaxe.live");
}

bool hasBidiControl(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return isBidiControl(c.unicode()); });
}

} // namespace

class TestStatusView : public QObject {
    Q_OBJECT

    std::unique_ptr<AgentSim> sim;
    std::unique_ptr<StatusView> view;

    QString text(const char* name) const { return view->findChild<QLabel*>(QLatin1String(name))->text(); }
    QWidget* widget(const char* name) const { return view->findChild<QWidget*>(QLatin1String(name)); }
    Tk::Switch* toggle() const { return view->findChild<Tk::Switch*>(QStringLiteral("autostartSwitch")); }
    QString iconSymbol() const { return widget("connectionIcon")->property("symbol").toString(); }

    void open() {
        view = std::make_unique<StatusView>();
        view->resize(760, 700);
        view->show();
    }
    // Waits until both of the screen's requests have landed.
    void settle() { TRY_COMPARE(AgentClient::shared().requestsInFlight(), 0); }
    QWidget* viewport() const {
        return view->findChild<QScrollArea*>(QStringLiteral("statusScroll"))->viewport();
    }
    // Whether the widget lies within the visible width of the screen.
    bool inViewportWidth(const char* name) const {
        QWidget* w = widget(name);
        const int left = w->mapTo(viewport(), QPoint(0, 0)).x();
        return left >= 0 && left + w->width() <= viewport()->width();
    }
    // The screen's layout once the pending layout requests are through.
    void layOut() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }

private slots:
    void init() {
        sim = std::make_unique<AgentSim>();
        QVERIFY(sim->listen(0));
        AgentClient::setBaseForTesting(sim->baseUrl());
    }
    void cleanup() {
        view.reset();
        settle();
        sim.reset();
    }

    void connectingThenConnected() {
        sim->setFault(QStringLiteral("/__info"), hold());
        open();
        QCOMPARE(text("connectionText"), QStringLiteral("Connecting…"));
        QCOMPARE(iconSymbol(), QStringLiteral("ellipsis.circle"));
        QVERIFY(widget("connectingRow")->isVisible());
        QVERIFY(!widget("moreDetails")->isVisible());
        QCOMPARE(text("versionValue"), QStringLiteral("—"));
        TRY_COMPARE(sim->heldCount(), 1);
        sim->releaseHeld();

        TRY_COMPARE(text("connectionText"), QStringLiteral("Connected"));
        QCOMPARE(iconSymbol(), QStringLiteral("checkmark.circle.fill"));
        QCOMPARE(text("versionValue"), QStringLiteral("1.4.2"));
        QCOMPARE(text("httpListenerValue"), QStringLiteral("http://127.0.0.1:9100"));
        QCOMPARE(text("httpsListenerValue"), QStringLiteral("https://127.0.0.1:9101"));
        QVERIFY(widget("moreDetails")->isVisible());
        QVERIFY(!view->moreDetails());
        QVERIFY(!widget("connectingRow")->isVisible());
        QVERIFY(!widget("errorBox")->isVisible());
        TRY_VERIFY(toggle()->isChecked());
        QVERIFY(toggle()->isEnabled());
    }

    void agentDown() {
        AgentClient::setBaseForTesting(TestSupport::closedPortBase());
        open();
        TRY_COMPARE(text("connectionText"), QStringLiteral("Unreachable"));
        settle();
        QCOMPARE(iconSymbol(), QStringLiteral("xmark.octagon.fill"));
        QCOMPARE(text("versionValue"), QStringLiteral("—"));
        QVERIFY(widget("errorBox")->isVisible());
        QCOMPARE(text("errorText"), *view->loadError());
        QVERIFY(!text("errorText").isEmpty());
        QVERIFY(text("errorHint").startsWith(QStringLiteral("Check that the Velmora Browser icon")));
        QVERIFY(!widget("moreDetails")->isVisible());
        QVERIFY(!widget("connectingRow")->isVisible());
        QVERIFY(!toggle()->isChecked());
        QVERIFY(!toggle()->isEnabled());
        QCOMPARE(text("autostartCaption"),
                 QStringLiteral("Managed via LaunchAgent in ~/Library/LaunchAgents"));
    }

    void autostartStates_data() {
        QTest::addColumn<QString>("state"); // null: the read fails
        QTest::addColumn<bool>("infoFails");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("caption");
        const QString managed = QStringLiteral("Managed via LaunchAgent in ~/Library/LaunchAgents");
        QTest::newRow("enabled") << "enabled" << false << true << true << managed;
        QTest::newRow("unsupported") << "unsupported" << false << false << false
                                     << "Not available in this environment";
        QTest::newRow("not yet reported") << QString() << false << false << false << managed;
        QTest::newRow("other text") << "disabled" << false << false << true << managed;
        QTest::newRow("case differs") << "Enabled" << false << false << true << managed;
        QTest::newRow("identity fails, state read") << "enabled" << true << true << true << managed;
    }
    void autostartStates() {
        QFETCH(QString, state);
        QFETCH(bool, infoFails);
        QFETCH(bool, on);
        QFETCH(bool, enabled);
        QFETCH(QString, caption);
        if (state.isNull())
            sim->setFault(QStringLiteral("/__autostart"), failure());
        else
            sim->autostartState = state;
        if (infoFails)
            sim->setFault(QStringLiteral("/__info"), failure());
        open();
        settle();
        QCOMPARE(view->autostart(), state.isNull() ? QString() : state);
        QCOMPARE(toggle()->isChecked(), on);
        QCOMPARE(toggle()->isEnabled(), enabled);
        QCOMPARE(text("autostartCaption"), caption);
        QCOMPARE(text("connectionText"),
                 infoFails ? QStringLiteral("Unreachable") : QStringLiteral("Connected"));
        QCOMPARE(widget("errorBox")->isVisible(), infoFails);
    }

    void toggleSucceeds() {
        sim->autostartState = QStringLiteral("disabled");
        open();
        settle();
        QVERIFY(!toggle()->isChecked());
        sim->setFault(QStringLiteral("/__autostart"), hold());
        toggle()->click();
        QVERIFY(view->autostartToggling());
        QVERIFY(widget("autostartSpinner")->isVisible());
        QVERIFY(!toggle()->isVisible());
        TRY_COMPARE(sim->heldCount(), 1);
        const SimRequest sent = sim->requests(QStringLiteral("/__autostart")).last();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(QJsonDocument::fromJson(sent.body).object().value("enabled"), QJsonValue(true));
        sim->releaseHeld();
        TRY_VERIFY(!view->autostartToggling());
        QVERIFY(toggle()->isVisible());
        QVERIFY(!widget("autostartSpinner")->isVisible());
        QVERIFY(toggle()->isChecked());
        QCOMPARE(view->autostart(), QStringLiteral("enabled"));
    }

    void toggleFailsSilently() {
        open();
        settle();
        QVERIFY(toggle()->isChecked());
        sim->setFault(QStringLiteral("/__autostart"), failure());
        toggle()->click();
        QVERIFY(view->autostartToggling());
        TRY_VERIFY(!view->autostartToggling());
        QVERIFY(toggle()->isChecked()); // back where the agent last said
        QVERIFY(toggle()->isVisible());
        QCOMPARE(view->autostart(), QStringLiteral("enabled"));
        QVERIFY(!widget("errorBox")->isVisible());
        QCOMPARE(text("connectionText"), QStringLiteral("Connected"));
    }

    void identityRows_data() {
        QTest::addColumn<QString>("osPretty");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pretty name") << "Sim Linux 1.0"
                                     << "Sim Linux 1.0";
        QTest::newRow("pretty name empty") << ""
                                           << "linux arm64";
    }
    void identityRows() {
        QFETCH(QString, osPretty);
        QFETCH(QString, expected);
        sim->info.insert(QStringLiteral("osPretty"), osPretty);
        sim->info.insert(QStringLiteral("arch"), QStringLiteral("arm64"));
        sim->info.insert(QStringLiteral("hostname"), QStringLiteral("<b>desk</b>"));
        open();
        settle();
        widget("disclosureToggle")->setProperty("checked", true);
        QVERIFY(view->moreDetails());
        QVERIFY(widget("identityRows")->isVisible());
        QCOMPARE(text("osValue"), expected);
        QCOMPARE(text("chipValue"), QStringLiteral("arm64"));
        QCOMPARE(text("hostnameValue"), QStringLiteral("<b>desk</b>"));
        QCOMPARE(view->findChild<QLabel*>(QStringLiteral("hostnameValue"))->textFormat(), Qt::PlainText);
        QCOMPARE(text("machineIdValue"), sim->info.value("machineId").toString());
    }

    // Failure after success and success after failure, through the refresh shortcut; the disclosure
    // comes back as the user left it.
    void reloads() {
        open();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        settle();
        widget("disclosureToggle")->setProperty("checked", true);
        QVERIFY(view->moreDetails());

        sim->setFault(QStringLiteral("/__info"), failure());
        QTest::keyClick(view.get(), Qt::Key_R, Qt::ControlModifier);
        TRY_COMPARE(text("connectionText"), QStringLiteral("Unreachable"));
        settle();
        QCOMPARE(text("versionValue"), QStringLiteral("—"));
        QVERIFY(!widget("moreDetails")->isVisible());
        QVERIFY(widget("errorBox")->isVisible());
        QVERIFY(!widget("connectingRow")->isVisible());
        QVERIFY(toggle()->isChecked()); // the start-at-login read still worked

        sim->clearFaults();
        QTest::keyClick(view.get(), Qt::Key_F5);
        TRY_COMPARE(text("connectionText"), QStringLiteral("Connected"));
        QVERIFY(!widget("errorBox")->isVisible());
        QVERIFY(widget("moreDetails")->isVisible());
        QVERIFY(view->moreDetails());
        QVERIFY(widget("identityRows")->isVisible());
        QCOMPARE(sim->count(QStringLiteral("/__info")), 3);
    }

    // Whatever the agent calls itself, the column keeps its width: each value is one line, bounded, its
    // direction marks made visible, elided when it does not fit and whole in the label, and the switch
    // and the connection icon stay in view.
    void hostileIdentity_data() { hostileTextRows(); }
    void hostileIdentity() {
        QFETCH(QString, agentText);
        for (const char* key : {"hostname", "machineId", "os", "osPretty", "agentVersion", "arch"})
            sim->info.insert(QLatin1String(key), agentText);
        view = std::make_unique<StatusView>();
        view->resize(narrowest);
        view->show();
        TRY_COMPARE(text("connectionText"), QStringLiteral("Connected"));
        settle();
        widget("disclosureToggle")->setProperty("checked", true);
        layOut();

        QVERIFY(!view->findChild<QScrollArea*>()->horizontalScrollBar()->isVisible());
        QVERIFY2(widget("statusContent")->width() <= viewport()->width(),
                 qPrintable(QString::number(widget("statusContent")->width())));
        QVERIFY(inViewportWidth("autostartSwitch"));
        QVERIFY(inViewportWidth("connectionIcon"));
        const QString shown = shownText(agentText);
        for (const char* name : {"versionValue", "hostnameValue", "osValue", "chipValue", "machineIdValue"}) {
            auto* value = view->findChild<QLabel*>(QLatin1String(name));
            QCOMPARE(value->text(), shown);
            QVERIFY(value->text().size() <= shownTextLimit + 1);
            QVERIFY(!hasBidiControl(value->text()));
            QVERIFY2(inViewportWidth(name), name);
            QVERIFY2(value->height() < 2 * value->fontMetrics().height(), name); // one line
        }
        if (agentText.contains(QChar(0x202E)))
            QVERIFY(text("hostnameValue").contains(QChar(QChar::ReplacementCharacter)));
    }

    // The message in the error box wraps, inside a word too when the word is wider than the box, and
    // takes the lines it needs without widening the column.
    void errorTextWrapsAnywhere_data() {
        QTest::addColumn<QString>("message");
        QTest::newRow("words") << QStringLiteral("The agent could not be reached. ").repeated(15);
        QTest::newRow("one long word") << QStringLiteral("abcdefghij").repeated(50);
    }
    void errorTextWrapsAnywhere() {
        QFETCH(QString, message);
        AgentClient::setBaseForTesting(TestSupport::closedPortBase());
        view = std::make_unique<StatusView>();
        view->resize(narrowest);
        view->show();
        TRY_VERIFY(widget("errorBox")->isVisible());
        settle();
        // No transport error is this long: the label is given one, as any error text could be.
        auto* error = view->findChild<QLabel*>(QStringLiteral("errorText"));
        error->setText(message);

        TRY_VERIFY(error->height() >= error->heightForWidth(error->width()));
        QVERIFY(error->height() >= 3 * error->fontMetrics().height());
        QVERIFY(widget("statusContent")->width() <= viewport()->width());
        QVERIFY(inViewportWidth("errorText"));
        QVERIFY(inViewportWidth("connectionIcon"));
    }

    // Version, listeners and identity can be selected and copied whole.
    void valuesAreSelectable() {
        sim->info.insert(QStringLiteral("machineId"), QStringLiteral("4c4c4544-0043-3510-8052-b4c04f4d4e31"));
        open();
        TRY_COMPARE(text("connectionText"), QStringLiteral("Connected"));
        widget("disclosureToggle")->setProperty("checked", true);
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        for (const char* name : {"versionValue", "httpListenerValue", "machineIdValue"}) {
            auto* value = view->findChild<QLabel*>(QLatin1String(name));
            QTest::mouseClick(value, Qt::LeftButton, {}, QPoint(2, value->height() / 2));
            QVERIFY2(value->hasFocus(), name);
            QTest::keyClick(value, Qt::Key_A, Qt::ControlModifier);
            QCOMPARE(value->selectedText(), value->text());
        }
    }

    // Leaving the section while both replies are held back: the replies land on nothing.
    void destroyedWhileRequestsAreHeld() {
        sim->setFault(QStringLiteral("/__info"), hold());
        sim->setFault(QStringLiteral("/__autostart"), hold());
        open();
        TRY_COMPARE(sim->heldCount(), 2);
        view.reset();
        sim->releaseHeld();
        settle();

        // And once more with the second reply still held after the first landed.
        sim->clearFaults();
        sim->setFault(QStringLiteral("/__autostart"), hold());
        open();
        TRY_COMPARE(text("connectionText"), QStringLiteral("Connected"));
        view.reset();
        sim->releaseHeld();
        settle();
    }
};

QTEST_MAIN(TestStatusView)
#include "tst_statusview.moc"
