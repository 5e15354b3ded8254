#pragma once

// The skeleton every screen is built on: the padded column all screens share, with the header at its top,
// the screen's own parts under it, and last the state stack, where the screen shows how its load went —
// a progress row while the first load runs, the failure box, the empty box, or the content.
//
// How a new screen is written: a QWidget whose constructor builds all its widgets once on screenFrame(),
// calls render() and starts its load. Its state lives in plain fields, each named after what it holds.
// Its operations (coroutines that return when a QPointer to the screen is null after a co_await) and its
// controls' handlers change those fields, then call render(). render() is the one place that sets
// widgets from the state: it picks the state stack's page and updates each part, and may skip what has
// not changed (a long list remembers what its rows are bound to and binds again only the rows whose
// values changed).

#include <QList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace Tk {

// Pages of which exactly one shows at a time, in the height the screen leaves under its other parts. A
// page that fills (a list) takes that whole height; any other sits at the top at its own height.
class StateStack : public QWidget {
    Q_OBJECT
public:
    enum class Fill { natural, height };

    explicit StateStack(QWidget* parent = nullptr);

    // Adds a page; the stack owns it. Returns it, for the screen to keep.
    template <class Page> Page* addPage(Page* page, Fill fill = Fill::natural) {
        add(page, fill);
        return page;
    }
    // Shows `page` (one of the pages) and hides every other, through setShown(): a screen built before its
    // first frame is not polished and laid out twice.
    void setCurrent(QWidget* page);

private:
    void add(QWidget* page, Fill fill);

    QVBoxLayout* m_layout;
    QList<QWidget*> m_pages;
};

// The frame of a screen, laid out on `screen`: padded 24 with the screen's spacing, `header` at the top,
// then `body` for the screen's own parts (an introduction, controls), then the state stack. `reload`
// (when given) runs on the refresh shortcut, the desktop form of pull-to-refresh.
struct ScreenFrame {
    QVBoxLayout* body;
    StateStack* states;
};
ScreenFrame screenFrame(QWidget* screen, int spacing, QWidget* header, std::function<void()> reload = {});

} // namespace Tk
