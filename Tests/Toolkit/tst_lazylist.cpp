#include "LazyList.h"
#include "TextLabels.h"
#include "Wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace Tk;

namespace {

// A row of one wrapping label; its item's text is "item N", made long for every tenth item.
class TextRow : public QWidget {
public:
    TextRow() {
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(0, 2, 0, 2);
        label = new WrapLabel;
        v->addWidget(label);
    }
    WrapLabel* label;
};

// A row whose label sits two layouts deep, as in the screens' rows; `tall` rows are far taller than the
// list's first guess of a row's height.
class NestedRow : public QWidget {
public:
    explicit NestedRow(int minimumHeight = 0) {
        auto* v = new QVBoxLayout(this);
        auto* box = new QWidget;
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        label = new WrapLabel;
        label->setMinimumHeight(minimumHeight);
        h->addWidget(label);
        v->addWidget(box);
    }
    WrapLabel* label;
};

struct Fixture {
    QStringList items;
    int made = 0;
    int binds = 0;
    LazyList list;

    explicit Fixture(int count)
        : list(
              [this] {
                  ++made;
                  return new TextRow;
              },
              [this](QWidget* row, int i) {
                  ++binds;
                  static_cast<TextRow*>(row)->label->setText(items[i]);
              }) {
        for (int i = 0; i < count; ++i)
            items << (i % 10 == 9 ? QStringLiteral("item %1 ").arg(i).repeated(40)
                                  : QStringLiteral("item %1").arg(i));
        list.resize(300, 400);
        list.show();
        list.setCount(count);
    }
    QString textOf(QWidget* row) const { return static_cast<TextRow*>(row)->label->text(); }
};

// A row with two controls, the check box made after the button but standing left of it: Tab reaches them
// in the order they are seen.
class ControlRow : public QWidget {
public:
    ControlRow() {
        auto* h = new QHBoxLayout(this);
        label = new WrapLabel;
        button = new QPushButton(QStringLiteral("Open"));
        h->addWidget(label, 1);
        h->addWidget(button);
        check = new QCheckBox;
        h->insertWidget(0, check);
    }
    WrapLabel* label;
    QPushButton* button;
    QCheckBox* check;
};

// A window with a field before a list of rows with controls, and a button after it. The list makes its
// rows once shown, so they stand in the window's focus chain after the button, as on the screens. With
// `screenHeight`, the three stand in a scroll area of that height, as a screen in a small window.
struct KeyboardFixture {
    QWidget window;
    QLineEdit* before;
    LazyList* list;
    QPushButton* after;
    QScrollArea* screen = nullptr;

    explicit KeyboardFixture(int count, int screenHeight = 0) {
        QWidget* content = &window;
        if (screenHeight > 0) {
            screen = new QScrollArea(&window);
            screen->setWidgetResizable(true);
            content = new QWidget;
            content->setMinimumHeight(3 * screenHeight);
        }
        before = new QLineEdit(content);
        list =
            new LazyList([] { return new ControlRow; },
                         [](QWidget* row, int i) {
                             static_cast<ControlRow*>(row)->label->setText(QStringLiteral("row %1").arg(i));
                             row->setObjectName(QString::number(i));
                         },
                         content);
        after = new QPushButton(QStringLiteral("After"), content);
        auto* v = new QVBoxLayout(content);
        v->addWidget(before);
        v->addWidget(list, 1);
        v->addWidget(after);
        if (screen) {
            screen->setWidget(content);
            (new QVBoxLayout(&window))->addWidget(screen);
        }
        list->setCount(count);
        window.resize(300, screen ? screenHeight : 300);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    bool ready() { return QTest::qWaitForWindowActive(&window) && !list->builtRows().isEmpty(); }

    static QWidget* focused() { return QApplication::focusWidget(); }
    // The item whose row holds the focus; -1 outside the list.
    int focusedItem() const {
        QWidget* f = focused();
        return f && list->isAncestorOf(f) && f->parentWidget() ? f->parentWidget()->objectName().toInt() : -1;
    }
    ControlRow* rowOf(int item) const { return static_cast<ControlRow*>(list->row(item)); }
    // The control wholly within the list's view, and within the screen's when it scrolls.
    bool inView(QWidget* control) const {
        const auto within = [control](QWidget* view) {
            return view->rect().contains(QRect(control->mapTo(view, QPoint()), control->size()));
        };
        return (!list->isAncestorOf(control) || within(list->viewport())) &&
               (!screen || within(screen->viewport()));
    }
    void tab(bool forward) {
        QTest::keyClick(focused(), Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
    }
};

} // namespace

class TestLazyList : public QObject {
    Q_OBJECT
private slots:
    void onlyTheRowsInViewExist() {
        Fixture f(100000);
        QVERIFY(QTest::qWaitForWindowExposed(&f.list));
        const QList<QWidget*> rows = f.list.builtRows();
        QVERIFY(!rows.isEmpty());
        QVERIFY2(rows.size() < 40, qPrintable(QString::number(rows.size())));
        QVERIFY(f.made < 60);
        // Rows sit one under the other from the top, each as tall as its text needs at the list's width.
        QCOMPARE(f.textOf(rows.first()), QStringLiteral("item 0"));
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(f.list.indexOf(rows[i]), i);
            QCOMPARE(f.textOf(rows[i]), f.items[i]);
            QCOMPARE(rows[i]->height(), rows[i]->heightForWidth(rows[i]->width()));
            if (i > 0)
                QCOMPARE(rows[i]->y(), rows[i - 1]->geometry().bottom() + 1);
        }
        QVERIFY(rows.last()->geometry().bottom() >= f.list.viewport()->height() - 1);
    }

    void scrollingReusesRows() {
        Fixture f(100000);
        QVERIFY(QTest::qWaitForWindowExposed(&f.list));
        const int made = f.made;
        f.list.verticalScrollBar()->setValue(f.list.verticalScrollBar()->maximum());
        TRY_VERIFY(f.list.row(99999) != nullptr);
        QCOMPARE(f.textOf(f.list.row(99999)), f.items[99999]);
        QVERIFY(f.list.row(0) == nullptr);
        QVERIFY(f.made < made + 10);
        f.list.scrollToIndex(500);
        QVERIFY(f.list.row(500) != nullptr);
        QCOMPARE(f.textOf(f.list.row(500)), f.items[500]);
        QVERIFY(f.list.row(500)->isVisible());
    }

    void aChangedItemIsMeasuredAgain() {
        Fixture f(3);
        QVERIFY(QTest::qWaitForWindowExposed(&f.list));
        QWidget* second = f.list.row(1);
        QVERIFY(second);
        const int before = second->height();
        f.items[1] = QStringLiteral("now much longer ").repeated(30);
        f.list.rebind(1);
        TRY_VERIFY(second->height() > 2 * before);
        QCOMPARE(f.list.row(2)->y(), second->geometry().bottom() + 1);
        // The list asks for the height of all its rows, so a short list hugs its content.
        QCOMPARE(f.list.sizeHint().height(),
                 f.list.row(2)->geometry().bottom() + 1 + 2 * f.list.frameWidth());
    }

    // A list is measured when shown; as tall rows are measured the end of the view is found, so only the
    // rows that show are ever made, however wrong the first guess of a row's height.
    void aHiddenListBuildsNothingAndTallRowsAreMadeOnlyAsNeeded() {
        int made = 0;
        LazyList list(
            [&] {
                ++made;
                return new NestedRow(150);
            },
            [](QWidget* row, int i) { static_cast<NestedRow*>(row)->label->setText(QString::number(i)); });
        list.resize(300, 400);
        list.setCount(1000);
        QVERIFY(list.builtRows().isEmpty());
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(!list.builtRows().isEmpty());
        QVERIFY2(made <= 4, qPrintable(QString::number(made))); // 400 px of rows at least 150 px tall
    }

    // A spare row bound to an item of another length is measured with its new text at once: scrolling to
    // the item shows it, and its height holds once the event loop has run.
    void aReusedRowIsMeasuredWithItsNewContent() {
        QStringList items;
        for (int i = 0; i < 200; ++i)
            items << (i == 150 ? QStringLiteral("long ").repeated(400) : QStringLiteral("short"));
        LazyList list([] { return new NestedRow; },
                      [&](QWidget* row, int i) { static_cast<NestedRow*>(row)->label->setText(items[i]); });
        list.resize(300, 300);
        list.show();
        list.setCount(int(items.size()));
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.scrollToIndex(150);
        QWidget* row = list.row(150);
        QVERIFY(row);
        const int height = row->height();
        QCOMPARE(height, row->heightForWidth(row->width()));
        QVERIFY(height > 100);
        QTest::qWait(20);
        QCOMPARE(list.row(150), row);
        QCOMPARE(row->height(), height);
    }

    void newItemsReplaceTheRows() {
        Fixture f(50);
        QVERIFY(QTest::qWaitForWindowExposed(&f.list));
        f.list.verticalScrollBar()->setValue(f.list.verticalScrollBar()->maximum());
        f.items = {QStringLiteral("only")};
        f.list.setCount(1);
        QCOMPARE(f.list.builtRows().size(), 1);
        QCOMPARE(f.textOf(f.list.row(0)), QStringLiteral("only"));
        QCOMPARE(f.list.verticalScrollBar()->value(), 0);
        f.list.setCount(0);
        QVERIFY(f.list.builtRows().isEmpty());
    }

    // Tab walks every row's controls in the order they are seen, scrolling to each, and never stops
    // outside the list until its last control; Shift+Tab walks back the same way.
    void tabWalksEveryRowInOrder() {
        KeyboardFixture f(200);
        QVERIFY(f.ready());
        f.before->setFocus(Qt::OtherFocusReason);
        for (int item = 0; item <= 150; ++item) {
            for (bool button : {false, true}) {
                f.tab(true);
                QCOMPARE(f.focusedItem(), item);
                QWidget* control =
                    button ? static_cast<QWidget*>(f.rowOf(item)->button) : f.rowOf(item)->check;
                QCOMPARE(f.focused(), control);
                QVERIFY2(f.inView(control), qPrintable(QStringLiteral("row %1 out of view").arg(item)));
            }
        }
        for (int item = 150; item >= 0; --item) {
            for (bool button : {true, false}) {
                QWidget* control =
                    button ? static_cast<QWidget*>(f.rowOf(item)->button) : f.rowOf(item)->check;
                QCOMPARE(f.focused(), control);
                QVERIFY(f.inView(control));
                f.tab(false);
            }
        }
        QCOMPARE(f.focused(), f.before);
    }

    // Past its last control the walk leaves the list for the control after it, and comes back from
    // there to the last control.
    void tabLeavesAtTheEndsAndComesBack() {
        KeyboardFixture f(200);
        QVERIFY(f.ready());
        f.after->setFocus(Qt::OtherFocusReason);
        f.tab(false);
        QCOMPARE(f.focusedItem(), 199);
        QCOMPARE(f.focused(), f.rowOf(199)->button);
        QVERIFY(f.inView(f.rowOf(199)->button));
        f.tab(true);
        QCOMPARE(f.focused(), f.after);
        f.tab(false);
        f.tab(false);
        QCOMPARE(f.focused(), f.rowOf(199)->check);
    }

    // A focused row scrolled out of view, or whose item changed, keeps the focus, and Tab goes on from it.
    void theFocusStaysWhenItsRowLeavesTheView() {
        KeyboardFixture f(200);
        QVERIFY(f.ready());
        f.before->setFocus(Qt::OtherFocusReason);
        f.tab(true);
        f.tab(true);
        QPushButton* button = f.rowOf(0)->button;
        QCOMPARE(f.focused(), button);
        f.list->verticalScrollBar()->setValue(f.list->verticalScrollBar()->maximum());
        TRY_VERIFY(f.list->row(199));
        QCoreApplication::sendPostedEvents(); // the relayouts the scroll posted
        QCOMPARE(f.focused(), button);
        QVERIFY(!f.inView(button));
        f.tab(true);
        QCOMPARE(f.focusedItem(), 1);
        QVERIFY(f.inView(f.focused()));

        f.list->setCount(150);
        QCOMPARE(f.focusedItem(), 1);
        f.list->setCount(1);
        QVERIFY(f.list->isAncestorOf(f.focused()) || f.focused() == f.list);
    }

    // In a screen that scrolls as a whole, the walk scrolls it too, to each control it reaches.
    void theWalkScrollsTheScreenAroundTheList() {
        KeyboardFixture f(3, 120);
        QVERIFY(f.ready());
        f.before->setFocus(Qt::OtherFocusReason);
        for (int stop = 0; stop < 7; ++stop) {
            f.tab(true);
            QVERIFY2(f.inView(f.focused()), qPrintable(QString::number(stop)));
        }
        QCOMPARE(f.focused(), f.after);
        for (int stop = 0; stop < 7; ++stop) {
            f.tab(false);
            QVERIFY2(f.inView(f.focused()), qPrintable(QString::number(stop)));
        }
        QCOMPARE(f.focused(), f.before);
    }
};

QTEST_MAIN(TestLazyList)
#include "tst_lazylist.moc"
