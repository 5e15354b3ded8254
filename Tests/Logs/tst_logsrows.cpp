// The Logs rows as a person meets them: what they show of texts a hostile agent sends (no
// bidirectional control reaches what is painted, shown in an overlay, put in a tooltip or read out,
// while Copy, Save and Copy ZPL keep the text exact), the keyboard (Space or Return expands the current
// packet, the copy key copies its ZPL) and a screen reader (every control named, every entry read).

#include "AgentClient.h"
#include "AgentSim.h"
#include "AgentText.h"
#include "LogsModel.h"
#include "LogsView.h"
#include "Seams.h"
#include "TestSupport.h"
#include "TextRecorder.h"
#include "TimelineView.h"
#include "UnifiedRow.h"
#include "Wait.h"
#include "ZplBlock.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>

#include <memory>

using namespace std::chrono_literals;

namespace {

bool hasBidiControl(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return isBidiControl(c.unicode()); });
}

QStringList paintedTexts(QWidget* widget) {
    TextRecorder recorder(widget->size());
    widget->render(&recorder);
    return recorder.texts();
}

// The screen holds `rows` entries and its list has laid them out, which it does a turn of the event
// loop after they arrive: until then it paints nothing.
bool shown(LogsView* view, int rows) {
    return view->model()->rowCount() == rows && !paintedTexts(view->timeline()->viewport()).isEmpty();
}

} // namespace

class LogsRowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rowsShowNoBidiControl_data();
    void rowsShowNoBidiControl();
    void toolTipsShowNoBidiControl();
    void oneLineTextsStayOnOneLine();
    void selectableMessageShowsWhatTheRowPaints();
    void copyAndSaveKeepTheExactText();
    void keyboardExpandsAndCopies_data();
    void keyboardExpandsAndCopies();
    void tabWalksIntoExpandedPackets();
    void controlsAndEntriesAreNamed();

private:
    std::unique_ptr<LogsView> show(QSize size = {900, 700});
    // The row of the packet or agent line whose uid or message begins with `start`.
    int rowOf(LogsView* view, const QString& start);

    std::unique_ptr<AgentSim> sim;
    QStringList pasteboard;
};

void LogsRowsTest::init() {
    sim = std::make_unique<AgentSim>();
    QVERIFY(sim->listen(0));
    AgentClient::setBaseForTesting(sim->baseUrl());
    LogsView::setRefreshDelayForTesting(1h);
    pasteboard.clear();
    Tk::Seams::setPasteboardText = [this](const QString& text) { pasteboard << text; };
}

void LogsRowsTest::cleanup() {
    Tk::Seams::reset();
    LogsView::setRefreshDelayForTesting(0ms);
    sim.reset();
}

std::unique_ptr<LogsView> LogsRowsTest::show(QSize size) {
    auto view = std::make_unique<LogsView>();
    view->resize(size);
    view->show();
    return view;
}

int LogsRowsTest::rowOf(LogsView* view, const QString& start) {
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const UnifiedLogEntry& e = view->model()->entry(row);
        if ((e.isZpl() ? e.zplRecord().uid : e.agentLine().message).startsWith(start))
            return row;
    }
    return -1;
}

void LogsRowsTest::rowsShowNoBidiControl_data() {
    QTest::addColumn<bool>("expanded");
    QTest::newRow("collapsed") << false;
    QTest::newRow("packets expanded, an agent line current") << true;
}

// A packet whose uid and origin a right-to-left override would turn into a genuine-looking
// "usb-41" and "https://shop.example", with texts of a megabyte, an unreadable time and agent lines
// like them: every text the list paints or lays over its rows shows the override as a visible mark.
void LogsRowsTest::rowsShowNoBidiControl() {
    QFETCH(bool, expanded);
    sim->setEmptyState();
    sim->addHostileLogs();
    auto view = show({1000, 3000}); // every row in view, even expanded
    TRY_VERIFY(shown(view.get(), 5));
    TimelineView* timeline = view->timeline();
    LogsModel* model = view->model();
    if (expanded) {
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->entry(row).isZpl())
                QVERIFY(model->setData(model->index(row), true, LogsModel::ExpandedRole));
        timeline->setCurrentIndex(model->index(rowOf(view.get(), u"origin https://"_qs)));
    }
    TRY_VERIFY(!expanded || timeline->zplBlock(rowOf(view.get(), u"usb-\u202E14"_qs)));

    const QStringList painted = paintedTexts(timeline->viewport());
    for (const QString& text : painted)
        QVERIFY2(!hasBidiControl(text), qPrintable(text));
    // The overrides are painted as marks where they were: time, source, uid, origin and error.
    for (const QString& shown : {u"10:00 \uFFFDMA"_qs, u"CLI\uFFFD"_qs, u"usb-\uFFFD14"_qs,
                                 u"https://\uFFFDelpmaxe.pohs"_qs, u"printer \uFFFDnepo daeh"_qs})
        QVERIFY2(painted.contains(shown), qPrintable(shown));
    const QString message = u"origin https://\uFFFDelpmaxe.pohs approved"_qs;
    QVERIFY(expanded || painted.contains(message)); // else the overlay shows it

    for (int row = 0; row < model->rowCount(); ++row) {
        if (ZplBlock* block = timeline->zplBlock(row)) {
            QVERIFY(!hasBidiControl(block->textArea()->toPlainText()));
            QVERIFY(block->textArea()->toPlainText().contains(QChar(QChar::ReplacementCharacter)));
        }
    }
    QCOMPARE(bool(timeline->messageOverlay()), expanded);
    if (expanded) {
        QCOMPARE(timeline->messageOverlay()->text(), message);
        QCOMPARE(paintedTexts(timeline->messageOverlay()), QStringList{message});
    }
}

// Texts a row shows cut short are offered whole in its tooltip, through the same rule.
void LogsRowsTest::toolTipsShowNoBidiControl() {
    sim->setEmptyState();
    sim->addHostileLogs();
    auto view = show();
    TRY_VERIFY(shown(view.get(), 5));
    TimelineView* timeline = view->timeline();
    const auto tipOver = [&](int row) {
        const QPoint pos = timeline->visualRect(view->model()->index(row)).center();
        QHelpEvent help(QEvent::ToolTip, pos, timeline->viewport()->mapToGlobal(pos));
        QCoreApplication::sendEvent(timeline->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const QString packetTip = tipOver(rowOf(view.get(), u"usb-\u202Eu"_qs));
    QVERIFY2(packetTip.contains(u"usb-\uFFFDuuu"_qs), qPrintable(packetTip.left(100)));
    QVERIFY(packetTip.contains(u"https://\uFFFDooo"_qs));
    QVERIFY(!hasBidiControl(packetTip));
    const QString lineTip = tipOver(rowOf(view.get(), u"\u202Emmm"_qs));
    QVERIFY2(lineTip.startsWith(u"\uFFFDmmm"_qs), qPrintable(lineTip.left(100)));
    QVERIFY(!hasBidiControl(lineTip));
    QToolTip::hideText();
}

// A text a row draws on one line (time, source, uid, origin) shows a line break as a space, rather
// than a second line drawn over the row's others.
void LogsRowsTest::oneLineTextsStayOnOneLine() {
    sim->setEmptyState();
    SimZplEntry packet;
    packet.ts = QStringLiteral("06:00\n07:00");
    packet.src = QStringLiteral("web\nui");
    packet.uid = QStringLiteral("usb-1\nusb-2");
    packet.origin = QStringLiteral("https://a.example\r\nhttps://b.example");
    packet.zpl = QStringLiteral("^XA\n^XZ");
    packet.bytes = 7;
    sim->zplLog << packet;
    auto view = show();
    TRY_VERIFY(shown(view.get(), 1));
    const QStringList painted = paintedTexts(view->timeline()->viewport());
    for (const QString& shown :
         {u"06:00 07:00"_qs, u"WEB UI"_qs, u"usb-1 usb-2"_qs, u"https://a.example  https://b.example"_qs})
        QVERIFY2(painted.contains(shown), qPrintable(painted.join(u'|')));
}

// The current agent line's message, laid over its row to be selected, shows what the row paints: a
// message without a break wraps inside its word and is cut after three lines, not cut at the edge.
void LogsRowsTest::selectableMessageShowsWhatTheRowPaints() {
    sim->setEmptyState();
    sim->addHostileLogs();
    auto view = show();
    TRY_VERIFY(shown(view.get(), 5));
    TimelineView* timeline = view->timeline();
    const QStringList painted = paintedTexts(timeline->viewport());
    const qsizetype first = painted.indexOf(QRegularExpression(u"^\uFFFDm+$"_qs));
    QVERIFY(first >= 0);
    const QStringList lines = painted.mid(first, 3);
    QVERIFY2(lines.last().endsWith(u'…'), qPrintable(lines.last()));

    timeline->setCurrentIndex(view->model()->index(rowOf(view.get(), u"\u202Emmm"_qs)));
    TRY_VERIFY(timeline->messageOverlay() && timeline->messageOverlay()->isVisible());
    QCOMPARE(paintedTexts(timeline->messageOverlay()), lines);
}

// What leaves the window as text keeps what the agent sent, overrides included.
void LogsRowsTest::copyAndSaveKeepTheExactText() {
    sim->setEmptyState();
    sim->addHostileLogs();
    auto view = show();
    TRY_VERIFY(shown(view.get(), 5));
    QTest::mouseClick(view->findChild<QPushButton*>("copyButton"), Qt::LeftButton);
    QCOMPARE(pasteboard.size(), 1);
    QCOMPARE(pasteboard.first(), Timeline::exportText(view->entries()));
    QVERIFY(pasteboard.first().contains(u"uid=usb-\u202E14 src=web"_qs));
    QVERIFY(pasteboard.first().contains(u"origin=https://\u202Eelpmaxe.pohs"_qs));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("merged.log"));
    Tk::Seams::saveFileName = [&](QWidget*, const QString&, const QString&) { return path; };
    view->saveFullLogPanel();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), pasteboard.first());

    const int row = rowOf(view.get(), u"usb-\u202E14"_qs);
    const QString zpl = view->model()->entry(row).zplRecord().zpl;
    QVERIFY(zpl.contains(QChar(0x202E)));
    QVERIFY(view->model()->setData(view->model()->index(row), true, LogsModel::ExpandedRole));
    TRY_VERIFY(view->timeline()->zplBlock(row));
    QTest::mouseClick(view->timeline()->zplBlock(row)->copyButton(), Qt::LeftButton);
    QCOMPARE(pasteboard.last(), zpl);
}

void LogsRowsTest::keyboardExpandsAndCopies_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Space") << Qt::Key_Space;
    QTest::newRow("Return") << Qt::Key_Return;
    QTest::newRow("Enter") << Qt::Key_Enter;
}

// The list takes focus, the arrow keys move to a packet, the key expands and collapses it, and the
// copy key puts its ZPL on the pasteboard, whole; on an agent line it copies the message.
void LogsRowsTest::keyboardExpandsAndCopies() {
    QFETCH(Qt::Key, key);
    auto view = show();
    TRY_VERIFY(shown(view.get(), 12));
    QApplication::setActiveWindow(view.get());
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    TimelineView* timeline = view->timeline();
    LogsModel* model = view->model();
    timeline->setFocus(Qt::TabFocusReason);
    TRY_COMPARE(QApplication::focusWidget(), timeline);

    int packet = 0;
    while (!model->entry(packet).isZpl() || model->entry(packet).zplRecord().zpl.count(u'\n') < 2)
        ++packet;
    for (int presses = 0; timeline->currentIndex().row() != packet && presses < 20; ++presses)
        QTest::keyClick(timeline, Qt::Key_Down);
    QCOMPARE(timeline->currentIndex().row(), packet);
    const int collapsedHeight = timeline->visualRect(model->index(packet)).height();

    QTest::keyClick(timeline, key);
    QVERIFY(model->isExpanded(packet));
    TRY_VERIFY(timeline->zplBlock(packet) && timeline->zplBlock(packet)->isVisible());
    TRY_VERIFY(timeline->visualRect(model->index(packet)).height() > collapsedHeight);
    QCOMPARE(QApplication::focusWidget(), timeline);
    QTest::keyClick(timeline, key);
    QVERIFY(!model->isExpanded(packet));
    QVERIFY(!timeline->zplBlock(packet));

    QTest::keySequence(timeline, QKeySequence::Copy);
    QCOMPARE(pasteboard, QStringList{model->entry(packet).zplRecord().zpl});

    QTest::keyClick(timeline, Qt::Key_Up);
    QVERIFY(!model->entry(packet - 1).isZpl());
    QTest::keyClick(timeline, key);
    QVERIFY(!model->isExpanded(packet - 1));
    QTest::keySequence(timeline, QKeySequence::Copy);
    QCOMPARE(pasteboard.last(), model->entry(packet - 1).agentLine().message);
}

// Tab from the search field reaches the list, whose current row then shows the focus; on from the list
// it walks the expanded packets top to bottom, each scrolled into view as it is reached.
void LogsRowsTest::tabWalksIntoExpandedPackets() {
    for (int i = 0; i < 30; ++i)
        sim->agentLog.append(QStringLiteral("2024/05/01 12:00:00.000000 filler line %1").arg(i));
    auto view = show();
    TRY_VERIFY(shown(view.get(), 42));
    QApplication::setActiveWindow(view.get());
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    TimelineView* timeline = view->timeline();
    LogsModel* model = view->model();
    auto* search = view->findChild<QLineEdit*>("searchField");
    search->setFocus();
    for (int presses = 0; QApplication::focusWidget() != timeline && presses < 6; ++presses)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), timeline);
    const QRect current = timeline->visualRect(timeline->currentIndex());
    const QImage focused = timeline->viewport()->grab(current).toImage();
    search->setFocus();
    QCOMPARE(QApplication::focusWidget(), search);
    QVERIFY(timeline->viewport()->grab(current).toImage() != focused);

    // Two packets opened, the lower one first; then the list scrolled to its end.
    QList<int> packets;
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->entry(row).isZpl())
            packets << row;
    QVERIFY(packets.size() >= 2);
    timeline->setFocus(Qt::OtherFocusReason);
    for (int row : {packets[1], packets[0]}) {
        timeline->setCurrentIndex(model->index(row));
        QTest::keyClick(timeline, Qt::Key_Space);
    }
    TRY_VERIFY(timeline->zplBlock(packets[0]) && timeline->zplBlock(packets[1]));
    timeline->setCurrentIndex(model->index(model->rowCount() - 1));
    TRY_VERIFY(!timeline->viewport()->rect().intersects(timeline->visualRect(model->index(packets[0]))));

    const QList<QWidget*> walk = {timeline->zplBlock(packets[0])->copyButton(),
                                  timeline->zplBlock(packets[0])->textArea(),
                                  timeline->zplBlock(packets[1])->copyButton()};
    for (QWidget* next : walk) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
        TRY_VERIFY(timeline->viewport()->rect().contains(next->mapTo(timeline->viewport(), QPoint(0, 0))));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(pasteboard, QStringList{model->entry(packets[1]).zplRecord().zpl});
}

// Every control of the screen has an accessible name, the overlays of an expanded packet and of the
// current agent line included, and the list's items read out each entry's texts as the row shows them.
void LogsRowsTest::controlsAndEntriesAreNamed() {
    sim->addHostileLogs();
    auto view = show({1000, 3000});
    TRY_VERIFY(shown(view.get(), 17));
    TimelineView* timeline = view->timeline();
    LogsModel* model = view->model();
    const int packet = rowOf(view.get(), u"usb-\u202E14"_qs);
    QVERIFY(model->setData(model->index(packet), true, LogsModel::ExpandedRole));
    timeline->setCurrentIndex(model->index(rowOf(view.get(), u"origin https://"_qs)));
    TRY_VERIFY(timeline->zplBlock(packet) && timeline->messageOverlay());

    auto* refresh = view->findChild<QToolButton*>("refreshButton");
    const QList<QWidget*> controls = {view->findChild<QLineEdit*>("searchField"),
                                      refresh,
                                      view->findChild<QPushButton*>("copyButton"),
                                      view->findChild<QPushButton*>("saveButton"),
                                      timeline,
                                      timeline->zplBlock(packet)->textArea(),
                                      timeline->zplBlock(packet)->copyButton(),
                                      timeline->messageOverlay()};
    for (QWidget* control : controls) {
        QVERIFY(control && control->isVisible());
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
        QVERIFY2(a && !a->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
        QVERIFY(!hasBidiControl(a->text(QAccessible::Name)));
    }
    // An icon-only button is named by its help text.
    QCOMPARE(QAccessible::queryAccessibleInterface(refresh)->text(QAccessible::Name), refresh->toolTip());

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(timeline);
    QCOMPARE(list->role(), QAccessible::List);
    QAccessibleTableInterface* table = list->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), model->rowCount());
    for (int row = 0; row < model->rowCount(); ++row) {
        const UnifiedLogEntry& e = model->entry(row);
        QAccessibleInterface* item = table->cellAt(row, 0);
        QVERIFY(item);
        const QString name = item->text(QAccessible::Name);
        QVERIFY2(!hasBidiControl(name), qPrintable(name.left(100)));
        QVERIFY(name.contains(shownText(e.rowTimeText())));
        if (e.isZpl()) {
            QVERIFY2(name.contains(shownText(e.zplRecord().uid)), qPrintable(name.left(200)));
            QVERIFY(name.contains(shownText(e.zplRecord().origin.value_or(QString()))));
        } else {
            QVERIFY2(name.contains(shownText(e.agentLine().message)), qPrintable(name.left(200)));
        }
    }
}

QTEST_MAIN(LogsRowsTest)
#include "tst_logsrows.moc"
