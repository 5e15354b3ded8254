/*
 * Builds the agent status screen: an auto-start switch, the agent's version and two fixed listener
 * addresses, a connection indicator, and a page stack that shows identity details, a failure box
 * or a connecting row. The constructor builds every widget once, then calls render and load. load
 * and toggleAutostart are coroutines that change the state fields (info, load error, auto-start
 * state, toggling flag) and then call render, which derives every widget from those fields. After
 * each await, both coroutines check a QPointer to the view and return without touching it if the
 * view was destroyed meanwhile.
 */
#include "StatusView.h"

#include "AgentClient.h"
#include "AgentText.h"
#include "SelectableLine.h"
#include "StateStack.h"
#include "Style.h"
#include "Symbols.h"
#include "Widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// render shows managedCaption unless the agent reports "unsupported", in which case it shows
// unsupportedCaption instead.
const QString managedCaption = QStringLiteral("Managed via LaunchAgent in ~/Library/LaunchAgents");
const QString unsupportedCaption = QStringLiteral("Not available in this environment");
// The agent's two listeners on the loopback host; nothing is asked of the agent for them.
const QString httpListener = QStringLiteral("http://127.0.0.1:9100");
const QString httpsListener = QStringLiteral("https://127.0.0.1:9101");

// A titled section: a headline title, an optional footnote subtitle, then an untitled group box.
QWidget* section(const QString& title, const QString& subtitle, QWidget* boxContent) {
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(Tk::label(title, Tk::TextStyle::Headline));
    // With an empty subtitle no footnote label is added; connectionSection relies on this.
    if (!subtitle.isEmpty())
        titles->addWidget(
            Tk::label(subtitle, Tk::TextStyle::Footnote, Tk::Weight::Regular, Tk::Color::Secondary));
    v->addLayout(titles);
    auto* box = new Tk::GroupBox;
    box->content()->addWidget(boxContent);
    v->addWidget(box);
    return w;
}

// The line height of title 3 text, the size of the connection icon: scaled from the body font's, which
// the window has loaded anyway, since measuring title 3 itself would load a font for this alone.
int title3LineHeight() {
    const QFont body = Tk::font(Tk::TextStyle::Body);
    const QFont title = Tk::font(Tk::TextStyle::Title3);
    // Pixel-sized fonts are compared by pixel size, others by point size. Example: a 13 px body
    // with a 16 px line height and a 20 px title 3 give a ratio of 20/13 ≈ 1.538, and qRound(16 ×
    // 1.538) = qRound(24.6) = 25.
    const qreal ratio = body.pixelSize() > 0 ? qreal(title.pixelSize()) / body.pixelSize()
                                             : title.pointSizeF() / body.pointSizeF();
    return qRound(QFontMetricsF(body).height() * ratio);
}

} // namespace

StatusView::StatusView(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("statusView"));
    // Zero margins let the scroll area fill the whole view.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("statusScroll"));
    scroll->setAccessibleName(QStringLiteral("Status"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A vertical scroll view: the content takes the column's width and never more.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("statusContent"));
    // Placed while still empty: placing a full widget measures every piece of it at once, a pass the
    // first show makes again anyway.
    scroll->setWidget(content);
    const Tk::ScreenFrame frame =
        Tk::screenFrame(content, 18, new Tk::ScreenHeader(QStringLiteral("Status")), [this] { load(); });
    frame.body->addWidget(autostartSection());
    frame.body->addWidget(agentSection());
    frame.body->addWidget(connectionSection());

    // The three pages are added to the same stack, and render makes exactly one of them current.
    m_states = frame.states;
    m_details = m_states->addPage(new Tk::DisclosureGroup(QStringLiteral("More details")));
    m_details->setObjectName(QStringLiteral("moreDetails"));
    m_details->setContentsMargins(0, 4, 0, 0);
    Tk::applyFont(m_details, Tk::TextStyle::Callout);
    m_identity = identityRows();
    m_details->content()->setContentsMargins(18, 8, 0, 0);
    m_details->content()->addWidget(m_identity);
    // m_moreDetails remembers the user's choice, and every render applies it again with
    // setExpanded, so a render never collapses the group the user opened.
    connect(m_details, &Tk::DisclosureGroup::expandedChanged, this,
            [this](bool open) { m_moreDetails = open; });

    m_errorGroup = m_states->addPage(errorBox());
    m_connecting = m_states->addPage(new Tk::ProgressRow(QStringLiteral("Connecting to agent\u2026"),
                                                         Tk::TextStyle::Callout, Tk::Color::Primary));
    m_connecting->setObjectName(QStringLiteral("connectingRow"));

    // Rendering before load shows the connecting state and the disabled switch right away. The
    // first reply to change anything is applied only after the info request settles.
    render();
    load();
}

QWidget* StatusView::autostartSection() {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(Tk::label(QStringLiteral("Start automatically on login"), Tk::TextStyle::Callout));
    m_autostartCaption =
        Tk::label(managedCaption, Tk::TextStyle::Footnote, Tk::Weight::Regular, Tk::Color::Secondary);
    m_autostartCaption->setObjectName(QStringLiteral("autostartCaption"));
    texts->addWidget(m_autostartCaption);
    h->addLayout(texts);
    h->addStretch(1);
    // The spinner and the switch share one spot; render shows only one of them at a time,
    // depending on the toggling flag.
    m_spinner = new Tk::Spinner(w);
    m_spinner->setObjectName(QStringLiteral("autostartSpinner"));
    h->addWidget(m_spinner);
    m_switch = new Tk::Switch(w);
    m_switch->setObjectName(QStringLiteral("autostartSwitch"));
    m_switch->setAccessibleName(QStringLiteral("Start automatically on login"));
    h->addWidget(m_switch);
    // The switch stores nothing itself: its position always comes back from the agent's reply.
    connect(m_switch, &Tk::Switch::clicked, this, [this](bool on) { toggleAutostart(on); });
    return section(QStringLiteral("Auto-start"),
                   QStringLiteral("When on, the agent runs every time you log in."), w);
}

QWidget* StatusView::agentSection() {
    auto* w = new QWidget;
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    // Only the version row is kept, because it is the only one that changes. It shows an em dash
    // until info arrives, while the listener rows keep their fixed text.
    m_version =
        row(grid, QStringLiteral("Version"), QStringLiteral("\u2014"), true, QStringLiteral("versionValue"));
    row(grid, QStringLiteral("HTTP listener"), httpListener, true, QStringLiteral("httpListenerValue"));
    row(grid, QStringLiteral("HTTPS listener"), httpsListener, true, QStringLiteral("httpsListenerValue"));
    return section(QStringLiteral("Agent"), QStringLiteral("Information about the local print agent."), w);
}

QWidget* StatusView::connectionSection() {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(Tk::label(QStringLiteral("Connection to agent"), Tk::TextStyle::Callout));
    m_connectionText = Tk::label(QString(), Tk::TextStyle::Footnote);
    m_connectionText->setObjectName(QStringLiteral("connectionText"));
    texts->addWidget(m_connectionText);
    h->addLayout(texts);
    h->addStretch(1);
    // The icon is a fixed square one title 3 line high, and render passes that same width as the
    // symbol size.
    const int iconSize = title3LineHeight();
    m_connectionIcon = new QLabel(w);
    m_connectionIcon->setFixedSize(iconSize, iconSize);
    m_connectionIcon->setObjectName(QStringLiteral("connectionIcon"));
    h->addWidget(m_connectionIcon);
    return section(QStringLiteral("Status"), QString(), w);
}

// The values stay empty until the first info reply fills them; only the machine ID is monospaced.
QWidget* StatusView::identityRows() {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("identityRows"));
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    m_hostname =
        row(grid, QStringLiteral("Computer name"), QString(), false, QStringLiteral("hostnameValue"));
    m_os = row(grid, QStringLiteral("Operating system"), QString(), false, QStringLiteral("osValue"));
    m_chip = row(grid, QStringLiteral("Chip"), QString(), false, QStringLiteral("chipValue"));
    m_machineId = row(grid, QStringLiteral("Machine ID"), QString(), true, QStringLiteral("machineIdValue"));
    return w;
}

// A value is one line that never widens the column: elided at its end when it does not fit, whole in
// its tooltip and when selected.
Tk::SelectableLine* StatusView::row(QGridLayout* grid, const QString& label, const QString& value, bool mono,
                                    const QString& objectName) {
    // Each call appends its label and value below the rows already in the grid.
    const int r = grid->rowCount();
    auto* name = Tk::label(label, Tk::TextStyle::Callout, Tk::Weight::Regular, Tk::Color::Secondary);
    auto* text = Tk::selectableLine(value, Tk::TextStyle::Callout, mono);
    text->setObjectName(objectName);
    // Baseline alignment keeps the label and the value on one text line even when the value uses
    // the monospaced font.
    grid->addWidget(name, r, 0, Qt::AlignLeft | Qt::AlignBaseline);
    grid->addWidget(text, r, 1, Qt::AlignBaseline);
    return text;
}

// The failure box, with a hint under the error where to look for the agent.
Tk::FailureBox* StatusView::errorBox() {
    // The message under the title is set on every render from the load error, or cleared when
    // there is none.
    auto* box = new Tk::FailureBox(QStringLiteral("Can't talk to the printer service"));
    box->setObjectName(QStringLiteral("errorBox"));
    box->content()->setSpacing(6);
    auto* hint =
        Tk::wrapLabel(QStringLiteral("Check that the Velmora Browser icon is showing in your menu bar "
                                     "(top-right of the screen)."),
                      Tk::TextStyle::Footnote, Tk::Weight::Regular, Tk::Color::Secondary);
    hint->setObjectName(QStringLiteral("errorHint"));
    box->content()->addWidget(hint);
    return box;
}

void StatusView::render() {
    // The auto-start state is empty until an auto-start reply arrives, which leaves the switch
    // unchecked and disabled. "enabled" checks it, "unsupported" disables it and swaps the
    // caption, and any other non-empty value leaves it unchecked but enabled.
    const bool enabledState = m_autostart == QLatin1String("enabled");
    const bool unsupported = m_autostart == QLatin1String("unsupported");
    m_autostartCaption->setText(unsupported ? unsupportedCaption : managedCaption);
    m_switch->setChecked(enabledState);
    m_switch->setEnabled(!unsupported && !m_autostart.isEmpty());
    Tk::setShown(m_switch, !m_autostartToggling);
    Tk::setShown(m_spinner, m_autostartToggling);

    // Agent texts are shown bounded and with their direction marks made visible.
    m_version->setText(m_info ? shownText(m_info->agentVersion) : QStringLiteral("\u2014"));

    // The connection indicator defaults to connecting. Info takes precedence over an error, which
    // cannot both be set after load anyway.
    QString symbolName = QStringLiteral("ellipsis.circle");
    QString text = QStringLiteral("Connecting\u2026");
    QColor tint = Tk::color(Tk::Color::Secondary);
    if (m_info) {
        symbolName = QStringLiteral("checkmark.circle.fill");
        text = QStringLiteral("Connected");
        tint = Tk::color(Tk::Color::Green);
    } else if (m_loadError) {
        symbolName = QStringLiteral("xmark.octagon.fill");
        text = QStringLiteral("Unreachable");
        tint = Tk::color(Tk::Color::Red);
    }
    m_connectionText->setText(text);
    Tk::applyColor(m_connectionText, tint);
    // The icon is redrawn only when the symbol name changes. Each symbol here always goes with the
    // same tint, so skipping an equal name never misses a colour change.
    if (m_connectionIcon->property("symbol").toString() != symbolName)
        Tk::setSymbol(m_connectionIcon, symbolName, tint, m_connectionIcon->width());

    // Identity rows are written only when info exists. After a failed reload they keep their old
    // text, but the details page is no longer current.
    if (m_info) {
        const InfoResponse& i = *m_info;
        const QString arch = shownText(i.arch);
        m_hostname->setText(shownText(i.hostname));
        // Without a pretty OS name, the row shows the raw OS name, a space and the architecture.
        m_os->setText(i.osPretty.isEmpty() ? shownText(i.os) + QLatin1Char(' ') + arch
                                           : shownText(i.osPretty));
        m_chip->setText(arch);
        m_machineId->setText(shownText(i.machineId));
    }
    m_details->setExpanded(m_moreDetails);
    m_errorGroup->setMessage(m_loadError.value_or(QString()));
    // The page is chosen in this order: details if info exists, else the error, else connecting.
    if (m_info)
        m_states->setCurrent(m_details);
    else if (m_loadError)
        m_states->setCurrent(m_errorGroup);
    else
        m_states->setCurrent(m_connecting);
}

QCoro::Task<> StatusView::load() {
    QPointer<StatusView> self(this);
    AgentClient& client = AgentClient::shared();
    // Both requests go out at once; their results are applied identity first.
    QCoro::Task<InfoResponse> infoTask = client.get<InfoResponse>(QStringLiteral("/__info"));
    QCoro::Task<AutostartResponse> autostartTask =
        client.get<AutostartResponse>(QStringLiteral("/__autostart"));

    std::optional<InfoResponse> info;
    QString error;
    try {
        // Info is awaited first, so an auto-start reply that lands earlier is still applied only
        // after the identity render.
        info = co_await std::move(infoTask);
    } catch (const std::exception& e) {
        error = errorText(e);
    } catch (...) {
        error = QStringLiteral("Unknown error");
    }
    if (!self)
        co_return;
    // A failed request drops any earlier info, so a reload that fails moves the screen from the
    // details to the error page.
    if (info) {
        m_info = std::move(info);
        m_loadError.reset();
    } else {
        m_info.reset();
        m_loadError = error;
    }
    render();

    std::optional<QString> state;
    try {
        // On failure the state keeps its previous value; on the first load that value is empty,
        // which leaves the switch disabled.
        state = (co_await std::move(autostartTask)).state;
    } catch (...) {
        // A failed start-at-login read shows nothing; the switch keeps its position.
    }
    if (!self)
        co_return;
    if (state)
        m_autostart = *state;
    render();
}

QCoro::Task<> StatusView::toggleAutostart(bool enabled) {
    QPointer<StatusView> self(this);
    // The flag swaps the switch for the spinner while the request is in flight.
    m_autostartToggling = true;
    render();
    std::optional<QString> state;
    try {
        AutostartUpdateBody body;
        body.enabled = enabled;
        const AutostartResponse reply = co_await AgentClient::shared().postJSON<AutostartResponse>(
            QStringLiteral("/__autostart"), body.toJson());
        state = reply.state;
    } catch (...) {
        // A failed change shows nothing: the switch returns to the position the agent last reported.
    }
    if (!self)
        co_return;
    // Only a successful reply changes the state. On failure, render sets the switch back to the
    // position the agent last reported, undoing the click.
    if (state)
        m_autostart = *state;
    // The flag is cleared on both success and failure, so the switch always reappears unless the
    // view is already gone.
    m_autostartToggling = false;
    render();
}
