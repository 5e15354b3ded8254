// The window's two destructive confirmations, as their screens open them: removing a network printer
// and revoking an approved site. Return or Space pressed right after the click that asked sends nothing,
// nor does Escape; the action answers Return or Space only once the keyboard has moved to it.

#include "AgentClient.h"
#include "AgentSim.h"
#include "DimsStore.h"
#include "DomainsView.h"
#include "LazyList.h"
#include "PrinterRows.h"
#include "PrintersView.h"
#include "Seams.h"
#include "Settled.h"
#include "Wait.h"
#include "Widgets.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Each test gets a simulated agent reset to its empty state, then given one network printer,
// net:1, and one approved site.
struct Fixture {
    AgentSim sim;
    DimsStore store;
    std::unique_ptr<QWidget> screen;
    Fixture() {
        sim.setEmptyState();
        SimPrinter dock;
        dock.uid = QStringLiteral("net:1");
        dock.name = QStringLiteral("Dock");
        dock.connection = QStringLiteral("network");
        sim.printers = {dock};
        sim.origins = {{QStringLiteral("https://shop.example"), QStringLiteral("2025-03-01T10:00:00Z"),
                        QStringLiteral("prompt")}};
        // Port 0 lets the system choose a free port; the tests cannot run without the agent, so
        // failure stops the run.
        if (!sim.listen(0))
            qFatal("the stand-in agent did not start");
        AgentClient::setBaseForTesting(sim.baseUrl());
        // The stand-in knows no such network printer, so a removal that goes out fails; its alert must
        // not wait for a click.
        Tk::Seams::warningAlert = [](QWidget*, const QString&, const QString&) {};
    }
    // Puts the seams back, so the silenced alert does not reach other tests.
    ~Fixture() { Tk::Seams::reset(); }
};

// Shows the screen, clicks the button that asks, and gives the dialog it opened (or null).
using Ask = std::function<Tk::ConfirmationDialog*(Fixture&)>;

// Waits for a ConfirmationDialog under the screen and then for it to become the active window;
// gives null if either wait times out.
Tk::ConfirmationDialog* shown(QWidget* screen) {
    Tk::ConfirmationDialog* dialog = nullptr;
    if (!TestSupport::waitFor(
            [&] { return (dialog = screen->findChild<Tk::ConfirmationDialog*>()) != nullptr; }))
        return nullptr;
    return QTest::qWaitForWindowActive(dialog) ? dialog : nullptr;
}

} // namespace

// Lets Ask be used as a QTest data column.
Q_DECLARE_METATYPE(Ask)

class TestConfirmations : public QObject {
    Q_OBJECT

private slots:
    void keysAnswerAsTheyShould_data() {
        QTest::addColumn<Ask>("ask");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("sent");
        const Ask removal = [](Fixture& f) -> Tk::ConfirmationDialog* {
            auto* view = new PrintersView(&f.store);
            f.screen.reset(view);
            view->resize(900, 700);
            view->show();
            QWidget* row = nullptr;
            // The printer row is built only once the printer list has been read.
            if (!TestSupport::waitFor(
                    [&] { return (row = printerRow(view, QStringLiteral("net:1"))) != nullptr; }))
                return nullptr;
            QTest::mouseClick(row->findChild<QAbstractButton*>(QStringLiteral("removeButton")),
                              Qt::LeftButton);
            return shown(view);
        };
        const Ask revoke = [](Fixture& f) -> Tk::ConfirmationDialog* {
            auto* view = new DomainsView;
            f.screen.reset(view);
            view->resize(720, 600);
            view->show();
            auto* list = view->findChild<Tk::LazyList*>(QStringLiteral("originRows"));
            // Waits for the site's row to be built before clicking its Revoke.
            if (!TestSupport::waitFor([&] { return !list->builtRows().isEmpty(); }))
                return nullptr;
            QTest::mouseClick(
                list->builtRows().first()->findChild<QAbstractButton*>(QStringLiteral("revokeButton")),
                Qt::LeftButton);
            return shown(view);
        };
        using K = QList<int>;
        // Each confirmation gets the same six key cases, named after it.
        for (const auto& [name, ask, path] : {std::tuple{"remove printer", removal, "/__network-printers/*"},
                                              std::tuple{"revoke site", revoke, "/__origins/revoke"}}) {
            const auto row = [&](const char* keys) -> QTestData& {
                return QTest::addRow("%s: %s", name, keys) << ask << QString::fromLatin1(path);
            };
            // Return, Enter, Space or Escape pressed straight after the click sends nothing.
            row("return") << K{Qt::Key_Return} << 0;
            row("keypad enter") << K{Qt::Key_Enter} << 0;
            row("space") << K{Qt::Key_Space} << 0;
            row("escape") << K{Qt::Key_Escape} << 0;
            // Tab moves focus to the action, after which Return or Space sends exactly one
            // request.
            row("tab to the action, return") << K{Qt::Key_Tab, Qt::Key_Return} << 1;
            row("tab to the action, space") << K{Qt::Key_Tab, Qt::Key_Space} << 1;
        }
    }
    void keysAnswerAsTheyShould() {
        QFETCH(Ask, ask);
        QFETCH(QString, path);
        QFETCH(QList<int>, keys);
        QFETCH(int, sent);
        Fixture f;
        // A QPointer reads null once the dialog is deleted, which the check below waits for.
        QPointer<Tk::ConfirmationDialog> dialog = ask(f);
        QVERIFY(dialog);
        for (int key : keys) {
            // Each key goes to whichever widget has the focus at the time, so the Tab moves where
            // the next key lands.
            QVERIFY(dialog && dialog->focusWidget());
            QTest::keyClick(dialog->focusWidget(), Qt::Key(key));
        }
        // Every case ends with the dialog closed, whether or not anything was sent.
        TRY_VERIFY(!dialog);
        QVERIFY(TestSupport::settled());
        // The count of requests matching the path shows whether the destructive action went out.
        QCOMPARE(f.sim.count(path), sent);
    }
};

QTEST_MAIN(TestConfirmations)
#include "tst_confirmations.moc"
