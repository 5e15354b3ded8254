/*
 * Manages the approved-sites screen: an add bar, and a main area that shows a loading row, an
 * error box, an empty box or a lazily built list. All state lives in plain members (origins,
 * loading, loadError, newOrigin, adding, addError, revoking), and render() projects the whole of
 * it onto the widgets. Each agent call (load, addOrigin, revoke) sets its flag, renders, awaits
 * the agent, stores the reply or error, clears the flag and renders again. Revoking goes through a
 * confirmation dialog first. The list rows are bound from m_shownOrigins, a snapshot that render()
 * updates together with the row count.
 */
#include "DomainsView.h"

#include "AgentClient.h"
#include "AgentText.h"
#include "LazyList.h"
#include "OriginRow.h"
#include "StateStack.h"
#include "Symbols.h"
#include "TextLabels.h"
#include "TypedText.h"
#include "Widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

// The refresh button and screenFrame() are both given load(). buildMainArea() must run before
// render(), which uses the pages it creates.
DomainsView::DomainsView(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("domainsView"));
    m_header = new Tk::ScreenHeader(QStringLiteral("Approved sites"),
                                    QStringLiteral("Reload the approved sites"), this);
    connect(m_header->refreshButton(), &QPushButton::clicked, this, [this] { load(); });
    const Tk::ScreenFrame frame = Tk::screenFrame(this, 16, m_header, [this] { load(); });

    auto* intro =
        Tk::label(QStringLiteral("Websites that are allowed to print to your label printers. A site can be "
                                 "added when it asks for permission the first time, or manually below."),
                  Tk::TextStyle::Body, Tk::Weight::Regular, Tk::Color::Secondary, this);
    intro->setObjectName(QStringLiteral("introText"));
    intro->setWordWrap(true);
    frame.body->addWidget(intro);

    frame.body->addWidget(buildAddBar());
    buildMainArea(frame.states);
    render();
    load();
}

QWidget* DomainsView::buildAddBar() {
    auto* bar = new QWidget(this);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_field = new QLineEdit(bar);
    m_field->setObjectName(QStringLiteral("originField"));
    m_field->setAccessibleName(QStringLiteral("Site to approve"));
    m_field->setPlaceholderText(QStringLiteral("https://shop.velmora.example"));
    // The filter below records whether the field has focus.
    m_field->installEventFilter(this);
    // Mirrors each edit into newOrigin. render() then calls setText only when the two differ, so
    // this does not loop back into itself.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        newOrigin = text;
        render();
    });
    // Return in the field is not gated by the button's enabled state; addOrigin() itself ignores
    // text that trims to empty.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { addOrigin(); });
    row->addWidget(m_field, 1);

    m_addButton = new Tk::BusyButton(QStringLiteral("Add"), bar);
    m_addButton->setObjectName(QStringLiteral("addButton"));
    m_addButton->setIcon(Tk::symbol(QStringLiteral("plus")));
    connect(m_addButton, &QPushButton::clicked, this, [this] { addOrigin(); });
    // Ctrl+Return adds wherever the focus is in the window. It is the screen's own shortcut, not the
    // button's: a button loses its shortcut to its text's mnemonic whenever its text is set again, as
    // the spinner of every add does.
    auto* addShortcut = new QShortcut(this);
    addShortcut->setKeys({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    addShortcut->setContext(Qt::WindowShortcut);
    // Checking the button's enabled state makes the shortcut do nothing while an add is running or
    // the field is blank, just like the button.
    connect(addShortcut, &QShortcut::activated, this, [this] {
        if (m_addButton->isEnabled())
            addOrigin();
    });
    row->addWidget(m_addButton);
    column->addLayout(row);

    // Red footnote text, kept hidden by render() unless addError holds a value.
    m_addError = Tk::wrapLabel(QString(), Tk::TextStyle::Footnote, Tk::Weight::Regular, Tk::Color::Red, bar);
    m_addError->setObjectName(QStringLiteral("addError"));
    column->addWidget(m_addError);
    return bar;
}

// Adds four pages to the state stack, each kept in a member so render() can pick one. Only the
// list page fills the available height.
void DomainsView::buildMainArea(Tk::StateStack* states) {
    m_states = states;
    m_loadingRow = states->addPage(new Tk::ProgressRow(QStringLiteral("Loading…")));
    m_loadingRow->setObjectName(QStringLiteral("loadingRow"));
    m_loadingRow->setContentsMargins(0, 8, 0, 0);

    m_errorBox = states->addPage(new Tk::FailureBox(QStringLiteral("Couldn't load approved sites")));
    m_errorBox->setObjectName(QStringLiteral("errorBox"));

    m_emptyBox = states->addPage(Tk::emptyBox(
        QStringLiteral("No approved sites yet."),
        QStringLiteral(
            "When a website tries to print to your label printer, you'll see a prompt asking for "
            "permission. The sites you approve will show up here. You can also add one manually using "
            "the box above.")));
    m_emptyBox->setObjectName(QStringLiteral("emptyBox"));

    // The list sits in the same rounded box as the screen's other boxes, and scrolls inside it. Only the
    // rows in view exist, so a list of any length costs what a screenful costs.
    m_list = new Tk::GroupBox(QString());
    m_list->setObjectName(QStringLiteral("originList"));
    m_list->setMinimumHeight(280);
    // The factory connects each new row's revokeRequested to askToRevoke. The binder reads
    // m_shownOrigins rather than origins, so it always matches the count last passed to setCount;
    // the last flag marks the first row.
    m_rows = new Tk::LazyList(
        [this] {
            auto* row = new OriginRow;
            connect(row, &OriginRow::revokeRequested, this, &DomainsView::askToRevoke);
            return row;
        },
        [this](QWidget* row, int index) {
            static_cast<OriginRow*>(row)->bind(m_shownOrigins.at(index),
                                               {m_shownRevoking, m_badgeColumn, index == 0});
        },
        m_list);
    m_rows->setObjectName(QStringLiteral("originRows"));
    m_rows->setAccessibleName(QStringLiteral("Approved sites"));
    m_rows->setFrameShape(QFrame::NoFrame);
    m_rows->viewport()->setAutoFillBackground(false); // the box's fill shows through
    m_list->content()->addWidget(m_rows);
    states->addPage(m_list, Tk::StateStack::Fill::height);
}

// Only focus changes on the field are recorded; every event is still passed on unfiltered.
bool DomainsView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        addFieldFocused = event->type() == QEvent::FocusIn;
    return QWidget::eventFilter(watched, event);
}

// Safe to call at any time: it derives every widget state from the members.
void DomainsView::render() {
    m_header->refreshButton()->setEnabled(!loading);

    if (m_field->text() != newOrigin)
        m_field->setText(newOrigin);
    m_addButton->setBusy(adding);
    // For example, a field holding only spaces and tabs trims to empty, which leaves Add disabled.
    m_addButton->setEnabled(!adding && !trimmedUnicodeSpacesAndTabs(newOrigin).isEmpty());
    m_addError->setText(shownText(addError.value_or(QString())));
    m_addError->setVisible(addError.has_value());

    // Exactly one piece of the main area shows; the first that applies wins.
    m_errorBox->setMessage(loadError.value_or(QString()));
    // A refresh that runs while rows exist keeps the list in view rather than the spinner. A
    // failed load clears origins and shows the error box.
    if (loading && origins.isEmpty())
        m_states->setCurrent(m_loadingRow);
    else if (loadError)
        m_states->setCurrent(m_errorBox);
    else if (origins.isEmpty())
        m_states->setCurrent(m_emptyBox);
    else
        m_states->setCurrent(m_list);

    // When the list itself changed, the count and badge column are recomputed. If only the
    // revoking origin changed, the rows are rebound in place and the count stays.
    if (origins != m_shownOrigins) {
        m_shownOrigins = origins;
        m_shownRevoking = revoking;
        m_badgeColumn = badgeColumnWidth(origins);
        m_rows->setCount(int(origins.size()));
    } else if (revoking != m_shownRevoking) {
        m_shownRevoking = revoking;
        m_rows->rebindAll();
    }
}

// Closes any open dialog first, so at most one confirmation is open. pendingRevoke holds the entry
// until the dialog finishes, by any path.
void DomainsView::askToRevoke(const OriginEntry& entry) {
    if (m_dialog)
        m_dialog->close();
    pendingRevoke = entry;
    // The dialog shows the origin as any agent text is shown; the revoke sends it as the agent sent it.
    const QString origin = entry.origin;
    const QString shown = shownText(origin);
    m_dialog = new Tk::ConfirmationDialog(
        this, QStringLiteral("Revoke ") + shown + QStringLiteral("?"),
        shown + QStringLiteral(" will be asked for permission again the next time it tries to print."),
        QStringLiteral("Revoke"), true, QStringLiteral("Cancel"));
    // The raw origin, not the shown text, is captured, so the revoke request sends exactly what
    // the agent listed.
    connect(m_dialog, &Tk::ConfirmationDialog::confirmed, this, [this, origin] { revoke(origin); });
    // However the dialog goes away, nothing waits for confirmation any more.
    connect(m_dialog, &QDialog::finished, this, [this] { pendingRevoke.reset(); });
    // open() shows the dialog and returns at once; the answer arrives through the signals
    // connected above.
    m_dialog->open();
}

// Whether it succeeds or fails, loading is cleared and the screen renders again. The view's
// lifetime is checked after the await on both paths.
QCoro::Task<> DomainsView::load() {
    QPointer<DomainsView> self(this);
    loading = true;
    render();
    try {
        OriginsResponse reply =
            co_await AgentClient::shared().get<OriginsResponse>(QStringLiteral("/__origins"));
        if (!self)
            co_return;
        origins = reply.origins;
        loadError.reset();
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        origins.clear();
        loadError = errorText(e);
    }
    loading = false;
    render();
}

// On success the agent's reply replaces the whole list, and the field and both errors are cleared.
// On failure the typed text stays in the field and only addError is set.
QCoro::Task<> DomainsView::addOrigin() {
    // No other check or change: the agent's reply decides whether the text is an origin.
    const QString origin = trimmedUnicodeSpacesAndTabs(newOrigin);
    if (origin.isEmpty())
        co_return;
    QPointer<DomainsView> self(this);
    adding = true;
    render();
    try {
        OriginsResponse reply = co_await AgentClient::shared().approveOrigin(origin);
        if (!self)
            co_return;
        origins = reply.origins;
        newOrigin.clear();
        addError.reset();
        loadError.reset();
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        addError = errorText(e);
    }
    adding = false;
    render();
}

// revoking marks the origin while the request runs, and the rows show it through rebindAll(). A
// failure is stored in loadError with a "Revoke failed: " prefix, and because render() ranks the
// error box above the list, the box replaces the list until a later call clears the error.
QCoro::Task<> DomainsView::revoke(QString origin) {
    QPointer<DomainsView> self(this);
    revoking = origin;
    render();
    try {
        OriginsResponse reply = co_await AgentClient::shared().revokeOrigin(origin);
        if (!self)
            co_return;
        origins = reply.origins;
        loadError.reset();
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        loadError = QStringLiteral("Revoke failed: ") + errorText(e);
    }
    revoking.reset();
    render();
}
