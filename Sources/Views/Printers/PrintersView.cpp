#include "PrintersView.h"

#include "AgentClient.h"
#include "PrinterListRow.h"
#include "Style.h"
#include "Widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QStringList uidsOf(const QList<PrinterDTO>& printers) {
    QStringList uids;
    uids.reserve(printers.size());
    for (const PrinterDTO& p : printers)
        uids.append(p.uid);
    return uids;
}

} // namespace

PrintersView::PrintersView(DimsStore* store, QWidget* parent)
    : QWidget(parent)
    , m_dimsStore(store) {
    setObjectName(QStringLiteral("printersView"));
    auto* root = Tk::screenLayout(this, 16);
    buildHeader(root);
    buildContent(root);

    // A store for one printer redraws that printer's rows only.
    if (store) {
        connect(store, &DimsStore::byUIDChanged, this, &PrintersView::refreshRows);
        connect(store, &DimsStore::offsetByUIDChanged, this, &PrintersView::refreshRows);
        connect(store, &DimsStore::qualityByUIDChanged, this, &PrintersView::refreshRows);
    }
    Tk::addRefreshShortcut(this, [this] { load(); });

    updateContent();
    load();
}

PrintersView::~PrintersView() = default;

void PrintersView::buildHeader(QVBoxLayout* root) {
    auto* header =
        new Tk::ScreenHeader(QStringLiteral("Printers"),
                             QStringLiteral("Look for new printers and read fresh settings from each one"));
    m_refreshButton = header->refreshButton();
    connect(m_refreshButton, &QPushButton::clicked, this, [this] { fullRefresh(); });
    root->addWidget(header);

    auto* intro = Tk::label(
        QStringLiteral("Label printers connected to this Mac, plus any network printers you've added."),
        Tk::TextStyle::Body, Tk::Weight::Regular, Tk::Color::Secondary);
    intro->setObjectName(QStringLiteral("introLabel"));
    intro->setWordWrap(true);
    root->addWidget(intro);

    m_picker = new Tk::SegmentedPicker;
    m_picker->setObjectName(QStringLiteral("transportPicker"));
    m_picker->setAccessibleName(QStringLiteral("Transport"));
    for (Transport t : allTransports())
        m_picker->addSegment(transportLabel(t), transportSymbol(t));
    m_picker->setCurrentIndex(static_cast<int>(m_transport));
    connect(m_picker, &Tk::SegmentedPicker::currentIndexChanged, this,
            [this](int index) { setTransport(allTransports().value(index, Transport::usb)); });
    root->addWidget(m_picker, 0, Qt::AlignLeft);

    for (Transport t : allTransports()) {
        QWidget* panel = buildTransportPanel(t);
        panel->setVisible(t == m_transport);
        m_transportPanels.append(panel);
        root->addWidget(panel);
    }

    auto* dividerHost = new QWidget;
    auto* dividerLayout = new QVBoxLayout(dividerHost);
    dividerLayout->setContentsMargins(0, 4, 0, 4);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    dividerLayout->addWidget(divider);
    root->addWidget(dividerHost);
}

void PrintersView::buildContent(QVBoxLayout* root) {
    m_enumerating = new QWidget;
    m_enumerating->setObjectName(QStringLiteral("enumeratingIndicator"));
    auto* enumRow = new QHBoxLayout(m_enumerating);
    enumRow->setContentsMargins(0, 8, 0, 0);
    enumRow->setSpacing(6);
    enumRow->addWidget(new Tk::Spinner(nullptr, 14));
    auto* enumText = Tk::label(QStringLiteral("Enumerating printers…"), Tk::TextStyle::Callout);
    enumText->setObjectName(QStringLiteral("enumeratingLabel"));
    enumRow->addWidget(enumText);
    enumRow->addStretch();
    root->addWidget(m_enumerating);

    m_errorBox = Tk::failureBox(QStringLiteral("Couldn't load printers"), QString());
    m_errorBox->setObjectName(QStringLiteral("loadErrorBox"));
    m_errorText = m_errorBox->findChild<QLabel*>(QStringLiteral("errorText"));
    root->addWidget(m_errorBox);

    m_listSection = new QWidget;
    m_listSection->setObjectName(QStringLiteral("printerListSection"));
    auto* section = new QVBoxLayout(m_listSection);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(6);
    auto* heading = Tk::label(QStringLiteral("Connected printers"), Tk::TextStyle::Headline);
    heading->setObjectName(QStringLiteral("connectedPrintersHeading"));
    section->addWidget(heading);
    auto* note = Tk::label(
        QStringLiteral("Every printer the agent currently sees — USB, network, and Bluetooth — listed "
                       "together. Click Calibrate to run the printer's media calibration cycle (~JC)."),
        Tk::TextStyle::Footnote, Tk::Weight::Regular, Tk::Color::Secondary);
    note->setObjectName(QStringLiteral("connectedPrintersNote"));
    note->setWordWrap(true);
    section->addWidget(note);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("printerList"));
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(320);
    scroll->setFrameShape(QFrame::StyledPanel);
    auto* rowsHost = new QWidget;
    rowsHost->setObjectName(QStringLiteral("printerRows"));
    rowsHost->setBackgroundRole(QPalette::Base); // the list stands out from the window like an inset list
    rowsHost->setAutoFillBackground(true);
    m_rowsLayout = new QVBoxLayout(rowsHost);
    m_rowsLayout->setContentsMargins(12, 6, 12, 6);
    m_rowsLayout->setSpacing(0);
    m_rowsLayout->addStretch();
    scroll->setWidget(rowsHost);
    section->addWidget(scroll, 1);
    root->addWidget(m_listSection, 1);

    m_emptyBox = Tk::emptyBox(
        QStringLiteral("No printers found."),
        QStringLiteral("Plug a label printer into a USB port and click Refresh, or switch to the "
                       "Network or Bluetooth tab above to add one of those."));
    m_emptyBox->setObjectName(QStringLiteral("emptyBox"));
    root->addWidget(m_emptyBox);
    root->addStretch();
}

// The content shows the first that applies: enumerating, the failure, the list, the empty box.
void PrintersView::updateContent() {
    const bool enumerating = m_loading && m_printers.isEmpty();
    const bool failed = !enumerating && m_loadError.has_value();
    const bool listed = !enumerating && !failed && !m_printers.isEmpty();
    const bool empty = !enumerating && !failed && !listed;
    m_enumerating->setVisible(enumerating);
    m_errorBox->setVisible(failed);
    m_listSection->setVisible(listed);
    m_emptyBox->setVisible(empty);
}

// Loads may overlap (the refresh shortcut during a Refresh, a reload after a removal): the flag
// stays set until the last one running has finished, so Refresh is not offered while one still runs.
void PrintersView::beginLoading() {
    ++m_runningLoads;
    updateLoading();
}

void PrintersView::endLoading() {
    m_runningLoads = std::max(0, m_runningLoads - 1);
    updateLoading();
}

void PrintersView::updateLoading() {
    const bool loading = m_runningLoads > 0;
    if (m_loading == loading)
        return;
    m_loading = loading;
    m_refreshButton->setEnabled(!loading);
    updateContent();
    refreshAllRows(); // "Checking status…" follows the loading flag
}

void PrintersView::setPrinters(QList<PrinterDTO> printers) {
    if (printers == m_printers)
        return;
    m_printers = std::move(printers);
    rebuildList();
    updateContent();
}

void PrintersView::setLoadError(std::optional<QString> error) {
    if (error == m_loadError)
        return;
    m_loadError = std::move(error);
    if (m_errorText)
        m_errorText->setText(m_loadError.value_or(QString()));
    updateContent();
}

void PrintersView::setStatus(const QString& uid, const PrinterStatusResponse& status) {
    m_statusByUID.insert(uid, status);
    refreshRows(uid);
}

// Rows are kept by uid and reused when the list changes; a row whose printer stays is not rebuilt.
void PrintersView::rebuildList() {
    QMultiHash<QString, PrinterListRow*> spare = m_rowsByUID;
    std::vector<PrinterListRow*> rows;
    rows.reserve(m_printers.size());
    for (const PrinterDTO& p : m_printers) {
        PrinterListRow* row = nullptr;
        const QList<PrinterListRow*> candidates = spare.values(p.uid);
        for (PrinterListRow* c : candidates) {
            if (c->printer() == p) {
                row = c;
                break;
            }
        }
        if (!row && !candidates.isEmpty())
            row = candidates.first();
        if (row) {
            spare.remove(p.uid, row);
            row->setPrinter(p);
        } else {
            row = new PrinterListRow(this, p);
        }
        rows.push_back(row);
    }
    for (PrinterListRow* leftover : std::as_const(spare))
        delete leftover;

    m_rows = std::move(rows);
    m_rowsByUID.clear();
    // Re-insert in order; the trailing stretch stays last.
    for (PrinterListRow* row : m_rows)
        m_rowsLayout->removeWidget(row);
    for (int i = 0; i < int(m_rows.size()); ++i) {
        m_rowsLayout->insertWidget(i, m_rows[i]);
        m_rowsByUID.insert(m_rows[i]->printer().uid, m_rows[i]);
        m_rows[i]->setSeparatorVisible(i > 0);
        m_rows[i]->refresh();
    }
}

void PrintersView::refreshRows(const QString& uid) {
    for (auto it = m_rowsByUID.constFind(uid); it != m_rowsByUID.cend() && it.key() == uid; ++it)
        it.value()->refresh();
}

void PrintersView::refreshAllRows() {
    for (PrinterListRow* row : m_rows)
        row->refresh();
}

QCoro::Task<> PrintersView::load() {
    QPointer<PrintersView> self(this);
    QPointer<DimsStore> store = m_dimsStore;
    beginLoading();
    try {
        AvailableResponse reply =
            co_await AgentClient::shared().get<AvailableResponse>(QStringLiteral("/available"));
        if (!self)
            co_return;
        setPrinters(std::move(reply.printer));
        setLoadError(std::nullopt);
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        setPrinters({});
        setLoadError(errorText(e));
    }
    const QStringList uids = uidsOf(m_printers);
    if (store)
        co_await store->fetchAll(uids);
    if (!self)
        co_return;
    co_await fetchStatuses(uids);
    if (!self)
        co_return;
    endLoading();
}

QCoro::Task<> PrintersView::fullRefresh() {
    QPointer<PrintersView> self(this);
    QPointer<DimsStore> store = m_dimsStore;
    beginLoading();
    std::optional<QStringList> uids;
    try {
        AvailableResponse reply =
            co_await AgentClient::shared().get<AvailableResponse>(QStringLiteral("/available"));
        uids = uidsOf(reply.printer);
        if (self) {
            setPrinters(std::move(reply.printer));
            setLoadError(std::nullopt);
        }
    } catch (const std::exception& e) {
        if (self) {
            setPrinters({});
            setLoadError(errorText(e));
            endLoading();
        }
    }
    if (!uids)
        co_return;
    // The button's task outlives the screen: the fresh settings still reach the shared store.
    if (store)
        co_await store->probeAllBatch(*uids);
    if (!self)
        co_return;
    co_await fetchStatuses(*uids);
    if (!self)
        co_return;
    endLoading();
}

QCoro::Task<> PrintersView::fetchStatuses(QStringList uids) {
    // Every child starts at once and stores its own status as it lands, so statuses apply in
    // completion order; awaiting them in list order only waits for the last one.
    std::vector<QCoro::Task<>> children;
    children.reserve(uids.size());
    for (const QString& uid : uids)
        children.push_back(fetchOneStatus(uid));
    for (auto& child : children)
        co_await std::move(child);
}

QCoro::Task<> PrintersView::fetchOneStatus(QString uid) {
    QPointer<PrintersView> self(this);
    try {
        PrinterStatusResponse status = co_await AgentClient::shared().printerStatus(uid);
        if (!self)
            co_return;
        setStatus(uid, status);
    } catch (const std::exception&) {
        // A failed status keeps the one shown before.
    }
}
