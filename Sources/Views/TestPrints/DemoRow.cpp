/*
 * Builds one sample-label row of the Test prints list and rebinds it to each label in turn. The
 * constructor lays out three wrapping texts, three status marks that start hidden, and a Print
 * button. bind copies the label, fills the texts, shows the mark that matches the row's print
 * state and sets whether Print can be pressed. A Print click emits printClicked with the label
 * from the latest bind, so the row needs a bind before its button means anything.
 */
#include "DemoRow.h"

#include "AgentText.h"
#include "Symbols.h"
#include "TextLabels.h"
#include "Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DemoRow::DemoRow(QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("demoRow"));

    auto* row = new QHBoxLayout(this);
    // Top and bottom each get 10 pixels (4 + 6), the sides 12.
    row->setContentsMargins(12, 4 + 6, 12, 4 + 6);
    row->setSpacing(12);

    // The agent's texts wrap, even inside one long word, so that no text can widen the window.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_title = Tk::wrapLabel(QString(), Tk::TextStyle::Headline);
    m_title->setObjectName(QStringLiteral("demoTitle"));
    m_description =
        Tk::wrapLabel(QString(), Tk::TextStyle::Callout, Tk::Weight::Regular, Tk::Color::Secondary);
    m_description->setObjectName(QStringLiteral("demoDescription"));
    m_labelSize = Tk::wrapLabel(QString(), Tk::TextStyle::Caption, Tk::Weight::Regular, Tk::Color::Tertiary);
    m_labelSize->setObjectName(QStringLiteral("demoLabelSize"));
    texts->addWidget(m_title);
    texts->addWidget(m_description);
    texts->addWidget(m_labelSize);
    row->addLayout(texts, 1);

    m_sending = new Tk::Spinner(this);
    m_sending->setObjectName(QStringLiteral("statusSending"));
    m_sent = Tk::symbolLabel(QStringLiteral("checkmark.circle.fill"), Tk::color(Tk::Color::Green), 16, this);
    m_sent->setObjectName(QStringLiteral("statusSent"));
    m_sent->setToolTip(QStringLiteral("Sent to the printer"));
    m_sent->setAccessibleName(QStringLiteral("Sent"));
    m_failed =
        Tk::symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), Tk::color(Tk::Color::Red), 16, this);
    m_failed->setObjectName(QStringLiteral("statusFailed"));
    m_failed->setAccessibleName(QStringLiteral("Failed"));
    // The marks sit side by side, but a hidden widget takes no room in the layout, so the one bind
    // shows stands just left of Print.
    for (QWidget* mark :
         {static_cast<QWidget*>(m_sending), static_cast<QWidget*>(m_sent), static_cast<QWidget*>(m_failed)}) {
        mark->hide();
        row->addWidget(mark, 0, Qt::AlignTop);
    }

    m_print = new QPushButton(Tk::symbol(QStringLiteral("printer.fill")), QStringLiteral("Print"), this);
    m_print->setObjectName(QStringLiteral("printButton"));
    row->addWidget(m_print, 0, Qt::AlignTop);
    // m_demo is read when the click happens, so a row that has been rebound reports its current
    // label, not the one it held when it was built.
    connect(m_print, &QPushButton::clicked, this, [this] { emit printClicked(m_demo); });
}

void DemoRow::bind(const DemoItem& demo, const TestPrintsView::PrintRowState& state, bool printDisabled) {
    m_demo = demo;
    // Each bound row gets a name that holds its label id, replacing the plain "demoRow" set at
    // construction.
    setObjectName(QStringLiteral("demoRow:") + demo.id);
    m_title->setText(shownText(demo.title));
    m_description->setText(shownText(demo.description));
    m_labelSize->setText(shownText(demo.labelSize));

    using Kind = TestPrintsView::PrintRowState::Kind;
    // The kinds are distinct, so at most one mark shows; the idle state shows none.
    m_sending->setVisible(state.kind == Kind::sending);
    m_sent->setVisible(state.kind == Kind::sent);
    m_failed->setVisible(state.kind == Kind::failed);
    const bool failed = state.kind == Kind::failed;
    // Both the tooltip and the accessible description are cleared for any other state, so a reused
    // row drops the failure text of an earlier label.
    m_failed->setToolTip(failed ? Tk::plainToolTip(shownText(state.failureText)) : QString());
    m_failed->setAccessibleDescription(failed ? shownText(state.failureText) : QString());
    // printDisabled comes from the screen, which sets it while this label is sending or when there
    // are no printers.
    m_print->setEnabled(!printDisabled);
}
