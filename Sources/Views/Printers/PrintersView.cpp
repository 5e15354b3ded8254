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

    // A store for one printer redraws that printer's rows only.
    if (store) {
        connect(store, &DimsStore::byUIDChanged, this, &PrintersView::refreshRows);
        connect(store, &DimsStore::offsetByUIDChanged, this, &PrintersView::refreshRows);
        connect(store, &DimsStore::qualityByUIDChanged, this, &PrintersView::refreshRows);
    }

    updateContent();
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

// The content shows the first that applies: enumerating, the failure, the list, the empty box.
void PrintersView::updateContent() {
    if (m_loading && m_printers.isEmpty())
        m_states->setCurrent(m_enumerating);
    else if (m_loadError)
        m_states->setCurrent(m_errorBox);
    else if (!m_printers.isEmpty())
        m_states->setCurrent(m_listSection);
    else
        m_states->setCurrent(m_emptyBox);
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
    m_indexesByUID.clear();
    m_indexesByUID.reserve(m_printers.size());
    for (int i = 0; i < int(m_printers.size()); ++i)
        m_indexesByUID.insert(m_printers[i].uid, i);
    m_list->setCount(int(m_printers.size()));
    updateContent();
}

void PrintersView::setLoadError(std::optional<QString> error) {
    if (error == m_loadError)
        return;
    m_loadError = std::move(error);
    m_errorBox->setMessage(m_loadError.value_or(QString()));
    updateContent();
}

void PrintersView::setStatus(const QString& uid, const PrinterStatusResponse& status) {
    m_statusByUID.insert(uid, status);
    refreshRows(uid);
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

// A store or status for one printer binds its rows again, and only when they are built.
void PrintersView::refreshRows(const QString& uid) {
    for (auto it = m_indexesByUID.constFind(uid); it != m_indexesByUID.cend() && it.key() == uid; ++it)
        m_list->rebind(it.value());
}

void PrintersView::refreshAllRows() {
    m_list->rebindAll();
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
        setStatus(uid, status);
    } catch (const std::exception&) {
        // A failed status keeps the one shown before.
    }
}
