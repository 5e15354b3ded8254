#include "DemoRow.h"

#include "Symbols.h"
#include "Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

DemoRow::DemoRow(const DemoItem& demo, QWidget* parent)
    : QFrame(parent)
    , m_demo(demo) {
    setObjectName(QStringLiteral("demoRow:") + demo.id);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4 + 6, 12, 4 + 6);
    row->setSpacing(12);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = Tk::label(demo.title, Tk::TextStyle::Headline);
    title->setObjectName(QStringLiteral("demoTitle"));
    auto* description =
        Tk::label(demo.description, Tk::TextStyle::Callout, Tk::Weight::Regular, Tk::Color::Secondary);
    description->setObjectName(QStringLiteral("demoDescription"));
    auto* size = Tk::label(demo.labelSize, Tk::TextStyle::Caption, Tk::Weight::Regular, Tk::Color::Tertiary);
    size->setObjectName(QStringLiteral("demoLabelSize"));
    // The agent's texts wrap, even inside one long word, so that no text can widen the window.
    for (QLabel* l : {title, description, size}) {
        l->setWordWrap(true);
        l->setMinimumWidth(1);
    }
    texts->addWidget(title);
    texts->addWidget(description);
    texts->addWidget(size);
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
    for (QWidget* mark :
         {static_cast<QWidget*>(m_sending), static_cast<QWidget*>(m_sent), static_cast<QWidget*>(m_failed)}) {
        mark->hide();
        row->addWidget(mark, 0, Qt::AlignTop);
    }

    m_print = new QPushButton(Tk::symbol(QStringLiteral("printer.fill")), QStringLiteral("Print"), this);
    m_print->setObjectName(QStringLiteral("printButton"));
    row->addWidget(m_print, 0, Qt::AlignTop);
    connect(m_print, &QPushButton::clicked, this, [this] { emit printClicked(m_demo); });
}

void DemoRow::setState(const TestPrintsView::PrintRowState& state, bool printDisabled) {
    using Kind = TestPrintsView::PrintRowState::Kind;
    m_sending->setVisible(state.kind == Kind::sending);
    m_sent->setVisible(state.kind == Kind::sent);
    m_failed->setVisible(state.kind == Kind::failed);
    m_failed->setToolTip(state.kind == Kind::failed ? Tk::plainToolTip(state.failureText) : QString());
    m_print->setEnabled(!printDisabled);
}
