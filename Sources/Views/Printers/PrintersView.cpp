#include "PrintersView.h"

#include "AgentClient.h"
#include "AgentText.h"
#include "LazyList.h"
#include "PrinterListRow.h"
#include "StateStack.h"
#include "Style.h"
#include "TaskGroup.h"
#include "TextLabels.h"
#include "Widgets.h"

#include <QFrame>
#include <QLabel>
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
    auto* header =
        new Tk::ScreenHeader(QStringLiteral("Printers"),
                             QStringLiteral("Look for new printers and read fresh settings from each one"));
    m_refreshButton = header->refreshButton();
    connect(m_refreshButton, &QPushButton::clicked, this, [this] { fullRefresh(); });
    const Tk::ScreenFrame frame = Tk::screenFrame(this, 16, header, [this] { load(); });
    buildTransports(frame.body);
    buildContent(frame.states);

    // A store for one printer binds that printer's rows again, and only those.
    if (store) {
        connect(store, &DimsStore::byUIDChanged, this, &PrintersView::printerChanged);
        connect(store, &DimsStore::offsetByUIDChanged, this, &PrintersView::printerChanged);
        connect(store, &DimsStore::qualityByUIDChanged, this, &PrintersView::printerChanged);
    }

    render();
    load();
}

PrintersView::~PrintersView() = default;

void PrintersView::buildTransports(QVBoxLayout* body) {
    auto* intro = Tk::wrapLabel(
        QStringLiteral("Label printers connected to this Mac, plus any network printers you've added."),
        Tk::TextStyle::Body, Tk::Weight::Regular, Tk::Color::Secondary);
    intro->setObjectName(QStringLiteral("introLabel"));
    body->addWidget(intro);

    m_picker = new Tk::SegmentedPicker;
    m_picker->setObjectName(QStringLiteral("transportPicker"));
    m_picker->setAccessibleName(QStringLiteral("Transport"));
    for (Transport t : allTransports())
        m_picker->addSegment(transportLabel(t), transportSymbol(t));
    m_picker->setCurrentIndex(static_cast<int>(m_transport));
    connect(m_picker, &Tk::SegmentedPicker::currentIndexChanged, this,
            [this](int index) { setTransport(allTransports().value(index, Transport::usb)); });
    body->addWidget(m_picker, 0, Qt::AlignLeft);

    for (Transport t : allTransports()) {
        QWidget* panel = buildTransportPanel(t);
        // In the layout first: shown without a parent, the panel would be a window of its own.
        body->addWidget(panel);
        panel->setVisible(t == m_transport);
        m_transportPanels.append(panel);
    }

    auto* dividerHost = new QWidget;
    auto* dividerLayout = new QVBoxLayout(dividerHost);
    dividerLayout->setContentsMargins(0, 4, 0, 4);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    dividerLayout->addWidget(divider);
    body->addWidget(dividerHost);
}

void PrintersView::buildContent(Tk::StateStack* states) {
    m_states = states;
    m_enumerating = states->addPage(new Tk::ProgressRow(QStringLiteral("Enumerating printers…"),
                                                        Tk::TextStyle::Callout, Tk::Color::Primary, 14));
    m_enumerating->setObjectName(QStringLiteral("enumeratingIndicator"));
    m_enumerating->setContentsMargins(0, 8, 0, 0);
    m_enumerating->label()->setObjectName(QStringLiteral("enumeratingLabel"));

    m_errorBox = states->addPage(new Tk::FailureBox(QStringLiteral("Couldn't load printers")));
    m_errorBox->setObjectName(QStringLiteral("loadErrorBox"));

    m_listSection = new QWidget;
    m_listSection->setObjectName(QStringLiteral("printerListSection"));
    auto* section = new QVBoxLayout(m_listSection);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(6);
    auto* heading = Tk::label(QStringLiteral("Connected printers"), Tk::TextStyle::Headline);
    heading->setObjectName(QStringLiteral("connectedPrintersHeading"));
    section->addWidget(heading);
    auto* note = Tk::wrapLabel(
        QStringLiteral("Every printer the agent currently sees — USB, network, and Bluetooth — listed "
                       "together. Click Calibrate to run the printer's media calibration cycle (~JC)."),
        Tk::TextStyle::Footnote, Tk::Weight::Regular, Tk::Color::Secondary);
    note->setObjectName(QStringLiteral("connectedPrintersNote"));
    section->addWidget(note);

    m_list = new Tk::LazyList(
        [this] { return makeRow(); },
        [this](QWidget* row, int index) { static_cast<PrinterListRow*>(row)->bind(rowValues(index)); });
    m_list->setObjectName(QStringLiteral("printerList"));
    m_list->setAccessibleName(QStringLiteral("Printers"));
    m_list->setMinimumHeight(320);
    m_list->setFrameShape(QFrame::StyledPanel);
    m_list->setPadding(QMargins(12, 6, 12, 6));
    section->addWidget(m_list, 1);
    states->addPage(m_listSection, Tk::StateStack::Fill::height);

    m_emptyBox = states->addPage(Tk::emptyBox(
        QStringLiteral("No printers found."),
        QStringLiteral("Plug a label printer into a USB port and click Refresh, or switch to the "
                       "Network or Bluetooth tab above to add one of those.")));
    m_emptyBox->setObjectName(QStringLiteral("emptyBox"));
}

// Loads may overlap (the refresh shortcut during a Refresh, a reload after a removal): the flag
// stays set until the last one running has finished, so Refresh is not offered while one still runs.
void PrintersView::beginLoading() {
    ++m_runningLoads;
    m_loading = true;
    render();
}

void PrintersView::endLoading() {
    m_runningLoads = std::max(0, m_runningLoads - 1);
    m_loading = m_runningLoads > 0;
    render();
}

// The outcome of a list request: the printers it brought, or its failure and no printers.
void PrintersView::takeList(QList<PrinterDTO> printers, std::optional<QString> error) {
    // An equal list keeps the one the rows are bound to, so that later renders compare it at no cost.
    if (printers != m_printers)
        m_printers = std::move(printers);
    m_loadError = std::move(error);
    render();
}

// A printer's status or settings changed: its rows are bound again at the next render.
void PrintersView::printerChanged(const QString& uid) {
    m_changedUIDs.insert(uid);
    render();
}

void PrintersView::render() {
    m_refreshButton->setEnabled(!m_loading);
    if (m_picker->currentIndex() != static_cast<int>(m_transport))
        m_picker->setCurrentIndex(static_cast<int>(m_transport));
    const QList<Transport> all = allTransports();
    for (int i = 0; i < m_transportPanels.size(); ++i)
        Tk::setShown(m_transportPanels[i], all.value(i) == m_transport);
    renderContent();
    renderRows();
}

// The content shows the first that applies: enumerating, the failure, the list, the empty box.
void PrintersView::renderContent() {
    if (m_loadError)
        m_errorBox->setMessage(*m_loadError);
    if (m_loading && m_printers.isEmpty())
        m_states->setCurrent(m_enumerating);
    else if (m_loadError)
        m_states->setCurrent(m_errorBox);
    else if (!m_printers.isEmpty())
        m_states->setCurrent(m_listSection);
    else
        m_states->setCurrent(m_emptyBox);
}

// Binds again only what changed: every row for a new list or a value all rows read ("Checking status…"
// follows the loading flag, every Calibrate button the calibration in flight), else the rows in view of
// the printers whose status or settings changed.
void PrintersView::renderRows() {
    const ShownRows now{m_printers, m_loading, m_calibrating, m_calibrateFlash};
    const bool newList = now.printers != m_shownRows.printers;
    const bool allRows = !newList && now != m_shownRows;
    if (newList || allRows) {
        m_shownRows = now;
        m_changedUIDs.clear();
        if (newList)
            m_list->setCount(int(m_printers.size()));
        else
            m_list->rebindAll();
        return;
    }
    if (m_changedUIDs.isEmpty())
        return;
    const QList<QWidget*> rows = m_list->builtRows();
    for (QWidget* row : rows) {
        const int index = m_list->indexOf(row);
        if (m_changedUIDs.contains(m_printers.at(index).uid))
            m_list->rebind(index);
    }
    m_changedUIDs.clear();
}

// Rows hold nothing of the screen: each is made once, connected to the screen's actions, and given the
// values of whichever printer it shows.
QWidget* PrintersView::makeRow() {
    auto* row = new PrinterListRow;
    connect(row, &PrinterListRow::diagnosticsRequested, this,
            [this](const PrinterDTO& p) { setDiagnosticsTarget(p); });
    connect(row, &PrinterListRow::qualityRequested, this,
            [this](const PrinterDTO& p) { setQualityTarget(p); });
    connect(row, &PrinterListRow::offsetRequested, this, [this](const PrinterDTO& p) { setOffsetTarget(p); });
    connect(row, &PrinterListRow::calibrateRequested, this, [this](const PrinterDTO& p) { runCalibrate(p); });
    connect(row, &PrinterListRow::removeRequested, this,
            [this](const PrinterDTO& p) { setPendingRemove(p); });
    connect(row, &PrinterListRow::rereadRequested, this, &PrintersView::rereadDims);
    return row;
}

PrinterRowValues PrintersView::rowValues(int index) const {
    PrinterRowValues v;
    v.printer = m_printers.value(index);
    const QString& uid = v.printer.uid;
    if (const auto s = m_statusByUID.constFind(uid); s != m_statusByUID.cend())
        v.status = *s;
    v.loading = m_loading;
    if (m_dimsStore) {
        if (const auto d = m_dimsStore->byUID().constFind(uid); d != m_dimsStore->byUID().cend())
            v.dims = *d;
        if (const auto o = m_dimsStore->offsetByUID().constFind(uid); o != m_dimsStore->offsetByUID().cend())
            v.offset = *o;
        if (const auto q = m_dimsStore->qualityByUID().constFind(uid);
            q != m_dimsStore->qualityByUID().cend())
            v.quality = *q;
    }
    v.calibrating = m_calibrating && *m_calibrating == uid;
    v.calibrateEnabled = !m_calibrating;
    if (m_calibrateFlash && m_calibrateFlash->uid == uid)
        v.flash = PrinterRowValues::Flash{m_calibrateFlash->message, m_calibrateFlash->ok};
    v.separator = index > 0;
    return v;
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
        takeList(std::move(reply.printer), std::nullopt);
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        takeList({}, errorText(e));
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
        if (self)
            takeList(std::move(reply.printer), std::nullopt);
    } catch (const std::exception& e) {
        if (self) {
            takeList({}, errorText(e));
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
    // Sized for the whole list at once: grown entry by entry, the map would rehash 65,536 statuses in the
    // one turn of the loop that stores the next.
    if (m_statusByUID.isEmpty())
        m_statusByUID.reserve(uids.size());
    // Every child stores its own status as it lands, so statuses apply in completion order.
    co_await TaskGroup::forEach(this, std::move(uids),
                                [this](const QString& uid) { return fetchOneStatus(uid); });
}

QCoro::Task<> PrintersView::fetchOneStatus(QString uid) {
    QPointer<PrintersView> self(this);
    try {
        PrinterStatusResponse status = co_await AgentClient::shared().printerStatus(uid);
        if (!self)
            co_return;
        m_statusByUID.insert(uid, status);
        printerChanged(uid);
    } catch (const std::exception&) {
        // A failed status keeps the one shown before.
    }
}
