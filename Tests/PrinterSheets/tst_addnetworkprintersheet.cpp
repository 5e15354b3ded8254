/*
 * Tests the sheet that adds a network printer by address and scans the network for candidates,
 * against the fixture's in-process AgentSim answering /__network-printers and
 * /__network-printers/scan. Each test opens a new sheet through open(), whose completion callback
 * appends to completions, so a test can see what the caller was told and whether it was told at
 * all. hold() keeps matching requests pending until releaseHeld(), so busy states can be checked
 * mid-request. fail() replaces replies with a chosen status and body. Sheets delete themselves
 * once closed, so tests keep them in a QPointer and wait for it to turn null.
 */
#include "AddNetworkPrinterSheet.h"
#include "LabeledTextField.h"
#include "LazyList.h"
#include "ScanResultRow.h"
#include "SheetFixture.h"
#include "Wait.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolTip>
#include <QUrlQuery>

// Registers the optional DTO with Qt's meta-type system; it is the type the sheet hands to its
// completion.
Q_DECLARE_METATYPE(std::optional<NetworkPrinterDTO>)

class AddNetworkPrinterSheetTest : public QObject {
    Q_OBJECT
    SheetFixture f;
    // One entry per completion call: a DTO for an added printer, or nullopt when the agent's reply
    // holds no matching entry. init clears it before each test.
    QList<std::optional<NetworkPrinterDTO>> completions;
    // These paths are the ones the tests hold, fail and count requests on.
    const QString addPath = QStringLiteral("/__network-printers");
    const QString scanPath = QStringLiteral("/__network-printers/scan");

    // Each call makes a new sheet parented to the fixture window and opens it. The sheet reports
    // through the lambda into completions.
    AddNetworkPrinterSheet* open() {
        auto* sheet = new AddNetworkPrinterSheet(
            [this](std::optional<NetworkPrinterDTO> added) { completions.append(added); }, f.window.get());
        sheet->open();
        return sheet;
    }
    // Finds the LabeledTextField by objectName and returns the line edit inside it.
    static QLineEdit* field(QWidget* sheet, const char* name) {
        return child<LabeledTextField>(sheet, name)->lineEdit();
    }
    static Tk::BusyButton* addButton(QWidget* sheet) { return child<Tk::BusyButton>(sheet, "defaultButton"); }
    // Clears the field, then types key by key, so the sheet reacts as it would to user input. An
    // empty text leaves the field empty.
    static void type(QWidget* sheet, const char* name, const QString& text) {
        QLineEdit* edit = field(sheet, name);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // The rows the results list has built: those in view, once it is laid out.
    QList<ScanResultRow*> rows(QWidget* sheet) const {
        // Each built row is cast to ScanResultRow.
        QList<ScanResultRow*> built;
        for (QWidget* row : child<Tk::LazyList>(sheet, "scanResults")->builtRows())
            built << static_cast<ScanResultRow*>(row);
        return built;
    }

private slots:
    void init() {
        f.start();
        completions.clear();
    }
    void cleanup() { f.stop(); }

    // Both fields are trimmed before sending, and an empty or blank name falls back to the host.
    // For example, "  Back office" plus a tab is sent as "Back office". A name of spaces and a tab
    // with host printer.local sends printer.local as both name and host.
    void addTrimsAndFallsBackToTheHost_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("sentName");
        QTest::addColumn<QString>("sentHost");
        QTest::newRow("name left empty") << QString() << QStringLiteral("10.0.0.5")
                                         << QStringLiteral("10.0.0.5") << QStringLiteral("10.0.0.5");
        QTest::newRow("spaces around the address")
            << QString() << QStringLiteral(" 10.0.0.6 ") << QStringLiteral("10.0.0.6")
            << QStringLiteral("10.0.0.6");
        QTest::newRow("name with spaces and tabs")
            << QStringLiteral("  Back office\t") << QStringLiteral("\t10.0.0.7")
            << QStringLiteral("Back office") << QStringLiteral("10.0.0.7");
        QTest::newRow("blank name") << QStringLiteral(" \t ") << QStringLiteral("printer.local")
                                    << QStringLiteral("printer.local") << QStringLiteral("printer.local");
    }
    void addTrimsAndFallsBackToTheHost() {
        QFETCH(QString, name);
        QFETCH(QString, host);
        QFETCH(QString, sentName);
        QFETCH(QString, sentHost);
        // Held by QPointer because the sheet deletes itself when it closes.
        QPointer<AddNetworkPrinterSheet> sheet = open();
        QCOMPARE(f.sim->requests().size(), 0); // nothing is read when the sheet opens
        QCOMPARE(child<QLabel>(sheet, "sheetTitle")->text(), QStringLiteral("Add a network printer"));
        type(sheet, "nameField", name);
        type(sheet, "hostField", host);
        // The spy is set up before the click, so the close that follows a successful add is not
        // missed.
        QSignalSpy closed(sheet.data(), &Tk::SheetFrame::closed);
        QTest::mouseClick(addButton(sheet), Qt::LeftButton);
        QVERIFY(closed.wait());
        // The body carries the default port 9100, since the port was never changed.
        QCOMPARE(f.lastPostBody(addPath),
                 (QJsonObject{{"name", sentName}, {"host", sentHost}, {"port", 9100}}));
        // The caller gets exactly one completion, holding the same trimmed values that were sent.
        QCOMPARE(completions.size(), 1);
        QVERIFY(completions[0]);
        QCOMPARE(completions[0]->name, sentName);
        QCOMPARE(completions[0]->host, sentHost);
        QCOMPARE(completions[0]->port, 9100);
    }

    // Each reply's list has no entry equal to the sent host and port. The cases are a different
    // port, the host written with a leading zero (which compares as different text), and no
    // printers list at all.
    void completionGetsNoneWithoutAMatchingEntry_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("other port") << QByteArray(
            R"({"printers":[{"name":"a","host":"10.0.0.5","port":9101}]})");
        QTest::newRow("host written differently")
            << QByteArray(R"({"printers":[{"name":"a","host":"10.0.0.05","port":9100}]})");
        QTest::newRow("no list") << QByteArray("{}");
    }
    void completionGetsNoneWithoutAMatchingEntry() {
        QFETCH(QByteArray, reply);
        // A single reply with status 200 and the given JSON takes the place of the agent's own
        // answer to the add.
        f.fail(addPath, 200, reply, 1, "application/json");
        QPointer<AddNetworkPrinterSheet> sheet = open();
        type(sheet, "hostField", QStringLiteral("10.0.0.5"));
        // Return triggers the default add button.
        QTest::keyClick(sheet, Qt::Key_Return);
        // The sheet still closes, and the caller is told nullopt.
        TRY_VERIFY(!sheet);
        QCOMPARE(completions.size(), 1);
        QVERIFY(!completions[0]);
    }

    // Add is enabled only when the trimmed host is not empty; the name plays no part.
    void addIsEnabledOnlyWithAnAddress_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing") << QString() << QString() << false;
        QTest::newRow("name only") << QStringLiteral("Dock") << QString() << false;
        QTest::newRow("spaces and tabs") << QStringLiteral("Dock") << QStringLiteral(" \t  ") << false;
        QTest::newRow("an address") << QString() << QStringLiteral("10.1.1.1") << true;
    }
    void addIsEnabledOnlyWithAnAddress() {
        QFETCH(QString, name);
        QFETCH(QString, host);
        QFETCH(bool, enabled);
        QPointer<AddNetworkPrinterSheet> sheet = open();
        type(sheet, "nameField", name);
        type(sheet, "hostField", host);
        QCOMPARE(addButton(sheet)->isEnabled(), enabled);
        // Return on the sheet starts saving only when add is enabled.
        QTest::keyClick(sheet, Qt::Key_Return);
        QCOMPARE(sheet->isSaving(), enabled);
        // A successful add closes the sheet. The POST count then shows whether a request went out
        // at all.
        if (enabled)
            TRY_VERIFY(!sheet);
        TRY_COMPARE(f.posts(addPath), enabled ? 1 : 0);
    }

    void failedAddKeepsWhatWasTyped() {
        QPointer<AddNetworkPrinterSheet> sheet = open();
        type(sheet, "nameField", QStringLiteral("Dock"));
        type(sheet, "hostField", QStringLiteral("10.1.1.1"));
        // The add request is held at the agent, so the busy button can be checked.
        f.hold(addPath);
        QTest::mouseClick(addButton(sheet), Qt::LeftButton);
        // One held request means the POST has reached the agent.
        TRY_COMPARE(f.sim->heldCount(), 1);
        QVERIFY(addButton(sheet)->isBusy());
        QVERIFY(!addButton(sheet)->isEnabled());
        shoot(sheet, QStringLiteral("add-saving"));
        // The 422 fault is set before the release, so the held request is answered with it. The
        // error text below expects HTTP, then the status, then the body.
        f.fail(addPath, 422, "host unreachable");
        f.sim->releaseHeld();
        TRY_VERIFY(!sheet->isSaving());
        QCOMPARE(child<QLabel>(sheet, "saveError")->text(), QStringLiteral("HTTP 422: host unreachable"));
        QVERIFY(child<QLabel>(sheet, "saveError")->isVisible());
        // What was typed survives the failure, add is usable again, and the caller hears nothing.
        QCOMPARE(field(sheet, "nameField")->text(), QStringLiteral("Dock"));
        QVERIFY(addButton(sheet)->isEnabled());
        QVERIFY(completions.isEmpty());
        shoot(sheet, QStringLiteral("add-failed"));
    }

    // Typed subnets are trimmed. A blank one sends no query at all, rather than an empty
    // extra_subnets item.
    void scanSendsTheTrimmedSubnet_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // empty: no query item at all
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("spaces only") << QStringLiteral("   \t ") << QString();
        QTest::newRow("a subnet") << QStringLiteral(" 10.20.30.0/24\t") << QStringLiteral("10.20.30.0/24");
    }
    void scanSendsTheTrimmedSubnet() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QPointer<AddNetworkPrinterSheet> sheet = open();
        QTest::keyClicks(child<QLineEdit>(sheet, "extraSubnetField"), typed);
        QTest::mouseClick(child<QPushButton>(sheet, "scanButton"), Qt::LeftButton);
        // The scan has ended once isScanning turns false, so its request has been recorded.
        TRY_VERIFY(!sheet->isScanning());
        const QList<SimRequest> scans = f.sim->requests(scanPath);
        QCOMPARE(scans.size(), 1);
        const QUrlQuery query(QString::fromUtf8(scans[0].query));
        if (sent.isEmpty())
            QVERIFY(scans[0].query.isEmpty());
        else
            QCOMPARE(query.queryItemValue(QStringLiteral("extra_subnets"), QUrl::FullyDecoded), sent);
    }

    void scanResultsAndApplyingOne() {
        // There are two results: a named one with firmware found by mdns, and a nameless one from
        // sweep with no firmware and a model holding a tag.
        f.sim->scanResults = {
            {QStringLiteral("Dock printer"), QStringLiteral("10.0.0.5"), 9100, QStringLiteral("LP-41"),
             QStringLiteral("V84.20.1"), QStringLiteral("mdns")},
            {QString(), QStringLiteral("10.0.0.9"), 6101, QStringLiteral("LP-44 <b>"), std::nullopt,
             QStringLiteral("sweep")},
        };
        // The scan is held, so the busy indicator and the disabled scan button can be checked
        // mid-scan.
        f.hold(scanPath);
        QPointer<AddNetworkPrinterSheet> sheet = open();
        // Before any scan, neither the results list nor the empty-results note shows.
        QVERIFY(!child<QWidget>(sheet, "noResults")->isVisible());
        QVERIFY(!child<QWidget>(sheet, "scanResults")->isVisible());
        QTest::mouseClick(child<QPushButton>(sheet, "scanButton"), Qt::LeftButton);
        TRY_COMPARE(f.sim->heldCount(), 1);
        QVERIFY(!child<QPushButton>(sheet, "scanButton")->isEnabled());
        QVERIFY(child<QWidget>(sheet, "scanBusy")->isVisible());
        QVERIFY(!child<QWidget>(sheet, "noResults")->isVisible()); // nothing while the first scan runs
        shoot(sheet, QStringLiteral("add-scanning"));
        f.sim->releaseHeld();
        TRY_VERIFY(!sheet->isScanning());
        QVERIFY(child<QPushButton>(sheet, "scanButton")->isEnabled());
        QVERIFY(child<QWidget>(sheet, "scanResults")->isVisible());
        // The list stays within 160 pixels high even with results in it.
        QVERIFY(child<QWidget>(sheet, "scanResults")->height() <= 160);

        TRY_COMPARE(rows(sheet).size(), 2);
        const QList<ScanResultRow*> found = rows(sheet);
        QCOMPARE(child<QLabel>(found[0], "resultTitle")->text(), QStringLiteral("Dock printer"));
        // The caption joins host:port and firmware with a spaced middle dot. The result without
        // firmware shows host:port alone.
        QCOMPARE(child<QLabel>(found[0], "resultCaption")->text(),
                 QStringLiteral("10.0.0.5:9100  ·  V84.20.1"));
        // The icon symbol differs between the mdns and sweep results, and the source pill shows
        // the source upper-cased.
        QCOMPARE(child<QLabel>(found[0], "resultIcon")->property("symbol").toString(),
                 QStringLiteral("dot.radiowaves.right"));
        QCOMPARE(child<QLabel>(found[0], "resultSource")->text(), QStringLiteral("MDNS"));
        // A nameless result is titled with its model, shown as plain text so the tag stays
        // literal.
        QCOMPARE(child<QLabel>(found[1], "resultTitle")->text(), QStringLiteral("LP-44 <b>"));
        QCOMPARE(child<QLabel>(found[1], "resultTitle")->textFormat(), Qt::PlainText);
        QCOMPARE(child<QLabel>(found[1], "resultCaption")->text(), QStringLiteral("10.0.0.9:6101"));
        QCOMPARE(child<QLabel>(found[1], "resultIcon")->property("symbol").toString(),
                 QStringLiteral("antenna.radiowaves.left.and.right"));
        QCOMPARE(child<QLabel>(found[1], "resultSource")->text(), QStringLiteral("SWEEP"));
        shoot(sheet, QStringLiteral("add-results"));

        // With the name empty the row fills it (the model when the result has no name).
        const int before = f.sim->requests().size();
        // Clicking the nameless row fills the empty name with its title and sets the host and
        // port. The port stepper's caption follows the port.
        QTest::mouseClick(found[1], Qt::LeftButton, {}, found[1]->rect().center());
        QCOMPARE(field(sheet, "nameField")->text(), QStringLiteral("LP-44 <b>"));
        QCOMPARE(field(sheet, "hostField")->text(), QStringLiteral("10.0.0.9"));
        QCOMPARE(sheet->port(), 6101);
        QCOMPARE(child<Tk::CaptionStepper>(sheet, "portStepper")->captionLabel()->text(),
                 QStringLiteral("6101"));
        // A typed name stays; address and port change. Clicking on a label inside the row counts too.
        type(sheet, "nameField", QStringLiteral("Mine"));
        QLabel* title = child<QLabel>(found[0], "resultTitle");
        // The click lands on the title label's position inside the row.
        QTest::mouseClick(found[0], Qt::LeftButton, {}, title->geometry().center());
        QCOMPARE(field(sheet, "nameField")->text(), QStringLiteral("Mine"));
        QCOMPARE(field(sheet, "hostField")->text(), QStringLiteral("10.0.0.5"));
        QCOMPARE(sheet->port(), 9100);
        QCOMPARE(f.sim->requests().size(), before); // applying sends nothing
    }

    void emptyAndFailedScans() {
        QPointer<AddNetworkPrinterSheet> sheet = open();
        // A scan with no results shows the empty note and no error.
        QTest::mouseClick(child<QPushButton>(sheet, "scanButton"), Qt::LeftButton);
        TRY_VERIFY(!sheet->isScanning());
        QVERIFY(child<QWidget>(sheet, "noResults")->isVisible());
        QVERIFY(!child<QWidget>(sheet, "scanError")->isVisible());

        // A second scan with one result builds one row.
        f.sim->scanResults = {{QStringLiteral("A"), QStringLiteral("10.0.0.5"), 9100, QStringLiteral("M"),
                               std::nullopt, QStringLiteral("mdns")}};
        QTest::mouseClick(child<QPushButton>(sheet, "scanButton"), Qt::LeftButton);
        TRY_VERIFY(!sheet->isScanning());
        TRY_COMPARE(rows(sheet).size(), 1);

        // A third scan fails with a body holding angle brackets. The error shows as plain text,
        // and the earlier results are cleared, which brings the empty note back.
        f.fail(scanPath, 500, "scan failed: <no interfaces>");
        QTest::mouseClick(child<QPushButton>(sheet, "scanButton"), Qt::LeftButton);
        TRY_VERIFY(!sheet->isScanning());
        auto* error = child<QLabel>(sheet, "scanError");
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("HTTP 500: scan failed: <no interfaces>"));
        QCOMPARE(error->textFormat(), Qt::PlainText);
        QVERIFY(child<QWidget>(sheet, "noResults")->isVisible());
        QVERIFY(!child<QWidget>(sheet, "scanResults")->isVisible());
        QVERIFY(sheet->scanResults().isEmpty());
        shoot(sheet, QStringLiteral("add-scan-failed"));
    }

    // Tab goes from the subnet field through the results, each showing a focus ring; Space on one applies
    // it. A result clicked shows no ring.
    void resultsTakeTheKeyboard() {
        f.sim->scanResults = {
            {QStringLiteral("A"), QStringLiteral("10.0.0.5"), 9100, QStringLiteral("M"), std::nullopt,
             QStringLiteral("mdns")},
            {QStringLiteral("B"), QStringLiteral("10.0.0.6"), 6101, QStringLiteral("M"), std::nullopt,
             QStringLiteral("mdns")},
        };
        QPointer<AddNetworkPrinterSheet> sheet = open();
        QTest::mouseClick(child<QPushButton>(sheet, "scanButton"), Qt::LeftButton);
        TRY_VERIFY(!sheet->isScanning());
        TRY_COMPARE(rows(sheet).size(), 2);
        // The sheet must be the active window for focus and key events to reach its rows.
        QApplication::setActiveWindow(sheet);
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        const QList<ScanResultRow*> found = rows(sheet);
        // A click gives the row focus. The image grabbed then is the row's look without a focus
        // ring.
        QTest::mouseClick(found[0], Qt::LeftButton, {}, found[0]->rect().center());
        QCOMPARE(QApplication::focusWidget(), found[0]);
        const QImage clicked = found[0]->grab().toImage();

        field(sheet, "hostField")->clear();
        // Tab from the subnet field moves focus to the first result, which now looks different
        // from its clicked state.
        QTest::keyClick(child<QLineEdit>(sheet, "extraSubnetField"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), found[0]);
        QVERIFY(found[0]->grab().toImage() != clicked);
        // Tab moves on to the second result, and Space applies it, setting its host.
        QTest::keyClick(found[0], Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), found[1]);
        QTest::keyClick(found[1], Qt::Key_Space);
        QCOMPARE(field(sheet, "hostField")->text(), QStringLiteral("10.0.0.6"));
    }

    // One long result gives way in its own row: the others keep their width, every pill stays in view,
    // and the whole of what is elided shows as the row's tooltip, read as sent.
    void longResultsAreElidedInTheirRow() {
        // The name holds the character 0x202E followed by 500 letters, and the second result's
        // source is 400 letters. Both are far wider than the 520-wide sheet.
        const QString longName = QStringLiteral("Dock ") + QChar(0x202E) + QString(500, QLatin1Char('n'));
        f.sim->scanResults = {
            {longName, QStringLiteral("10.0.0.5"), 9100, QStringLiteral("LP-41"), std::nullopt,
             QStringLiteral("mdns")},
            {QStringLiteral("Bay"), QStringLiteral("10.0.0.9"), 9100, QStringLiteral("LP-44"), std::nullopt,
             QString(400, QLatin1Char('s'))},
        };
        QPointer<AddNetworkPrinterSheet> sheet = open();
        QTest::mouseClick(child<QPushButton>(sheet, "scanButton"), Qt::LeftButton);
        TRY_VERIFY(!sheet->isScanning());
        TRY_COMPARE(rows(sheet).size(), 2);
        const QList<ScanResultRow*> found = rows(sheet);
        TRY_VERIFY(found[0]->isVisible());
        QCOMPARE(sheet->width(), 520);
        // Each row fits within the list's viewport and keeps its source pill inside its own width.
        for (ScanResultRow* row : found) {
            QWidget* pill = child<QWidget>(row, "resultSource");
            QVERIFY(row->width() <= child<Tk::LazyList>(sheet, "scanResults")->viewport()->width());
            QVERIFY(pill->geometry().right() < row->width());
        }
        auto* title = child<Tk::ElidedLabel>(found[0], "resultTitle");
        // The title is elided, and its shown text has the 0x202E character removed.
        QVERIFY(title->isElided());
        QVERIFY(!title->text().contains(QChar(0x202E)));

        // A tooltip event at the row's centre, sent directly, brings up the row's tooltip, which
        // must equal the title's text.
        QHelpEvent help(QEvent::ToolTip, found[0]->rect().center(),
                        found[0]->mapToGlobal(found[0]->rect().center()));
        QCoreApplication::sendEvent(found[0], &help);
        TRY_COMPARE(QToolTip::text(), title->text());
        // The applied name is the agent's, as sent.
        QTest::mouseClick(found[0], Qt::LeftButton, {}, found[0]->rect().center());
        QCOMPARE(field(sheet, "nameField")->text(), longName);
        // Hides the tooltip so it does not carry into later tests.
        QToolTip::hideText();
    }

    // The port stepper starts at 9100 and stays within 1 to 65535. At either end the button toward
    // that end is disabled. For example, decrementing at 1 keeps 1, and incrementing then gives 2.
    void portStepperLimits() {
        QPointer<AddNetworkPrinterSheet> sheet = open();
        auto* port = child<Tk::CaptionStepper>(sheet, "portStepper");
        QCOMPARE(port->captionLabel()->text(), QStringLiteral("9100"));
        f.sim->scanResults = {
            {QStringLiteral("A"), QStringLiteral("h"), 65535, QString(), std::nullopt, QString()},
            {QStringLiteral("B"), QStringLiteral("h"), 1, QString(), std::nullopt, QString()}};
        QTest::mouseClick(child<QPushButton>(sheet, "scanButton"), Qt::LeftButton);
        TRY_COMPARE(rows(sheet).size(), 2);
        // Applying the result at port 65535 puts the stepper at its upper end.
        rows(sheet)[0]->click();
        port->incrementButton()->click();
        QCOMPARE(sheet->port(), 65535);
        QVERIFY(!port->incrementButton()->isEnabled());
        rows(sheet)[1]->click();
        port->decrementButton()->click();
        QCOMPARE(sheet->port(), 1);
        QVERIFY(!port->decrementButton()->isEnabled());
        port->incrementButton()->click();
        QCOMPARE(sheet->port(), 2);
    }

    // Escape in the host field closes the sheet without sending the add or calling the completion.
    void escapeCancelsWithoutCompleting() {
        QPointer<AddNetworkPrinterSheet> sheet = open();
        type(sheet, "hostField", QStringLiteral("10.0.0.5"));
        QTest::keyClick(field(sheet, "hostField"), Qt::Key_Escape);
        TRY_VERIFY(!sheet);
        QCOMPARE(f.posts(addPath), 0);
        QVERIFY(completions.isEmpty());
    }

    // Both the scan and the add are held, so the sheet can be closed while both are pending.
    void closedWhileScanningOrAdding() {
        QPointer<AddNetworkPrinterSheet> sheet = open();
        f.hold(scanPath);
        f.hold(addPath);
        type(sheet, "hostField", QStringLiteral("10.0.0.8"));
        QTest::mouseClick(child<QPushButton>(sheet, "scanButton"), Qt::LeftButton);
        QTest::mouseClick(addButton(sheet), Qt::LeftButton); // adding while the scan runs
        TRY_COMPARE(f.sim->heldCount(), 2);
        // Cancel closes and deletes the sheet before either reply comes back.
        child<QPushButton>(sheet, "cancelButton")->click();
        TRY_VERIFY(!sheet);
        f.sim->releaseHeld();
        // The add still runs to its end and tells the presenter.
        TRY_COMPARE(completions.size(), 1);
        QVERIFY(completions[0]);
        QCOMPARE(completions[0]->host, QStringLiteral("10.0.0.8"));
        // Waits for the scan reply to be handled too, before cleanup stops the agent.
        f.settle();
    }
};

// Runs the tests under a QApplication, which the widgets need.
QTEST_MAIN(AddNetworkPrinterSheetTest)
#include "tst_addnetworkprintersheet.moc"
