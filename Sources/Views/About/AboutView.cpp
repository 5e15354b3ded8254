/*
 * Builds the About screen inside a vertical scroll area: a header, a paragraph box, a version grid
 * and a project box of link rows. The constructor builds every block, calls render() to fill the
 * version labels with placeholders, then starts load(). load() asks the agent for /__info, stores
 * the reply in the optional `info` and renders again. render() depends on versionBlock() having
 * already created the three value labels, so the blocks must be built before the first render.
 */
#include "AboutView.h"

#include "AgentClient.h"
#include "AgentText.h"
#include "Seams.h"
#include "SelectableLine.h"
#include "Symbols.h"
#include "Widgets.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString productName = QStringLiteral("Velmora Browser Agent");
const QString downloadsHost = QStringLiteral("downloads.velmora.example");
const QString protocolPage = QStringLiteral("velmora.example/protocol");
const QString licence = QStringLiteral("MIT License");

// Returns the version set on QCoreApplication, or an em dash when none is set, so the UI row is
// never blank.
QString uiVersion() {
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("—") : version;
}

} // namespace

// Static, so it needs no view: the https scheme, the downloads host and a trailing slash.
QString AboutView::downloadsUrl() {
    return QStringLiteral("https://") + downloadsHost + QLatin1Char('/');
}
QString AboutView::protocolUrl() {
    return QStringLiteral("https://") + protocolPage;
}

// Order matters here: versionBlock() creates the labels that render() writes, and render() runs
// before load() so the placeholders show while the request is pending. The task that load()
// returns is not kept.
AboutView::AboutView(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("aboutView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("aboutScroll"));
    scroll->setAccessibleName(QStringLiteral("About"));
    // A resizable widget follows the viewport's width, which lets the word-wrapped paragraph
    // rewrap as the window narrows.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A vertical scroll view: the content takes the column's width and never more.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("aboutContent"));
    scroll->setWidget(content);
    QVBoxLayout* layout = Tk::screenLayout(content, 20);

    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    auto* title = Tk::label(QStringLiteral("About"), Tk::TextStyle::LargeTitle, Tk::Weight::Bold);
    title->setObjectName(QStringLiteral("aboutTitle"));
    auto* name = Tk::label(productName, Tk::TextStyle::Title3, Tk::Weight::Regular, Tk::Color::Secondary);
    name->setObjectName(QStringLiteral("productName"));
    header->addWidget(title);
    header->addWidget(name);
    layout->addLayout(header);

    // The trailing stretch keeps the blocks at the top when the window is taller than its content.
    layout->addWidget(appBlock());
    layout->addWidget(versionBlock());
    layout->addWidget(projectBlock());
    layout->addSpacing(12);
    layout->addStretch();

    render();
    load();
}

// The box has no parent when created; the caller's layout takes ownership when it adds the box.
QWidget* AboutView::appBlock() {
    auto* box = new Tk::GroupBox;
    auto* paragraph =
        Tk::label(QStringLiteral("Local print agent that lets web apps print to USB, network, and "
                                 "Bluetooth label printers."),
                  Tk::TextStyle::Callout, Tk::Weight::Regular, Tk::Color::Secondary);
    paragraph->setObjectName(QStringLiteral("aboutParagraph"));
    paragraph->setWordWrap(true);
    box->content()->addWidget(paragraph);
    return box;
}

// A two-column grid of secondary captions and selectable values. The baseline alignment lines each
// caption's text up with its value's, and a stretch of 1 gives the value column all the remaining
// width.
QWidget* AboutView::versionBlock() {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(Tk::label(QStringLiteral("Version"), Tk::TextStyle::Headline));

    auto* box = new Tk::GroupBox(QString(), block);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(6);
    // A value is one line that never widens the column: elided at its end when it does not fit, whole in
    // its tooltip and when selected.
    const auto addRow = [&](int row, const QString& caption, const char* objectName, bool mono) {
        grid->addWidget(Tk::label(caption, Tk::TextStyle::Body, Tk::Weight::Regular, Tk::Color::Secondary),
                        row, 0, Qt::AlignLeft | Qt::AlignBaseline);
        QLabel* value = Tk::selectableLine(QString(), Tk::TextStyle::Body, mono);
        value->setObjectName(QLatin1String(objectName));
        grid->addWidget(value, row, 1, Qt::AlignBaseline);
        return value;
    };
    // Versions are set in a monospaced face; the host line is not.
    m_agentValue = addRow(0, QStringLiteral("Agent"), "agentVersionValue", true);
    m_uiValue = addRow(1, QStringLiteral("UI"), "uiVersionValue", true);
    m_hostValue = addRow(2, QStringLiteral("Host"), "hostValue", false);
    grid->setColumnStretch(1, 1);
    box->content()->addLayout(grid);
    column->addWidget(box);
    return block;
}

QWidget* AboutView::projectBlock() {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(Tk::label(QStringLiteral("Project"), Tk::TextStyle::Headline));

    auto* box = new Tk::GroupBox(QString(), block);
    box->content()->setSpacing(10);
    box->content()->addWidget(projectRow(QStringLiteral("Downloads"), downloadsHost, downloadsUrl()));
    box->content()->addWidget(new Tk::Divider(box));
    box->content()->addWidget(projectRow(QStringLiteral("Protocol reference"), protocolPage, protocolUrl()));
    box->content()->addWidget(new Tk::Divider(box));
    // The licence is a fact about the project, not a page: this row never has a link.
    box->content()->addWidget(projectRow(QStringLiteral("Licence"), licence, QString()));
    column->addWidget(box);
    return block;
}

// The title is also stored as the row's "title" property, so a row can be found by it. A link
// button is added only when the URL is non-empty and parses in strict mode. For example, the
// Licence row passes an empty string and gets no button, while "Downloads" gets one named "Open
// Downloads", with the full URL as its tooltip.
QWidget* AboutView::projectRow(const QString& title, const QString& subtitle, const QString& url) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("projectRow"));
    row->setProperty("title", title);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* titleLabel = Tk::label(title, Tk::TextStyle::Callout);
    titleLabel->setObjectName(QStringLiteral("projectTitle"));
    auto* subtitleLabel =
        Tk::label(subtitle, Tk::TextStyle::Caption, Tk::Weight::Regular, Tk::Color::Secondary);
    subtitleLabel->setObjectName(QStringLiteral("projectSubtitle"));
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    layout->addLayout(texts);
    layout->addStretch();

    const QUrl target(url, QUrl::StrictMode);
    if (!url.isEmpty() && target.isValid()) {
        auto* link = new QToolButton(row);
        link->setObjectName(QStringLiteral("linkButton"));
        link->setProperty("url", target);
        link->setIcon(Tk::symbol(QStringLiteral("arrow.up.right.square"), Tk::color(Tk::Color::Accent)));
        link->setAutoRaise(true);
        link->setToolTip(target.toString());
        link->setAccessibleName(QStringLiteral("Open ") + title);
        link->setCursor(Qt::PointingHandCursor);
        // The target is captured by value. With `this` as the context object, the connection ends
        // when the view is destroyed.
        connect(link, &QToolButton::clicked, this, [target] { Tk::Seams::openUrl(target); });
        layout->addWidget(link, 0, Qt::AlignTop);
    }
    return row;
}

// Before any reply, the agent row shows an em dash and the host shows a fixed placeholder ending
// in the separator. After a reply, it shows "osPretty · arch", with each part passed through
// shownText().
void AboutView::render() {
    // Agent texts are shown bounded and with their direction marks made visible.
    m_agentValue->setText(info ? shownText(info->agentVersion) : QStringLiteral("—"));
    m_uiValue->setText(uiVersion());
    // Before the agent answers the host is only the platform name and the separator, as shipped.
    m_hostValue->setText(info ? shownText(info->osPretty) + QStringLiteral(" · ") + shownText(info->arch)
                              : QStringLiteral("macOS · "));
}

// The QPointer notices whether the view was deleted during the await; if it was, the coroutine
// returns without touching members. Only std::exception is caught.
QCoro::Task<> AboutView::load() {
    QPointer<AboutView> self(this);
    try {
        InfoResponse reply = co_await AgentClient::shared().get<InfoResponse>(QStringLiteral("/__info"));
        if (!self)
            co_return;
        // `info` is set only on success, so a failed request leaves the placeholders that render()
        // wrote first.
        info = reply;
        render();
    } catch (const std::exception&) {
        // Unreachable agent or an unexpected reply: the placeholders stay and nothing is shown.
    }
}
