/*
 * Tests DomainsView, the screen that lists the sites the agent has approved to print, against an
 * AgentSim. Most tests open a shown screen through openScreen, find its widgets by object name,
 * act on them with QTest clicks and keys, and then check what is shown and the requests the sim
 * recorded on /__origins, /__origins/approve and /__origins/revoke. Hold faults freeze one request
 * so the screen's in-between state (busy buttons, spinner, disabled rows) can be checked before
 * release. The TRY_ macros run the event loop until the screen's asynchronous work shows its
 * result. initTestCase fixes the time zone and the locale so that shown times match the expected
 * strings.
 */
#include "AgentClient.h"
#include "AgentSim.h"
#include "AgentText.h"
#include "DomainsView.h"
#include "LazyList.h"
#include "OriginRow.h"
#include "TestSupport.h"
#include "TextLabels.h"
#include "Wait.h"
#include "Widgets.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>

#include <memory>

using TestSupport::run;

// Registers Tk::Color as a metatype so badges_data can use it as a QTest data column.
Q_DECLARE_METATYPE(Tk::Color)

class TestDomains : public QObject {
    Q_OBJECT

    AgentSim* sim = nullptr;

    // Builds a simulated origin in brace order: origin, approval time, then source. By default the
    // source is "prompt" and the time is a fixed UTC timestamp.
    static SimOrigin origin(const QString& o, const QString& source = QStringLiteral("prompt"),
                            const QString& at = QStringLiteral("2025-03-01T10:00:00Z")) {
        return {o, at, source};
    }

    // A shown screen whose first load has landed.
    std::unique_ptr<DomainsView> openScreen() {
        // A fixed 720x600 window gives the layout checks (elision, badge column) a known width.
        // The refresh button stays disabled while a load is under way, so its becoming enabled
        // marks the end of the first load. After 5000 ms the helper only warns, so a stalled load
        // fails on later checks instead of here.
        auto view = std::make_unique<DomainsView>();
        view->resize(720, 600);
        view->show();
        auto* refresh = view->findChild<QPushButton*>(QStringLiteral("refreshButton"));
        if (!TestSupport::waitFor([&] { return refresh->isEnabled(); }, 5000))
            qWarning("the first load did not finish");
        return view;
    }
    // Looks up a descendant by object name and returns null if none matches. Callers dereference
    // the result at once, so a renamed widget shows up as a crash.
    template <class T = QWidget> static T* child(QObject* parent, const char* name) {
        return parent->findChild<T*>(QLatin1String(name));
    }
    // The rows the list has built: those in view.
    static QList<QWidget*> rows(DomainsView& view) {
        // LazyList builds widgets only for rows in view, so this is not the length of the list;
        // list->count() gives that.
        return view.findChild<Tk::LazyList*>(QStringLiteral("originRows"))->builtRows();
    }
    static Tk::BusyButton* revokeButton(QWidget* row) { return child<Tk::BusyButton>(row, "revokeButton"); }
    static Tk::ConfirmationDialog* dialog(DomainsView& view) {
        return view.findChild<Tk::ConfirmationDialog*>(QStringLiteral("confirmDialog"));
    }
    QString lastApprovedBody() {
        // Reads the "origin" field from the JSON body of the latest approve request, or an empty
        // string if none was sent.
        const auto sent = sim->requests(QStringLiteral("/__origins/approve"));
        return sent.isEmpty() ? QString() : QJsonDocument::fromJson(sent.last().body)["origin"].toString();
    }

private slots:
    void initTestCase() {
        // The time zone is set before anything is formatted, so a timestamp with an offset shows
        // the same hour on every machine.
        qputenv("TZ", "UTC");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void init() {
        sim = new AgentSim(this);
        QVERIFY(sim->listen(0));
        sim->setEmptyState();
        AgentClient::setBaseForTesting(sim->baseUrl());
    }
    void cleanup() {
        delete sim;
        sim = nullptr;
    }

    void loadingThenEmptyBox() {
        // Holding the list request freezes the first load: the loading row shows, refresh is
        // disabled and the empty box is hidden. Once released against the empty state, only the
        // empty box remains.
        sim->setFault(QStringLiteral("/__origins"), {.kind = SimFault::Kind::Hold});
        DomainsView view;
        view.show();
        TRY_COMPARE(sim->heldCount(), 1);
        QVERIFY(child(&view, "loadingRow")->isVisible());
        QVERIFY(!child(&view, "refreshButton")->isEnabled());
        QVERIFY(!child(&view, "emptyBox")->isVisible());

        sim->releaseHeld();
        TRY_VERIFY(child(&view, "emptyBox")->isVisible());
        QVERIFY(!child(&view, "loadingRow")->isVisible());
        QVERIFY(!child(&view, "errorBox")->isVisible());
        QVERIFY(!child(&view, "originList")->isVisible());
        const auto texts = child(&view, "emptyBox")->findChildren<QLabel*>();
        QVERIFY(std::any_of(texts.begin(), texts.end(),
                            [](QLabel* l) { return l->text() == "No approved sites yet."; }));
    }

    void reloadKeepsTheListWithoutSpinner() {
        // A reload with a list already on screen keeps that list visible and shows no loading row;
        // only the refresh button shows that work is under way.
        sim->origins = {origin("https://a.example")};
        auto view = openScreen();
        QCOMPARE(rows(*view).size(), 1);
        sim->setFault(QStringLiteral("/__origins"), {.kind = SimFault::Kind::Hold});
        sim->origins = {origin("https://a.example"), origin("https://b.example")};
        QTest::mouseClick(child<QPushButton>(view.get(), "refreshButton"), Qt::LeftButton);
        TRY_COMPARE(sim->heldCount(), 1);
        QVERIFY(child(view.get(), "originList")->isVisible());
        QVERIFY(!child(view.get(), "loadingRow")->isVisible());
        QVERIFY(!child(view.get(), "refreshButton")->isEnabled());
        sim->releaseHeld();
        TRY_COMPARE(rows(*view).size(), 2);
        QVERIFY(child(view.get(), "refreshButton")->isEnabled());
    }

    void loadFailureShowsTheBox() {
        // A garbage reply to the load shows the error box with some text and keeps the empty box
        // hidden.
        sim->setFault(QStringLiteral("/__origins"), {.kind = SimFault::Kind::Garbage});
        auto view = openScreen();
        QVERIFY(child(view.get(), "errorBox")->isVisible());
        QVERIFY(!child<QLabel>(child(view.get(), "errorBox"), "errorText")->text().isEmpty());
        QVERIFY(!child(view.get(), "emptyBox")->isVisible());
    }

    void blankFieldSendsNothing() {
        auto view = openScreen();
        auto* field = child<QLineEdit>(view.get(), "originField");
        auto* add = child<Tk::BusyButton>(view.get(), "addButton");
        // Add stays disabled while the field is empty or holds only blanks, whether they are typed
        // or set.
        QVERIFY(!add->isEnabled());
        field->setFocus();
        QTest::keyClicks(field, "   ");
        QVERIFY(!add->isEnabled());
        field->setText(" \t ");
        QVERIFY(!add->isEnabled());

        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(!add->isBusy());
        // A full round trip after the Return: had it sent anything, it would have arrived by now.
        run(view->load());
        QCOMPARE(sim->count(QStringLiteral("/__origins/approve")), 0);
        // Pressing Return on blanks leaves the field as typed and shows no add error.
        QCOMPARE(field->text(), QStringLiteral(" \t "));
        QVERIFY(!child(view.get(), "addError")->isVisible());
    }

    void addTrimsOnlySpacesAndTabs_data() {
        // The data show the exact trimming. Spaces, tabs, no-break and other Unicode space
        // characters at either end are removed. Line breaks at the ends are kept, as are inner
        // blanks, letter case, the path, and a missing scheme.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("spaces and tabs") << "  \thttps://a.example \t"
                                         << "https://a.example";
        QTest::newRow("line breaks stay") << " \nhttps://b.example\n "
                                          << "\nhttps://b.example\n";
        QTest::newRow("other space separators")
            << u"\u00a0https://c.example\u3000\u2009"_qs << "https://c.example";
        QTest::newRow("case and path unchanged") << "HTTPS://Shop.Example/Path"
                                                 << "HTTPS://Shop.Example/Path";
        QTest::newRow("no scheme added") << "shop.example"
                                         << "shop.example";
        QTest::newRow("inner blanks kept") << "\thttps://a b.example"
                                           << "https://a b.example";
    }
    void addTrimsOnlySpacesAndTabs() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        auto view = openScreen();
        auto* field = child<QLineEdit>(view.get(), "originField");
        auto* add = child<Tk::BusyButton>(view.get(), "addButton");
        field->setText(typed);
        // Any row's text has something left after trimming, so add is enabled before the click.
        QVERIFY(add->isEnabled());
        QTest::mouseClick(add, Qt::LeftButton);
        TRY_COMPARE(sim->count(QStringLiteral("/__origins/approve")), 1);
        TRY_VERIFY(!add->isBusy());
        QCOMPARE(lastApprovedBody(), sent);
    }

    void addSuccessAndFailure() {
        auto view = openScreen();
        auto* field = child<QLineEdit>(view.get(), "originField");
        auto* add = child<Tk::BusyButton>(view.get(), "addButton");
        auto* error = child<QLabel>(view.get(), "addError");

        // A refused add: the red line shows the reply, the text stays.
        sim->setFault(QStringLiteral("/__origins/approve"),
                      {.status = 422, .body = "invalid origin", .remaining = 1});
        field->setText("not an origin");
        QTest::keyClick(field, Qt::Key_Return);
        TRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("HTTP 422: invalid origin"));
        QCOMPARE(field->text(), QStringLiteral("not an origin"));
        // The refused add leaves the list empty, so the empty box is still shown.
        QVERIFY(child(view.get(), "emptyBox")->isVisible());

        // The fault used its one reply, so this add succeeds. The new row appears, the error line
        // hides, the field is cleared (so add is disabled again), and the row's source badge reads
        // MANUAL.
        field->setText("https://shop.example");
        QTest::mouseClick(add, Qt::LeftButton);
        TRY_COMPARE(rows(*view).size(), 1);
        QVERIFY(!error->isVisible());
        QCOMPARE(field->text(), QString());
        QVERIFY(!add->isEnabled());
        QCOMPARE(child<QLabel>(rows(*view).first(), "sourceBadge")->text(), QStringLiteral("MANUAL"));
    }

    void secondSubmitWhileAddingStillSends() {
        auto view = openScreen();
        auto* field = child<QLineEdit>(view.get(), "originField");
        auto* add = child<Tk::BusyButton>(view.get(), "addButton");
        // While the first approve is held, add shows busy and is disabled, yet Return in the field
        // still sends a second approve, as the held count of 2 shows. After release the screen
        // shows a single row.
        sim->setFault(QStringLiteral("/__origins/approve"), {.kind = SimFault::Kind::Hold});
        field->setText("https://shop.example");
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(add->isBusy());
        QVERIFY(!add->isEnabled());
        QTest::keyClick(field, Qt::Key_Return);
        TRY_COMPARE(sim->heldCount(), 2);
        sim->releaseHeld();
        TRY_VERIFY(!add->isBusy());
        QCOMPARE(rows(*view).size(), 1);
    }

    // Ctrl+Return adds wherever the focus is in the screen, also after an add has come and gone. The
    // key goes where a real one would: to the focused widget.
    void addShortcutWhereverTheFocusIs_data() {
        QTest::addColumn<QString>("focus");
        QTest::newRow("refresh button") << "refresh";
        QTest::newRow("list background clicked") << "background";
        QTest::newRow("origin text clicked") << "origin";
        QTest::newRow("tabbed into the list") << "tab";
    }
    void addShortcutWhereverTheFocusIs() {
        QFETCH(QString, focus);
        // The first add, made with Return, brings the list to two rows, so the shortcut is tested
        // after an add has completed. New text is then typed and the focus moved away in one of
        // four ways.
        sim->origins = {origin("https://a.example")};
        auto view = openScreen();
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        auto* field = child<QLineEdit>(view.get(), "originField");
        field->setFocus();
        QTest::keyClicks(field, "https://first.example");
        QTest::keyClick(field, Qt::Key_Return);
        TRY_COMPARE(rows(*view).size(), 2);
        QTest::keyClicks(field, "https://shop.example");

        QWidget* list = child(view.get(), "originList");
        if (focus == "refresh") {
            child(view.get(), "refreshButton")->setFocus();
        } else if (focus == "background") {
            auto* area = list->findChild<QAbstractScrollArea*>();
            QWidget* viewport = area ? area->viewport() : list;
            // Clicks the middle of the viewport 4 px above its bottom edge, aiming at list
            // background rather than a row. If the list has no scroll area, the list itself is
            // clicked.
            QTest::mouseClick(viewport, Qt::LeftButton, {},
                              QPoint(viewport->width() / 2, viewport->height() - 4));
        } else if (focus == "origin") {
            QTest::mouseClick(child(rows(*view).first(), "originLabel"), Qt::LeftButton, {}, QPoint(4, 4));
        } else {
            // Presses Tab up to ten times until the focus lands inside the list, then checks that
            // it got there.
            for (int i = 0; i < 10 && !list->isAncestorOf(QApplication::focusWidget()); ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(list->isAncestorOf(QApplication::focusWidget()));
        }
        QVERIFY(QApplication::focusWidget() != field);
        // Ctrl+Return goes to whatever widget holds the focus, or to the view if none does. The
        // second approve must carry the newly typed text.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view.get(),
                        Qt::Key_Return, Qt::ControlModifier);
        TRY_COMPARE(sim->count(QStringLiteral("/__origins/approve")), 2);
        QCOMPARE(lastApprovedBody(), QStringLiteral("https://shop.example"));
        TRY_COMPARE(rows(*view).size(), 3);
    }

    void refreshShortcut() {
        auto view = openScreen();
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        // Ctrl+R must trigger exactly one more list load than had been counted before it.
        const int loads = sim->count(QStringLiteral("/__origins"));
        QTest::keyClick(view.get(), Qt::Key_R, Qt::ControlModifier);
        TRY_COMPARE(sim->count(QStringLiteral("/__origins")), loads + 1);
    }

    void badges_data() {
        // Only the four known sources written in lower case get their own colour; any other value,
        // including a different case, empty, long or bidi-marked text, is gray. The shown text is
        // the source in upper case.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Tk::Color>("color");
        QTest::newRow("prompt") << "prompt"
                                << "PROMPT" << Tk::Color::Blue;
        QTest::newRow("cli") << "cli"
                             << "CLI" << Tk::Color::Teal;
        QTest::newRow("env") << "env"
                             << "ENV" << Tk::Color::Purple;
        QTest::newRow("manual") << "manual"
                                << "MANUAL" << Tk::Color::Orange;
        QTest::newRow("letter case differs") << "Prompt"
                                             << "PROMPT" << Tk::Color::Gray;
        QTest::newRow("unknown") << "browser-ext"
                                 << "BROWSER-EXT" << Tk::Color::Gray;
        QTest::newRow("empty") << ""
                               << "" << Tk::Color::Gray;
        QTest::newRow("longer than the column: shown whole") << "weird-source-name"
                                                             << "WEIRD-SOURCE-NAME" << Tk::Color::Gray;
        QTest::newRow("far too long: elided at its end")
            << QString(80, 'x') << QString(80, 'X') << Tk::Color::Gray;
        QTest::newRow("bidi control marked") << u"cli\u202E"_qs << u"CLI�"_qs << Tk::Color::Gray;
    }
    void badges() {
        QFETCH(QString, source);
        QFETCH(QString, text);
        QFETCH(Tk::Color, color);
        // The second row's source is the known "cli", so the final check compares the origin
        // labels' x positions against a badge of ordinary width.
        sim->origins = {origin("https://a.example", source), origin("https://b.example", "cli")};
        auto view = openScreen();
        QCOMPARE(rows(*view).size(), 2);
        auto* badge = child<Tk::Pill>(rows(*view).first(), "sourceBadge");
        TRY_VERIFY(badge->isVisible());
        QCOMPARE(badge->tint(), Tk::color(color));
        // The badge shows its own text from its start: whole, or elided at its end with the whole text
        // in its tooltip. It is never squeezed or cut by its column.
        if (badge->text().endsWith(QChar(0x2026))) {
            // An elided badge shows a prefix of the expected text followed by an ellipsis, and
            // carries the whole text in its tooltip.
            QVERIFY(text.startsWith(badge->text().chopped(1)));
            QCOMPARE(badge->toolTip(), text);
        } else {
            QCOMPARE(badge->text(), text);
        }
        // The badge is at least as wide as its size hint and lies fully inside its parent, so its
        // column never squeezes or clips it.
        QVERIFY(badge->width() >= badge->sizeHint().width());
        QVERIFY(badge->parentWidget()->rect().contains(badge->geometry()));
        // Every row's badge column is as wide, so the origins line up.
        QCOMPARE(rows(*view).at(0)->findChild<QLabel*>(QStringLiteral("originLabel"))->x(),
                 rows(*view).at(1)->findChild<QLabel*>(QStringLiteral("originLabel"))->x());
    }

    // An origin the agent sent is shown through its own bidi marks, which cannot reorder it; what is
    // sent back to the agent is the origin as it came, byte for byte.
    void bidiControlsShowMarkedAndRevokeSendsTheExactOrigin_data() {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("override after the host")
            << u"https://shop.example.com\u202E"_qs << u"https://shop.example.com�"_qs;
        QTest::newRow("reads as another site")
            << u"https://\u202Eelpmaxe.live"_qs << u"https://�elpmaxe.live"_qs;
        QTest::newRow("isolate and mark")
            << u"https://\u2067a.example\u2069\u200F"_qs << u"https://�a.example��"_qs;
    }
    void bidiControlsShowMarkedAndRevokeSendsTheExactOrigin() {
        QFETCH(QString, sent);
        QFETCH(QString, shown);
        sim->origins = {origin(sent)};
        auto view = openScreen();
        // The label shows the origin with each bidi control replaced by a marker; in the last row
        // three controls give three markers.
        QCOMPARE(child<QLabel>(rows(*view).first(), "originLabel")->text(), shown);

        QTest::mouseClick(revokeButton(rows(*view).first()), Qt::LeftButton);
        TRY_VERIFY(dialog(*view));
        // The dialog title and its title label both read "Revoke", the shown text and a question
        // mark; the message starts with the shown text, never the raw one.
        QCOMPARE(dialog(*view)->windowTitle(), QStringLiteral("Revoke ") + shown + QStringLiteral("?"));
        QCOMPARE(child<QLabel>(dialog(*view), "confirmTitle")->text(), dialog(*view)->windowTitle());
        QCOMPARE(child<QLabel>(dialog(*view), "confirmMessage")->text(),
                 shown +
                     QStringLiteral(" will be asked for permission again the next time it tries to print."));

        QTest::mouseClick(dialog(*view)->confirmButton(), Qt::LeftButton);
        TRY_COMPARE(sim->count(QStringLiteral("/__origins/revoke")), 1);
        const QByteArray body = sim->requests(QStringLiteral("/__origins/revoke")).first().body;
        QCOMPARE(QJsonDocument::fromJson(body)["origin"].toString(), sent);
        // The raw body, not only the parsed value, holds the origin's UTF-8 bytes, so the controls
        // go back unescaped and unchanged.
        QVERIFY(body.contains(sent.toUtf8()));
        TRY_VERIFY(child(view.get(), "emptyBox")->isVisible());
    }

    // A long origin is elided at its end within its row and never widens the screen; its whole text
    // is in the tooltip.
    void longOriginIsElided() {
        // 3000 letters make the origin far wider than the 720 px window.
        const QString longOrigin =
            QStringLiteral("https://") + QString(3000, 'a') + QStringLiteral(".example");
        sim->origins = {origin(longOrigin), origin("https://b.example")};
        auto view = openScreen();
        // The screen's minimum width stays under the window width, so the long origin does not
        // force the screen to grow.
        QVERIFY(view->minimumSizeHint().width() < 720);
        auto* label = rows(*view).first()->findChild<Tk::ElidedLabel*>(QStringLiteral("originLabel"));
        QVERIFY(label);
        QVERIFY(label->isElided());
        QVERIFY(label->shownLine().endsWith(QChar(0x2026)));
        QVERIFY(label->shownLine().startsWith(QStringLiteral("https://aaa")));
        // The elided label ends left of the row's revoke button.
        QVERIFY(label->geometry().right() < child(rows(*view).first(), "revokeButton")->x());
        // text() keeps the whole shown form of the origin; elision lives only in shownLine.
        QCOMPARE(label->text(), shownText(longOrigin));
        // The short second origin in the same list is not elided.
        QVERIFY(!rows(*view).at(1)->findChild<Tk::ElidedLabel*>(QStringLiteral("originLabel"))->isElided());
    }

    void approvalTimes_data() {
        // The data show how the time is read. A fraction of a second is dropped. An offset is
        // turned into UTC, so +02:00 shows two hours earlier. Text that is not a time shows the
        // distant past instead of hiding the line.
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole seconds") << "2025-03-01T10:00:00Z"
                                       << "Added Mar 1, 2025, 10:00 AM";
        QTest::newRow("fraction") << "2025-03-01T10:00:00.250Z"
                                  << "Added Mar 1, 2025, 10:00 AM";
        QTest::newRow("offset") << "2025-03-01T10:00:00+02:00"
                                << "Added Mar 1, 2025, 8:00 AM";
        QTest::newRow("no date: the distant past") << "yesterday"
                                                   << "Added Jan 1, 0001, 12:00 AM";
    }
    void approvalTimes() {
        QFETCH(QString, sent);
        QFETCH(QString, shown);
        sim->origins = {origin("https://a.example", "cli", sent)};
        auto view = openScreen();
        QCOMPARE(rows(*view).size(), 1);
        QCOMPARE(child<QLabel>(rows(*view).first(), "addedLabel")->text(), shown);
    }

    void cancelSendsNothing() {
        sim->origins = {origin("https://a.example")};
        auto view = openScreen();
        // Cancelling the dialog closes it and sends nothing. The full load round trip afterwards
        // gives any stray revoke time to arrive before the count is checked.
        QTest::mouseClick(revokeButton(rows(*view).first()), Qt::LeftButton);
        TRY_VERIFY(dialog(*view));
        QTest::mouseClick(dialog(*view)->cancelButton(), Qt::LeftButton);
        TRY_VERIFY(!dialog(*view));
        run(view->load());
        QCOMPARE(sim->count(QStringLiteral("/__origins/revoke")), 0);
        QCOMPARE(rows(*view).size(), 1);
    }

    void failedRevokeHidesListUntilAdd() {
        sim->origins = {origin("https://a.example")};
        auto view = openScreen();
        QTest::mouseClick(revokeButton(rows(*view).first()), Qt::LeftButton);
        TRY_VERIFY(dialog(*view));
        // This fault has no remaining count, so every revoke gets a 500 with that body. The error
        // box puts "Revoke failed: " before the usual HTTP text.
        sim->setFault(QStringLiteral("/__origins/revoke"), {.status = 500, .body = "disk full"});
        QTest::mouseClick(dialog(*view)->confirmButton(), Qt::LeftButton);

        auto* box = child(view.get(), "errorBox");
        TRY_VERIFY(box->isVisible());
        QCOMPARE(child<QLabel>(box, "errorText")->text(),
                 QStringLiteral("Revoke failed: HTTP 500: disk full"));
        QVERIFY(!child(view.get(), "originList")->isVisible());
        TRY_VERIFY(rows(*view).isEmpty()); // a hidden list lets go of its rows on its next layout

        // A successful add brings the list back with both origins, which shows that the failed
        // revoke removed nothing.
        auto* field = child<QLineEdit>(view.get(), "originField");
        field->setText("https://b.example");
        QTest::keyClick(field, Qt::Key_Return);
        TRY_VERIFY(child(view.get(), "originList")->isVisible());
        QVERIFY(!box->isVisible());
        QCOMPARE(rows(*view).size(), 2);
        QVERIFY(revokeButton(rows(*view).first())->isEnabled()); // the failed revoke let go of the rows
    }

    void oneRevokeInFlightDisablesAll() {
        sim->origins = {origin("https://a.example"), origin("https://b.example"),
                        origin("https://c.example")};
        auto view = openScreen();
        QTest::mouseClick(revokeButton(rows(*view).at(1)), Qt::LeftButton);
        TRY_VERIFY(dialog(*view));
        QCOMPARE(dialog(*view)->windowTitle(), QStringLiteral("Revoke https://b.example?"));
        // While one revoke is held, every row's revoke button is disabled and only the clicked
        // second row shows busy. After release the list has two rows, all enabled, and the one
        // revoke sent names the second origin.
        sim->setFault(QStringLiteral("/__origins/revoke"), {.kind = SimFault::Kind::Hold});
        QTest::mouseClick(dialog(*view)->confirmButton(), Qt::LeftButton);
        TRY_COMPARE(sim->heldCount(), 1);

        const auto shown = rows(*view);
        for (int i = 0; i < shown.size(); ++i) {
            QVERIFY(!revokeButton(shown[i])->isEnabled());
            QCOMPARE(revokeButton(shown[i])->isBusy(), i == 1);
        }
        sim->releaseHeld();
        TRY_COMPARE(rows(*view).size(), 2);
        for (QWidget* row : rows(*view)) {
            QVERIFY(revokeButton(row)->isEnabled());
            QVERIFY(!revokeButton(row)->isBusy());
        }
        QCOMPARE(
            QJsonDocument::fromJson(sim->requests(QStringLiteral("/__origins/revoke")).first().body)["origin"]
                .toString(),
            QStringLiteral("https://b.example"));
    }

    void agentTextShowsLiterally() {
        // Markup from the agent must show as literal text: the label keeps the tags and both the
        // label and the badge use plain text format.
        const QString markup = QStringLiteral("<b>https://x.example</b>");
        sim->origins = {origin(markup, QStringLiteral("<i>ext</i>"))};
        auto view = openScreen();
        auto* label = child<QLabel>(rows(*view).first(), "originLabel");
        QCOMPARE(label->text(), markup);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(child<QLabel>(rows(*view).first(), "sourceBadge")->textFormat(), Qt::PlainText);
    }

    // Only the rows in view exist, whatever the list's length; a row scrolled to shows its own entry
    // and revokes it.
    void longListBuildsOnlyTheRowsInView() {
        // A hundred thousand origins. The count may take up to 60 s to reach them all, while fewer
        // than 40 rows are built and fewer than 60 row widgets exist in the whole screen.
        sim->addGeneratedOrigins(100000);
        auto view = openScreen();
        auto* list = view->findChild<Tk::LazyList*>(QStringLiteral("originRows"));
        TRY_COMPARE_WITH_TIMEOUT(list->count(), 100000, 60000);
        QVERIFY(!rows(*view).isEmpty());
        QVERIFY(rows(*view).size() < 40);
        QVERIFY(view->findChildren<OriginRow*>().size() < 60);

        // Scrolling to the last index must build that row and show its own origin.
        list->scrollToIndex(99999);
        TRY_VERIFY(list->row(99999));
        QWidget* last = list->row(99999);
        QCOMPARE(child<QLabel>(last, "originLabel")->text(), sim->origins.last().origin);
        QTest::mouseClick(revokeButton(last), Qt::LeftButton);
        TRY_VERIFY(dialog(*view));
        QTest::mouseClick(dialog(*view)->confirmButton(), Qt::LeftButton);
        TRY_COMPARE(sim->count(QStringLiteral("/__origins/revoke")), 1);
        // The sim numbers its generated origins from 1, so the entry at index 99999 is site
        // 100000, and that is the one revoked.
        QCOMPARE(
            QJsonDocument::fromJson(sim->requests(QStringLiteral("/__origins/revoke")).first().body)["origin"]
                .toString(),
            QStringLiteral("https://site-100000.example.com"));
        // After the revoke the list shrinks by exactly one.
        TRY_COMPARE_WITH_TIMEOUT(list->count(), 99999, 60000);
    }

    void destroyedWhileRequestsAreHeld() {
        // A revoke, an add and a refresh are each held, three requests in all, before the screen
        // is destroyed.
        sim->origins = {origin("https://a.example")};
        auto view = openScreen();
        QTest::mouseClick(revokeButton(rows(*view).first()), Qt::LeftButton);
        TRY_VERIFY(dialog(*view));
        sim->setFault(QStringLiteral("*"), {.kind = SimFault::Kind::Hold});
        QTest::mouseClick(dialog(*view)->confirmButton(), Qt::LeftButton);
        child<QLineEdit>(view.get(), "originField")->setText("https://b.example");
        QTest::mouseClick(child(view.get(), "addButton"), Qt::LeftButton);
        QTest::mouseClick(child(view.get(), "refreshButton"), Qt::LeftButton);
        TRY_COMPARE(sim->heldCount(), 3);

        // The screen goes first, then its held replies are released into tasks whose screen no
        // longer exists.
        view.reset();
        sim->releaseHeld();
        sim->clearFaults();
        // The held replies land first; the screen's tasks must end quietly.
        run(AgentClient::shared().get<OriginsResponse>(QStringLiteral("/__origins")));
        QCoreApplication::processEvents();
    }
};

// QTEST_MAIN rather than the guiless form, since the tests show real widgets and need a widget
// application.
QTEST_MAIN(TestDomains)
#include "tst_domains.moc"
