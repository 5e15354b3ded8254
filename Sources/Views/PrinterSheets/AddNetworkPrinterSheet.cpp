/*
 * Registers a network label printer with the agent, filling its fields either from a scan or by
 * hand. A scan and a save each run as a coroutine that sets m_scanning or m_saving, calls
 * updateView, awaits the agent and, if the sheet still exists, stores the result or error before
 * calling updateView again. updateView is the one place where that state becomes enabled, busy and
 * visible widgets, so every state change goes through it. Picking a scan result only copies it
 * into the manual fields, and save sends what those fields hold.
 */
#include "AddNetworkPrinterSheet.h"

#include "AgentClient.h"
#include "LabeledTextField.h"
#include "LazyList.h"
#include "ScanResultRow.h"
#include "SheetParts.h"
#include "Symbols.h"
#include "TypedText.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Past this height the results list scrolls instead of making the sheet taller.
constexpr int maxResultsHeight = 160;

// The results list: as high as its rows, up to 160 points, then scrolling; only the rows in view exist.
// Its height follows the rows as they are measured, so the sheet can size itself around it.
class ResultsList : public Tk::LazyList {
public:
    using LazyList::LazyList;

    // Example: rows whose heights add up to 240 give a hint of 160 and a scroll bar, while rows
    // adding up to 120 give 120 and fit exactly.
    QSize sizeHint() const override {
        return QSize(LazyList::sizeHint().width(), std::min(LazyList::sizeHint().height(), maxResultsHeight));
    }
    // Uses the capped height as the minimum too, so together with the fixed vertical size policy
    // set in buildScanGroup the layout cannot squeeze the list below its rows.
    QSize minimumSizeHint() const override {
        return QSize(LazyList::minimumSizeHint().width(), sizeHint().height());
    }
};

} // namespace

AddNetworkPrinterSheet::AddNetworkPrinterSheet(
    std::function<void(std::optional<NetworkPrinterDTO>)> onComplete, QWidget* parent)
    : Tk::SheetFrame(parent, 520, QStringLiteral("Add a network printer"))
    , m_onComplete(std::move(onComplete)) {
    setObjectName(QStringLiteral("addNetworkPrinterSheet"));
    body()->setSpacing(16);

    QLabel* intro =
        Tk::label(QStringLiteral("Connect to a label printer that's on your network. Use Scan to find "
                                 "printers automatically, or enter the IP address manually if you "
                                 "already know it."),
                  Tk::TextStyle::Callout, Tk::Weight::Regular, Tk::Color::Secondary);
    intro->setWordWrap(true);
    body()->addWidget(intro);
    body()->addWidget(buildScanGroup());

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    body()->addWidget(divider);

    body()->addWidget(Tk::label(QStringLiteral("Enter manually"), Tk::TextStyle::Headline));
    body()->addWidget(buildManualGroup());

    m_saveErrorLabel = SheetParts::errorLine(QStringLiteral("saveError"));
    body()->addWidget(m_saveErrorLabel);

    addCancelButton(QStringLiteral("Cancel"));
    m_add = addDefaultButton(QStringLiteral("Add"));
    connect(m_add, &QPushButton::clicked, this, [this] {
        // save only runs while Add is enabled, which updateView allows only with a non-blank host
        // and no save in flight, so no second save overlaps the first.
        if (m_add->isEnabled())
            save();
    });
    // Starting state: Add is disabled because the host is empty, and neither the results nor the
    // no-results line shows before a first scan.
    updateView();
}

QWidget* AddNetworkPrinterSheet::buildScanGroup() {
    auto* group = new QWidget;
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->addWidget(Tk::label(QStringLiteral("Scan the network"), Tk::TextStyle::Headline));
    header->addStretch(1);
    m_scanButton = new Tk::BusyButton(Tk::symbol(QStringLiteral("antenna.radiowaves.left.and.right")),
                                      QStringLiteral("Scan"));
    m_scanButton->setObjectName(QStringLiteral("scanButton"));
    // While scanning the button's label is a spinner and "Scanning…".
    m_scanButton->setBusyText(QStringLiteral("Scanning…"));
    m_scanButton->busyIndicator()->setObjectName(QStringLiteral("scanBusy"));
    connect(m_scanButton, &QPushButton::clicked, this, [this] {
        // A click during a running scan is ignored; updateView also disables the button then.
        if (!m_scanning)
            scan();
    });
    header->addWidget(m_scanButton);
    layout->addLayout(header);

    auto* subnetRow = new QHBoxLayout;
    QLabel* subnetTitle = SheetParts::rowTitle(QStringLiteral("Extra subnet"), 90, Tk::TextStyle::Caption,
                                               Tk::Color::Secondary);
    subnetRow->addWidget(subnetTitle);
    m_extraSubnet = new QLineEdit;
    subnetTitle->setBuddy(m_extraSubnet);
    m_extraSubnet->setObjectName(QStringLiteral("extraSubnetField"));
    m_extraSubnet->setPlaceholderText(QStringLiteral("optional, e.g. 10.20.30.0/24"));
    Tk::applyFont(m_extraSubnet, Tk::TextStyle::Callout);
    subnetRow->addWidget(m_extraSubnet, 1);
    layout->addLayout(subnetRow);

    m_scanErrorLabel = SheetParts::errorLine(QStringLiteral("scanError"));
    layout->addWidget(m_scanErrorLabel);

    m_noResults = Tk::label(QStringLiteral("No label printers found on the scanned subnets."),
                            Tk::TextStyle::Footnote, Tk::Weight::Regular, Tk::Color::Secondary);
    m_noResults->setObjectName(QStringLiteral("noResults"));
    layout->addWidget(m_noResults);

    m_resultsArea = new ResultsList(
        [this] {
            auto* row = new ScanResultRow;
            // The row hands back its own result, so the click never indexes m_scanResults, which a
            // later scan may replace.
            connect(row, &QAbstractButton::clicked, this, [this, row] { apply(row->result()); });
            return row;
        },
        [this](QWidget* row, int index) {
            // Rows are made only for indices in view and rebound as the list scrolls; the second
            // argument tells a row whether it is the last one.
            static_cast<ScanResultRow*>(row)->bind(m_scanResults.at(index),
                                                   index == m_scanResults.size() - 1);
        });
    m_resultsArea->setObjectName(QStringLiteral("scanResults"));
    m_resultsArea->setAccessibleName(QStringLiteral("Scan results"));
    m_resultsArea->setFrameShape(QFrame::NoFrame);
    m_resultsArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_resultsArea->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_resultsArea);
    return group;
}

QWidget* AddNetworkPrinterSheet::buildManualGroup() {
    auto* group = new QWidget;
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_name = new LabeledTextField(QStringLiteral("Name"), QStringLiteral("e.g. Warehouse LP-41"));
    m_name->setObjectName(QStringLiteral("nameField"));
    layout->addWidget(m_name);
    m_host = new LabeledTextField(QStringLiteral("IP address"), QStringLiteral("e.g. 192.168.1.42"));
    m_host->setObjectName(QStringLiteral("hostField"));
    // QLineEdit emits textChanged for typed and programmatic edits alike, so a host set by apply
    // also updates whether Add is enabled.
    connect(m_host, &LabeledTextField::textChanged, this, [this] { updateView(); });
    layout->addWidget(m_host);

    auto* portRow = new QHBoxLayout;
    portRow->addWidget(SheetParts::rowTitle(QStringLiteral("Port"), 90));
    m_portStepper = new Tk::CaptionStepper;
    m_portStepper->setObjectName(QStringLiteral("portStepper"));
    m_portStepper->setSubject(QStringLiteral("Port"));
    m_portStepper->setRange(1, 65535);
    // The stepper writes into m_port, the same value apply sets from a scan result and save sends;
    // updateView shows it back in the stepper.
    connect(m_portStepper, &Tk::CaptionStepper::valueChanged, this, [this](int v) {
        m_port = v;
        updateView();
    });
    portRow->addWidget(m_portStepper);
    portRow->addWidget(Tk::label(QStringLiteral("(default 9100)"), Tk::TextStyle::Footnote,
                                 Tk::Weight::Regular, Tk::Color::Secondary));
    portRow->addStretch(1);
    layout->addLayout(portRow);
    return group;
}

QString AddNetworkPrinterSheet::name() const {
    return m_name->text();
}
QString AddNetworkPrinterSheet::host() const {
    return m_host->text();
}

// Host and port are always replaced, but the name only when blank, so a name the user typed
// survives picking a result; the printer's name is preferred, then its model.
void AddNetworkPrinterSheet::apply(const NetworkScanPrinter& result) {
    m_host->setText(result.host); // as the agent sent it
    m_port = result.port;
    if (trimmedSpacesAndTabs(m_name->text()).isEmpty())
        m_name->setText(result.name.isEmpty() ? result.model : result.name);
    updateView();
}

QCoro::Task<> AddNetworkPrinterSheet::scan() {
    // The sheet can close while the scan awaits; self then turns null and the coroutine stops
    // before touching any member.
    QPointer<AddNetworkPrinterSheet> self(this);
    m_scanning = true;
    // From the first scan on, either the results or the no-results line is shown; old results stay
    // visible during a re-scan until its reply arrives.
    m_scanShown = true;
    m_scanError.reset();
    updateView();

    const QString subnet = trimmedSpacesAndTabs(m_extraSubnet->text());
    // A blank field sends an empty list rather than a list holding an empty string.
    const QStringList extraSubnets = subnet.isEmpty() ? QStringList() : QStringList{subnet};
    const auto scanned =
        co_await SheetParts::attempt(AgentClient::shared().scanNetworkPrinters(extraSubnets));
    if (!self)
        co_return;
    if (scanned.value) {
        m_scanResults = scanned.value->printers; // as received: no sorting, no removal of doubles
    } else {
        m_scanError = scanned.error;
        // A failed scan also drops the earlier results, so no stale printers are offered beside
        // the error.
        m_scanResults.clear();
    }
    m_scanning = false;
    // The lazy list only needs the new count; each row reads its entry from m_scanResults by index
    // when bound.
    rebuildResults();
    updateView();
}

QCoro::Task<> AddNetworkPrinterSheet::save() {
    QPointer<AddNetworkPrinterSheet> self(this);
    // What the add needs after the sheet may be gone.
    const auto onComplete = m_onComplete;
    m_saving = true;
    m_saveError.reset();
    updateView();

    const QString name = trimmedSpacesAndTabs(m_name->text());
    const QString host = trimmedSpacesAndTabs(m_host->text());
    const qint64 port = m_port;
    const NetworkPrinterAddBody body{name.isEmpty() ? host : name, host, port};
    const auto reply = co_await SheetParts::attempt(AgentClient::shared().postJSON<NetworkPrintersResponse>(
        QStringLiteral("/__network-printers"), body.toJson()));
    if (!reply.value) {
        // On failure the sheet stays open to show the error, and clearing m_saving makes Add
        // usable again.
        if (self) {
            m_saveError = reply.error;
            m_saving = false;
            updateView();
        }
        co_return;
    }
    // The reply lists the agent's printers; the new one is picked by the trimmed host and the port
    // as sent, and if none matches, onComplete gets nullopt although the add went through.
    std::optional<NetworkPrinterDTO> added;
    for (const NetworkPrinterDTO& entry : reply.value->printers.value_or(QList<NetworkPrinterDTO>())) {
        if (entry.host == host && entry.port == port) {
            added = entry;
            break;
        }
    }
    // The presenter hears of the add even when the sheet was closed while it ran.
    if (onComplete)
        onComplete(added);
    if (!self)
        co_return;
    // The sheet closes only on success; m_saving is cleared after accept without another
    // updateView.
    accept();
    m_saving = false;
}

void AddNetworkPrinterSheet::rebuildResults() {
    m_resultsArea->setCount(int(m_scanResults.size()));
}

void AddNetworkPrinterSheet::updateView() {
    m_scanButton->setEnabled(!m_scanning);
    m_scanButton->setBusy(m_scanning);
    SheetParts::showError(m_scanErrorLabel, m_scanError);
    // The no-results line needs a finished scan with nothing found, while the results area shows
    // whenever results exist, even during a re-scan.
    m_noResults->setVisible(m_scanShown && m_scanResults.isEmpty() && !m_scanning);
    m_resultsArea->setVisible(m_scanShown && !m_scanResults.isEmpty());

    m_portStepper->showValue(m_port);
    SheetParts::showError(m_saveErrorLabel, m_saveError);
    m_add->setBusy(m_saving);
    // Only the host can block Add, since the name falls back to the host and the port always has a
    // value.
    m_add->setEnabled(!m_saving && !trimmedSpacesAndTabs(m_host->text()).isEmpty());
}
