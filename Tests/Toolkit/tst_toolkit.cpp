/*
 * Builds toolkit widgets one slot at a time and checks what a user would meet: symbols and fonts,
 * sheets and dialogs that fit their content and end once, screen pages, busy buttons, steppers,
 * and controls that show focus only after keyboard use. Each slot makes its widgets on the stack
 * or through SheetFixture, drives them with simulated keys and clicks, and compares geometry,
 * signal counts or grabbed pixels. Layout and self-deletion settle through the event loop, hence
 * the TRY_ checks. initTestCase sets the focus-frame rule application-wide before any slot runs,
 * and the focus-look slots rely on it. Slots that replace the palette or Seams restore them before
 * returning.
 */
#include "Pictures.h"
#include "Seams.h"
#include "StateStack.h"
#include "Style.h"
#include "Symbols.h"
#include "Wait.h"
#include "Widgets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Tk;

using TestSupport::contrastingPixels;

class TestToolkit : public QObject {
    Q_OBJECT

    // A sheet shown over a parent window, as the screens open them.
    struct SheetFixture {
        QWidget window;
        // A QPointer, so that a sheet that deletes itself leaves this null rather than dangling;
        // sheetClosesOnce waits for exactly that.
        QPointer<SheetFrame> sheet;
        // Owned by the sheet and valid only while it lives.
        QPushButton* cancel = nullptr;
        BusyButton* save = nullptr;
        SheetFixture() {
            window.resize(600, 400);
            window.show();
            // Width 460 is what the width checks expect back. The name carries markup so that its
            // label can be shown to keep it as plain text.
            sheet = new SheetFrame(&window, 460, QStringLiteral("Print quality"),
                                   QStringLiteral("Printer-1 <b>x</b>"));
            // The sheet's only QLineEdit. It gives the Escape and Return cases a focused widget
            // inside the sheet, and findChild<QLineEdit*>() finds it.
            sheet->body()->addWidget(new QLineEdit(sheet));
            cancel = sheet->addCancelButton();
            save = sheet->addDefaultButton(QStringLiteral("Save"));
            // Opened last, once the body and both buttons are in place.
            sheet->open();
        }
    };

private slots:
    // QtTest runs this once before every other slot. The switch, disclosure and push-button slots
    // depend on frames appearing only after keyboard navigation.
    void initTestCase() { showFocusFramesOnlyAfterKeyboard(QCoreApplication::instance()); }

    void everySymbolDrawsWithoutATheme() {
        // With a theme that cannot exist, no symbol can come from the icon theme. The unknown name
        // "not.a.symbol" must still paint at least one pixel.
        QIcon::setThemeName(QStringLiteral("no-such-theme"));
        const QStringList names = knownSymbols() << QStringLiteral("not.a.symbol");
        for (const QString& name : names) {
            const QImage img = symbol(name, Qt::red).pixmap(32, 32).toImage();
            bool painted = false;
            // Both loops stop at the first pixel with any alpha.
            for (int y = 0; y < img.height() && !painted; ++y)
                for (int x = 0; x < img.width() && !painted; ++x)
                    painted = qAlpha(img.pixel(x, y)) > 0;
            QVERIFY2(painted, qPrintable(name));
        }
        QLabel* l = symbolLabel(QStringLiteral("globe"));
        // symbolLabel records the name it drew in the "symbol" property. The label has no parent,
        // so it is deleted here.
        QCOMPARE(l->property("symbol").toString(), QStringLiteral("globe"));
        delete l;
    }

    void stylesScaleWithTheApplicationFont() {
        const QFont body = font(TextStyle::Body);
        // Sizes follow Body. LargeTitle must exceed 1.8 × Body, and Headline keeps Body's size but
        // is DemiBold.
        QVERIFY(font(TextStyle::LargeTitle).pointSizeF() > 1.8 * body.pointSizeF());
        QVERIFY(font(TextStyle::Caption2).pointSizeF() < body.pointSizeF());
        QCOMPARE(font(TextStyle::Headline).weight(), QFont::DemiBold);
        QCOMPARE(font(TextStyle::Headline).pointSizeF(), body.pointSizeF());
        // The third argument asks for a fixed-pitch font. QFontInfo checks the font that was
        // actually resolved, not the one requested.
        QVERIFY(QFontInfo(font(TextStyle::Body, Weight::Regular, true)).fixedPitch());
    }

    void labelsArePlainText() {
        // The tags must stay literal text, so the label's format is PlainText.
        QLabel* l = label(QStringLiteral("<b>agent</b> name"));
        QCOMPARE(l->textFormat(), Qt::PlainText);
        delete l;
        auto* box =
            new FailureBox(QStringLiteral("Couldn't load printers"), QStringLiteral("<i>refused</i>"));
        // The FailureBox detail is found by its object name "errorText" and must not render its
        // <i> markup.
        QCOMPARE(box->findChild<QLabel*>(QStringLiteral("errorText"))->textFormat(), Qt::PlainText);
        delete box;
    }

    // A sheet is as high as its content at its width, wrapped lines included, and follows it.
    void sheetFitsItsContent() {
        SheetFixture f;
        // An empty wrap label and a hidden line edit join the body, so the sheet can be watched
        // growing and shrinking.
        auto* text = wrapLabel(QString(), TextStyle::Footnote);
        auto* part = new QLineEdit;
        part->hide();
        f.sheet->body()->addWidget(text);
        f.sheet->body()->addWidget(part);
        // A fit needs both the sheet's height equal to contentHeight() and the label given at
        // least the height its wrapped lines need at its width.
        const auto fits = [&] {
            return text->isVisible() && f.sheet->height() == f.sheet->contentHeight() &&
                   text->height() >= text->heightForWidth(text->width());
        };
        // TRY_ because the relayout after widgets are added comes through the event loop.
        TRY_VERIFY(fits());
        const int empty = f.sheet->height();

        text->setText(QStringLiteral("Saved on this printer only. ").repeated(20));
        TRY_VERIFY(fits());
        const int wrapped = f.sheet->height();
        // Twenty repeats wrapped within 460 px must add more than four lines to the empty height.
        QVERIFY(wrapped > empty + 4 * text->fontMetrics().height());

        part->show();
        // Showing the hidden line edit must grow the sheet past the wrapped height.
        TRY_VERIFY(fits() && part->isVisible());
        QVERIFY(f.sheet->height() > wrapped);

        part->hide();
        text->setText(QString());
        // Hiding the part and clearing the text must bring the height back to the empty measure.
        TRY_COMPARE(f.sheet->height(), empty);
        // The width stays at the constructor's 460 while the height follows the content.
        QCOMPARE(f.sheet->width(), 460);
    }

    // A long name gives way to the title; what is drawn of it is elided, and reads as sent.
    void sheetHeaderElidesTheName() {
        QWidget window;
        window.show();
        // A right-to-left override character followed by 600 x's. It is too long to fit, and the
        // override must not reach the drawn text.
        const QString name = QStringLiteral("Dock ") + QChar(0x202E) + QString(600, QLatin1Char('x'));
        auto* sheet = new SheetFrame(&window, 460, QStringLiteral("Print offset"), name);
        sheet->open();
        auto* shown = sheet->findChild<ElidedLabel*>(QStringLiteral("sheetPrinterName"));
        auto* title = sheet->findChild<QLabel*>(QStringLiteral("sheetTitle"));
        TRY_VERIFY(shown->isVisible());
        QVERIFY(shown->isElided());
        QVERIFY(shown->geometry().right() < sheet->width());
        // The title keeps at least its size hint, so the name is the one that gives up width.
        QVERIFY(title->width() >= title->sizeHint().width());
        QVERIFY(!shown->text().contains(QChar(0x202E)));
        delete sheet;
    }

    void darkPaletteKeepsColoursReadable() {
        // The dark palette sets only Window and WindowText. The saved palette is put back before
        // the second group of checks.
        const QPalette saved = QApplication::palette();
        QPalette dark = saved;
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
        QApplication::setPalette(dark);
        // On the dark window each of these must keep a lightness above 110.
        for (Color c : {Color::Red, Color::Blue, Color::Indigo, Color::Purple, Color::Gray, Color::Secondary})
            QVERIFY2(color(c).lightness() > 110, qPrintable(color(c).name()));
        QApplication::setPalette(saved);
        // Under the restored palette these must stay below 140 in lightness.
        for (Color c : {Color::Green, Color::Orange, Color::Teal})
            QVERIFY2(color(c).lightness() < 140, qPrintable(color(c).name()));
    }

    // However a sheet ends, closed() comes exactly once and the sheet deletes itself.
    void sheetClosesOnce_data() {
        // Each row names one way to end the sheet, and the slot dispatches on that string.
        QTest::addColumn<QString>("how");
        QTest::newRow("escape") << "escape";
        QTest::newRow("cancel button") << "cancel";
        QTest::newRow("return") << "return";
        QTest::newRow("accept then reject") << "twice";
        QTest::newRow("window close") << "close";
    }
    void sheetClosesOnce() {
        QFETCH(QString, how);
        SheetFixture f;
        QSignalSpy closed(f.sheet.data(), &SheetFrame::closed);
        // The default button is the owner's to wire: here it ends the sheet, as a successful save does.
        connect(f.save, &QPushButton::clicked, f.sheet.data(), &QDialog::accept);
        // The printer name, given with "<b>x</b>" in the fixture, must be plain text.
        QCOMPARE(f.sheet->findChild<QLabel*>(QStringLiteral("sheetPrinterName"))->textFormat(),
                 Qt::PlainText);
        QCOMPARE(f.sheet->width(), 460);
        // Escape and Return go to the line edit, so they reach the sheet as they would from a
        // focused field.
        if (how == "escape")
            QTest::keyClick(f.sheet->findChild<QLineEdit*>(), Qt::Key_Escape);
        else if (how == "cancel")
            f.cancel->click();
        else if (how == "return")
            QTest::keyClick(f.sheet->findChild<QLineEdit*>(), Qt::Key_Return);
        else if (how == "twice") {
            // accept() followed by reject(): the second ending must not emit closed() again.
            f.sheet->accept();
            f.sheet->reject();
        } else
            f.sheet->close();
        // closed() is counted at once. The sheet's deletion may come later through the event loop,
        // so the pointer is awaited with TRY_VERIFY.
        QCOMPARE(closed.count(), 1);
        TRY_VERIFY(f.sheet.isNull());
    }

    void returnIgnoredWhileDefaultButtonUnavailable() {
        SheetFixture f;
        // Counts clicks on Save. No accept is wired here, so a click only shows in this spy.
        QSignalSpy saved(f.save, &QPushButton::clicked);
        // Return is pressed first with Save disabled, then with it enabled but busy. Neither press
        // may click it.
        f.save->setEnabled(false);
        QTest::keyClick(f.sheet->findChild<QLineEdit*>(), Qt::Key_Return);
        f.save->setEnabled(true);
        f.save->setBusy(true);
        QTest::keyClick(f.sheet->findChild<QLineEdit*>(), Qt::Key_Return);
        QCOMPARE(saved.count(), 0);
        // While busy, the button's text is emptied.
        QVERIFY(f.save->text().isEmpty());
        f.save->setBusy(false);
        QCOMPARE(f.save->text(), QStringLiteral("Save"));
        // Once idle and enabled again, Return clicks Save exactly once.
        QTest::keyClick(f.sheet->findChild<QLineEdit*>(), Qt::Key_Return);
        QCOMPARE(saved.count(), 1);
        QVERIFY(!f.sheet.isNull()); // the owner decides whether a save ends the sheet
    }

    // Exactly one page shows; a page that does not fill sits under the screen's own parts at its own
    // height, while a list takes the height that is left. The refresh shortcut reloads.
    void screenFrameShowsOnePageAtATime() {
        QWidget screen;
        int reloads = 0;
        // 16 is the spacing checked between the intro and the pages. The lambda is the reload that
        // Ctrl+R must call.
        const ScreenFrame frame =
            screenFrame(&screen, 16, new ScreenHeader(QStringLiteral("Printers")), [&] { ++reloads; });
        auto* intro = label(QStringLiteral("Label printers connected to this computer."));
        frame.body->addWidget(intro);
        auto* empty = frame.states->addPage(
            emptyBox(QStringLiteral("No printers found."), QStringLiteral("Plug one in.")));
        auto* failure = frame.states->addPage(new FailureBox(QStringLiteral("Couldn't load printers")));
        // Only the list page is added with Fill::height, so only it takes the height that is left.
        auto* list = frame.states->addPage(new QListWidget, StateStack::Fill::height);
        frame.states->setCurrent(empty);
        screen.resize(600, 500);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));

        const auto shownPages = [&] {
            QList<QWidget*> shown;
            // The casts give the initializer list one element type, QWidget*.
            for (QWidget* page :
                 {static_cast<QWidget*>(empty), static_cast<QWidget*>(failure), static_cast<QWidget*>(list)})
                if (page->isVisible())
                    shown << page;
            return shown;
        };
        QCOMPARE(shownPages(), QList<QWidget*>{empty});
        // The page's y within the stack plus the stack's y gives its place in the screen. It must
        // start 16 px below the intro's last row.
        QCOMPARE(empty->y() + frame.states->y(), intro->geometry().bottom() + 1 + 16);
        // A page that does not fill is exactly as tall as its content at its width.
        QCOMPARE(empty->height(), empty->heightForWidth(empty->width()));

        failure->setMessage(QStringLiteral("Connection refused"));
        frame.states->setCurrent(failure);
        QCOMPARE(shownPages(), QList<QWidget*>{failure});
        QCOMPARE(failure->messageLabel()->text(), QStringLiteral("Connection refused"));

        frame.states->setCurrent(list);
        QCOMPARE(shownPages(), QList<QWidget*>{list});
        // With the screen 500 px high, the stack must end on row 475, leaving 24 px below it.
        TRY_COMPARE(frame.states->geometry().bottom(), screen.height() - 24 - 1);
        QCOMPARE(list->height(), frame.states->height());

        QTest::keyClick(&screen, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(reloads, 1);
    }

    // A busy button shows its spinner (and text) centred over the emptied button, keeps at least its idle
    // width, and gets its own label and icon back.
    void busyButtonKeepsItsPlaceAndLabel_data() {
        QTest::addColumn<QString>("busyText");
        QTest::newRow("spinner only") << QString();
        QTest::newRow("spinner and text") << QStringLiteral("Scanning…");
    }
    void busyButtonKeepsItsPlaceAndLabel() {
        QFETCH(QString, busyText);
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        auto* button = new BusyButton(symbol(QStringLiteral("plus")), QStringLiteral("Add"));
        if (!busyText.isEmpty())
            button->setBusyText(busyText);
        row->addWidget(button);
        row->addStretch();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int idleWidth = button->width();
        // The icon's cache key, so the very same icon can be recognised after the busy state ends.
        const qint64 icon = button->icon().cacheKey();

        button->setBusy(true);
        ProgressRow* busy = button->busyIndicator();
        // TRY_ because the spinner's show and the button's resize settle through the event loop.
        TRY_VERIFY(busy->isVisible() && button->width() >= idleWidth);
        // While busy, both the text and the icon are cleared from the button itself.
        QVERIFY(button->text().isEmpty() && button->icon().isNull());
        QVERIFY(button->width() >= busy->width());
        // The spinner's centre must match the button's centre.
        TRY_COMPARE(busy->geometry().center(), button->rect().center());
        if (!busyText.isEmpty())
            QCOMPARE(busy->label()->text(), busyText);

        button->setBusy(false);
        QVERIFY(!busy->isVisible());
        QCOMPARE(button->text(), QStringLiteral("Add"));
        QCOMPARE(button->icon().cacheKey(), icon);
        // Back at idle, the width returns to exactly its idle value.
        TRY_COMPARE(button->width(), idleWidth);
    }

    // Only a click on the action, or Return or Space once the keyboard has moved to it, confirms: Return
    // or Space pressed right after the click that asked for the dialog cancels, as Escape does.
    void confirmationDialogAnswers_data() {
        // The `click` column names the button to click: "confirm", "cancel" or empty for none.
        QTest::addColumn<QList<int>>("keys"); // to the focused widget; empty: a click on `click`
        QTest::addColumn<QString>("click");
        QTest::addColumn<bool>("confirm");
        using K = QList<int>;
        QTest::newRow("click on the action") << K{} << "confirm" << true;
        QTest::newRow("click on cancel") << K{} << "cancel" << false;
        QTest::newRow("escape") << K{Qt::Key_Escape} << "" << false;
        QTest::newRow("return") << K{Qt::Key_Return} << "" << false;
        QTest::newRow("keypad enter") << K{Qt::Key_Enter} << "" << false;
        QTest::newRow("space") << K{Qt::Key_Space} << "" << false;
        QTest::newRow("tab to the action, return") << K{Qt::Key_Tab, Qt::Key_Return} << "" << true;
        QTest::newRow("tab to the action, space") << K{Qt::Key_Tab, Qt::Key_Space} << "" << true;
        // A Tab to the action followed by Escape still cancels.
        QTest::newRow("tab to the action, escape") << K{Qt::Key_Tab, Qt::Key_Escape} << "" << false;
        // Tab to the action then Backtab away: Return after that must cancel, since the focus has
        // left the action.
        QTest::newRow("there and back, return")
            << K{Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Return} << "" << false;
    }
    void confirmationDialogAnswers() {
        QFETCH(QList<int>, keys);
        QFETCH(QString, click);
        QFETCH(bool, confirm);
        QWidget window;
        window.show();
        QPointer<ConfirmationDialog> d = new ConfirmationDialog(
            &window, QStringLiteral("Remove printer?"), QStringLiteral("It goes."), QStringLiteral("Remove"));
        QSignalSpy confirmed(d.data(), &ConfirmationDialog::confirmed);
        QSignalSpy cancelled(d.data(), &ConfirmationDialog::cancelled);
        d->open();
        // Still visible right after open(), which shows that open() returned without running a
        // modal loop.
        QVERIFY(d->isVisible()); // open() returned: nothing blocks
        QVERIFY(QTest::qWaitForWindowActive(d.data()));
        if (click == "confirm")
            QTest::mouseClick(d->confirmButton(), Qt::LeftButton);
        else if (click == "cancel")
            QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        for (int key : keys) {
            // Checked before each key, because an earlier key may already have ended and deleted
            // the dialog.
            QVERIFY(d && d->focusWidget());
            QTest::keyClick(d->focusWidget(), Qt::Key(key));
        }
        // Each case emits exactly one of the two signals, once.
        QCOMPARE(confirmed.count(), confirm ? 1 : 0);
        QCOMPARE(cancelled.count(), confirm ? 0 : 1);
        // The dialog deletes itself after answering, whatever the answer.
        TRY_VERIFY(d.isNull());
    }

    // A long name in the question wraps inside the dialog, which keeps a modest width and takes the
    // height the lines need.
    void confirmationDialogWrapsLongTexts() {
        QWidget window;
        window.show();
        // 500 letters with no space, so the lines must break inside the word.
        const QString name = QString(500, QLatin1Char('n'));
        QPointer<ConfirmationDialog> d = new ConfirmationDialog(
            &window, QStringLiteral("Revoke ") + name + QStringLiteral("?"),
            name + QStringLiteral(" will be removed from your list."), QStringLiteral("Revoke"));
        d->open();
        auto* message = d->findChild<WrapLabel*>(QStringLiteral("confirmMessage"));
        TRY_VERIFY(message->isVisible());
        QVERIFY(d->width() < 600);
        // The dialog's height must settle at its content height, wrapped lines included.
        TRY_COMPARE(d->height(), d->contentHeight());
        for (auto* l : d->findChildren<WrapLabel*>())
            QVERIFY(l->height() >= l->heightForWidth(l->width()));
        // The confirm button must lie wholly inside the dialog.
        QVERIFY(d->confirmButton()->geometry().bottom() < d->height());
        delete d;
    }

    void stepperClampsAndDisablesAtTheEnds() {
        CaptionStepper s;
        s.setRange(1, 3);
        QSignalSpy changed(&s, &CaptionStepper::valueChanged);
        // Above the range, so the value is clamped to 3 and increment becomes disabled.
        s.setValue(10);
        QCOMPARE(s.value(), 3);
        QVERIFY(!s.incrementButton()->isEnabled());
        s.decrementButton()->click();
        s.decrementButton()->click();
        QCOMPARE(s.value(), 1);
        QVERIFY(!s.decrementButton()->isEnabled());
        // Three signals: the clamp to 3, then the steps 3→2 and 2→1.
        QCOMPARE(changed.count(), 3);
    }

    // Reached by Tab, the switch shows a ring that stands out in both positions; a click focuses it
    // without one; Space flips it and shows where the keyboard is.
    void switchShowsFocusFromTheKeyboardOnly_data() {
        QTest::addColumn<bool>("on");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }
    void switchShowsFocusFromTheKeyboardOnly() {
        QFETCH(bool, on);
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* before = new QLineEdit;
        auto* s = new Switch;
        layout->addWidget(before);
        layout->addWidget(s);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        // Sets the position and grabs the switch. With the focus still on `before`, these grabs
        // show no ring.
        const auto look = [&](bool position) {
            s->setChecked(position);
            return s->grab().toImage();
        };
        const QImage plain = look(on), plainFlipped = look(!on);
        // Back to the row's position before Tab is pressed.
        s->setChecked(on);

        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(s->hasFocus());
        // At least 40 pixels must differ from the unfocused look for a ring to count as visible.
        QVERIFY2(contrastingPixels(plain, s->grab().toImage()) >= 40, "no visible focus ring");

        before->setFocus();
        QTest::mouseClick(s, Qt::LeftButton);
        QVERIFY(s->hasFocus());
        QCOMPARE(s->isChecked(), !on);
        // After a click, the image must match the unfocused flipped look exactly, so no ring is
        // drawn.
        QCOMPARE(s->grab().toImage(), plainFlipped);

        QTest::keyClick(s, Qt::Key_Space);
        QCOMPARE(s->isChecked(), on);
        // Space counts as keyboard use, so the ring returns in the new position.
        QVERIFY(contrastingPixels(plain, s->grab().toImage()) >= 40);
    }

    // "More details" shows a focus frame once Tab reaches it, and none after a click, even one made
    // after the keyboard had walked the window.
    void disclosureShowsFocusFromTheKeyboardOnly() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QLineEdit;
        auto* group = new DisclosureGroup(QStringLiteral("More details"));
        group->content()->addWidget(new QLabel(QStringLiteral("Computer name")));
        layout->addWidget(before);
        layout->addWidget(group);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QAbstractButton* toggle = group->toggleButton();
        before->setFocus();
        // Both reference images are grabbed while `before` holds the focus.
        const QImage closed = toggle->grab().toImage();
        group->setExpanded(true);
        const QImage open = toggle->grab().toImage();
        group->setExpanded(false);

        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(toggle->hasFocus());
        QVERIFY2(contrastingPixels(closed, toggle->grab().toImage()) >= 20, "no visible focus frame");

        QTest::mouseClick(toggle, Qt::LeftButton);
        // The pointer is moved to the corner so a hover look cannot spoil the exact comparison.
        QTest::mouseMove(&window, QPoint(window.width() - 1, window.height() - 1)); // no hover look
        QVERIFY(group->isExpanded());
        QCOMPARE(toggle->grab().toImage(), open);
    }

    // The style's own controls likewise: a push button clicked after the keyboard walked the window looks
    // as it does without the focus.
    void clickedButtonShowsNoFocusFrame() {
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* first = new QPushButton(QStringLiteral("Quality…"));
        auto* second = new QPushButton(QStringLiteral("Offset…"));
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus();
        // Grabbed while `first` has the focus, so `second` shows neither frame nor hover.
        const QImage plain = second->grab().toImage();
        QTest::keyClick(first, Qt::Key_Tab);
        QVERIFY(second->hasFocus());
        QVERIFY2(contrastingPixels(plain, second->grab().toImage()) >= 20, "no visible focus frame");

        // Clicks come after the Tab, so the keyboard has already walked the window.
        QTest::mouseClick(first, Qt::LeftButton);
        QTest::mouseClick(second, Qt::LeftButton);
        QTest::mouseMove(&window, QPoint(window.width() - 1, window.height() - 1)); // no hover look
        QVERIFY(second->hasFocus());
        // Zero differing pixels: the clicked button looks exactly as it does without focus.
        QCOMPARE(contrastingPixels(plain, second->grab().toImage()), 0);
    }

    void disclosureAndPickerReportUserChanges() {
        DisclosureGroup g(QStringLiteral("More details"));
        QSignalSpy expanded(&g, &DisclosureGroup::expandedChanged);
        g.show();
        // The content widget is found by its object name "disclosureBody". It starts hidden.
        QWidget* body = g.findChild<QWidget*>(QStringLiteral("disclosureBody"));
        QVERIFY(!body->isVisible());
        g.toggleButton()->click();
        QVERIFY(g.isExpanded() && body->isVisible());
        // Setting the state it already has emits nothing, so the count stays at the toggle's one.
        g.setExpanded(true); // no change, no signal
        QCOMPARE(expanded.count(), 1);

        SegmentedPicker p;
        p.addSegment(QStringLiteral("USB"), QStringLiteral("cable.connector"));
        p.addSegment(QStringLiteral("Network"));
        QSignalSpy picked(&p, &SegmentedPicker::currentIndexChanged);
        // A picker starts on its first segment.
        QCOMPARE(p.currentIndex(), 0);
        p.segment(1)->click();
        QCOMPARE(p.currentIndex(), 1);
        QCOMPARE(picked.count(), 1);
        // The signal carries the new index as its first argument.
        QCOMPARE(picked.first().first().toInt(), 1);
    }

    // Joined segments of equal width, the chosen one filled with the colour the window's lists select
    // with; one stop for Tab, where the arrow keys, Home and End move the choice; a click chooses
    // without taking the focus.
    void pickerIsASegmentedControl() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QLineEdit;
        auto* picker = new SegmentedPicker;
        picker->addSegment(QStringLiteral("USB"), QStringLiteral("cable.connector"));
        picker->addSegment(QStringLiteral("Network"), QStringLiteral("network"));
        picker->addSegment(QStringLiteral("Bluetooth"), QStringLiteral("dot.radiowaves.left.and.right"));
        auto* list = new QListWidget;
        list->addItems({QStringLiteral("Status"), QStringLiteral("Printers")});
        list->setCurrentRow(1);
        layout->addWidget(before);
        layout->addWidget(picker, 0, Qt::AlignLeft);
        layout->addWidget(list);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        for (int i = 1; i < 3; ++i) {
            // All segments have the first one's width, and each starts on the pixel after the
            // previous one's right edge.
            QCOMPARE(picker->segment(i)->width(), picker->segment(0)->width());
            QCOMPARE(picker->segment(i)->x(), picker->segment(i - 1)->geometry().right() + 1);
        }
        const auto colourAt = [](QWidget* w, QPoint p) {
            const QImage picture = w->grab().toImage();
            // grab() returns device pixels, so the logical point is scaled by the picture's
            // devicePixelRatio.
            return picture.pixelColor((QPointF(p) * picture.devicePixelRatio()).toPoint());
        };
        const QRect row = list->visualItemRect(list->item(1));
        // The list's selection colour, sampled 2 px inside the selected row.
        const QColor selection = colourAt(list->viewport(), QPoint(row.left() + 2, row.center().y()));
        const auto fill = [&](int i) {
            const QRect g = picker->segment(i)->geometry();
            // A segment's fill, sampled 4 px inside its left edge on its middle row.
            return colourAt(picker, QPoint(g.left() + 4, g.center().y()));
        };
        QCOMPARE(fill(0), selection);
        QVERIFY(fill(1) != selection && fill(2) != selection);

        QSignalSpy picked(picker, &SegmentedPicker::currentIndexChanged);
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(picker->hasFocus());
        // From index 0 the keys give 1, 2, then no signal at the right end, then 1, 0 and 2. That
        // yields the five choices below.
        for (Qt::Key key :
             {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Home, Qt::Key_End})
            QTest::keyClick(picker, key);
        QList<int> choices;
        for (const QList<QVariant>& signal : picked)
            choices << signal.first().toInt();
        QCOMPARE(choices, (QList<int>{1, 2, 1, 0, 2}));
        QCOMPARE(picker->currentIndex(), 2);
        QCOMPARE(fill(2), selection);
        QVERIFY(fill(0) != selection);

        before->setFocus();
        // The click moves the choice, but the focus stays on `before`.
        QTest::mouseClick(picker->segment(1), Qt::LeftButton);
        QCOMPARE(picker->currentIndex(), 1);
        QVERIFY(before->hasFocus());
    }

    void seamsCanBeReplacedAndReset() {
        QString copied;
        // The lambda captures a local by reference, so reset() must run before the slot returns.
        Seams::setPasteboardText = [&](const QString& t) { copied = t; };
        Seams::setPasteboardText(QStringLiteral("zpl"));
        QCOMPARE(copied, QStringLiteral("zpl"));
        Seams::reset();
        Seams::setPasteboardText(QStringLiteral("real"));
        // After reset() the call no longer reaches the lambda, so `copied` keeps "zpl".
        QCOMPARE(copied, QStringLiteral("zpl"));
    }
};

QTEST_MAIN(TestToolkit)
#include "tst_toolkit.moc"
