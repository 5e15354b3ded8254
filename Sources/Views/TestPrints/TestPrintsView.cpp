#include "TestPrintsView.h"

#include "AgentClient.h"
#include "AgentText.h"
#include "DemoRow.h"
#include "DimsStore.h"
#include "LazyList.h"
#include "Lengths.h"
#include "PreciseSleep.h"
#include "PrinterRowLines.h"
#include "StateStack.h"
#include "TestPrintsControlBar.h"
#include "Widgets.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr std::chrono::milliseconds defaultSentDuration{2500};
constexpr int maxPreferredWidth = 900;
std::chrono::milliseconds sentDuration = defaultSentDuration;

QStringList uidsOf(const QList<PrinterDTO>& printers) {
    QStringList uids;
    for (const PrinterDTO& p : printers)
        uids << p.uid;
    return uids;
}

// The sample labels take the room the printer rows leave them: their list asks for no more than its
// least height, and grows into whatever is left.
class DemoList : public Tk::LazyList {
public:
    using LazyList::LazyList;
    QSize sizeHint() const override { return QSize(LazyList::sizeHint().width(), minimumHeight()); }
};

} // namespace

void TestPrintsView::setSentDurationForTesting(std::chrono::milliseconds duration) {
    sentDuration = duration.count() > 0 ? duration : defaultSentDuration;
}

TestPrintsView::TestPrintsView(DimsStore* store, QWidget* parent)
    : QWidget(parent)
    , dimsStore(store) {
    setObjectName(QStringLiteral("testPrintsView"));
    m_header = new Tk::ScreenHeader(
        QStringLiteral("Test prints"),
        QStringLiteral("Look for new printers and read fresh settings from each one"), this);
    connect(m_header->refreshButton(), &QPushButton::clicked, this, [this] { fullRefresh(); });
    const Tk::ScreenFrame frame = Tk::screenFrame(this, 16, m_header, [this] { load(); });

    auto* description =
        Tk::label(QStringLiteral("Sample labels you can print to check your printer is working. "
                                 "Pick a printer below, then click Print on any label."),
                  Tk::TextStyle::Body, Tk::Weight::Regular, Tk::Color::Secondary);
    description->setWordWrap(true);
    frame.body->addWidget(description);

    m_controlBar = new TestPrintsControlBar(store, dpi, copies, this);
    connect(m_controlBar, &TestPrintsControlBar::printerClicked, this, &TestPrintsView::selectPrinter);
    connect(m_controlBar, &TestPrintsControlBar::dpiChosen, this, [this](qint64 value) { dpi = value; });
    connect(m_controlBar, &TestPrintsControlBar::copiesChosen, this,
            [this](qint64 value) { copies = value; });
    frame.body->addWidget(m_controlBar);

    m_states = frame.states;
    m_loadingRow = m_states->addPage(new Tk::ProgressRow(QStringLiteral("Loading sample labels…"),
                                                         Tk::TextStyle::Body, Tk::Color::Primary));
    m_loadingRow->setObjectName(QStringLiteral("loadingRow"));
    m_failureBox = m_states->addPage(new Tk::FailureBox(QStringLiteral("Couldn't load sample labels")));
    m_failureBox->setObjectName(QStringLiteral("loadErrorBox"));
    m_noPrinters = m_states->addPage(noPrintersBox());
    m_noDemos =
        m_states->addPage(Tk::label(QStringLiteral("No sample labels available right now."),
                                    Tk::TextStyle::Callout, Tk::Weight::Regular, Tk::Color::Secondary));
    m_noDemos->setObjectName(QStringLiteral("noDemos"));
    m_demoList = m_states->addPage(demoList(), Tk::StateStack::Fill::height);

    render();
    load();
}

TestPrintsView::~TestPrintsView() = default;

QSize TestPrintsView::sizeHint() const {
    // The agent's texts may be any length; the screen asks for a sensible width whatever they hold.
    QSize hint = QWidget::sizeHint();
    hint.setWidth(std::min(hint.width(), maxPreferredWidth));
    return hint;
}

QWidget* TestPrintsView::noPrintersBox() {
    auto* box =
        Tk::emptyBox(QStringLiteral("No printers found."),
                     QStringLiteral("Connect a label printer to this Mac, then come back to this tab and "
                                    "click Refresh."));
    box->setObjectName(QStringLiteral("noPrintersBox"));
    return box;
}

Tk::LazyList* TestPrintsView::demoList() {
    // Only the rows in view exist, so any number of sample labels costs what a screenful costs.
    auto* list = new DemoList(
        [this] {
            auto* row = new DemoRow;
            connect(row, &DemoRow::printClicked, this, [this](const DemoItem& d) { printDemo(d); });
            return row;
        },
        [this](QWidget* row, int index) {
            const DemoItem& demo = m_shownDemos.at(index);
            static_cast<DemoRow*>(row)->bind(demo, rowState(demo.id), rowDisabled(demo.id));
        });
    list->setObjectName(QStringLiteral("demoList"));
    list->setAccessibleName(QStringLiteral("Sample labels"));
    list->setMinimumHeight(160);
    list->setFrameShape(QFrame::NoFrame);
    list->setPadding(QMargins(0, 6, 0, 6));
    list->viewport()->setBackgroundRole(QPalette::Base);
    list->viewport()->setAutoFillBackground(true);
    return list;
}

bool TestPrintsView::rowDisabled(const QString& id) const {
    return rowState(id).kind == PrintRowState::Kind::sending || printers.isEmpty();
}

void TestPrintsView::selectPrinter(const QString& uid) {
    selectedPrinterUID = uid;
    render();
}

void TestPrintsView::render() {
    m_header->refreshButton()->setEnabled(!loading);
    m_controlBar->setPrinters(printers);
    // Until a load has chosen, the first printer is the one drawn selected.
    std::optional<QString> shown = selectedPrinterUID;
    if (!shown && !printers.isEmpty())
        shown = printers.first().uid;
    m_controlBar->setSelectedUID(shown);
    renderContent();
    renderDemoRows();
}

void TestPrintsView::renderContent() {
    if (loadError)
        m_failureBox->setMessage(*loadError);
    if (loading && demos.isEmpty())
        m_states->setCurrent(m_loadingRow);
    else if (loadError)
        m_states->setCurrent(m_failureBox);
    else if (printers.isEmpty())
        m_states->setCurrent(m_noPrinters);
    else if (demos.isEmpty())
        m_states->setCurrent(m_noDemos);
    else
        m_states->setCurrent(m_demoList);
}

void TestPrintsView::renderDemoRows() {
    if (demos != m_shownDemos) {
        m_shownDemos = demos;
        m_demoList->setCount(int(demos.size()));
    } else {
        m_demoList->rebindAll(); // a print state, or whether Print can be pressed, may have changed
    }
}

QCoro::Task<TestPrintsView::ListsOutcome> TestPrintsView::loadLists() {
    QPointer<TestPrintsView> self(this);
    loading = true;
    render();

    AgentClient& client = AgentClient::shared();
    // Owned by this load, not by the screen (a Refresh outlives it): deleted to abort the printers
    // request once its result is not wanted.
    auto requests = std::make_unique<QObject>();
    auto demosTask = client.get<DemosResponse>(QStringLiteral("/__demos"), requests.get());
    auto printersTask = client.get<AvailableResponse>(QStringLiteral("/available"), requests.get());

    // A Refresh goes on after the screen is gone (its settings reads still land in the store), so the
    // replies are awaited whatever happens to the screen, and only stored while it exists.
    ListsOutcome outcome;
    outcome.uids = uidsOf(printers); // the earlier printers, for the settings read after a failure
    std::optional<QString> error;
    try {
        DemosResponse reply = co_await std::move(demosTask);
        if (self) {
            demos = reply.demos;
            render();
        }
    } catch (const std::exception& e) {
        error = errorText(e);
    }

    // When the labels failed the printers request is of no use: it is aborted.
    if (error) {
        requests.reset();
    } else {
        try {
            AvailableResponse reply = co_await std::move(printersTask);
            outcome.uids = uidsOf(reply.printer);
            if (self) {
                printers = reply.printer;
                if (!selectedPrinterUID && !printers.isEmpty())
                    selectedPrinterUID = printers.first().uid;
            }
        } catch (const std::exception& e) {
            error = errorText(e);
        }
    }

    if (self) {
        loadError = error;
        render();
    }
    outcome.ok = !error;
    co_return outcome;
}

QCoro::Task<> TestPrintsView::load() {
    QPointer<TestPrintsView> self(this);
    const ListsOutcome outcome = co_await loadLists();
    if (!self)
        co_return;
    DimsStore* store = dimsStore;
    co_await store->fetchAll(outcome.uids);
    if (!self)
        co_return;
    loading = false;
    render();
}

QCoro::Task<> TestPrintsView::fullRefresh() {
    QPointer<TestPrintsView> self(this);
    QPointer<DimsStore> store(dimsStore);
    const ListsOutcome outcome = co_await loadLists();
    if (outcome.ok && store)
        co_await store->probeAllBatch(outcome.uids);
    if (!self)
        co_return;
    loading = false;
    render();
}

QCoro::Task<> TestPrintsView::printDemo(DemoItem demo) {
    QPointer<TestPrintsView> self(this);
    if (!selectedPrinterUID)
        co_return;
    const auto target = std::find_if(printers.cbegin(), printers.cend(),
                                     [&](const PrinterDTO& p) { return p.uid == *selectedPrinterUID; });
    if (target == printers.cend())
        co_return;
    const PrinterDTO printer = *target;
    perRowState[demo.id] = PrintRowState::sending();
    render();

    // The print is the user's request: once started it goes out even when the screen is left
    // meanwhile (the copy count is then the one the screen last had); only the marks need the screen.
    qint64 count = copies;
    std::optional<QString> error;
    try {
        const QString zpl = co_await AgentClient::shared().demoZPL(demo.id, dpi);
        if (self)
            count = copies;
        co_await AgentClient::shared().write(zpl.repeated(count > 1 ? count : 1), printer);
    } catch (const std::exception& e) {
        error = errorText(e);
    }
    if (!self)
        co_return;
    if (error) {
        perRowState[demo.id] = PrintRowState::failed(*error);
        render();
        co_return;
    }
    perRowState[demo.id] = PrintRowState::sent();
    render();
    clearSentLater(demo.id);
}

QCoro::Task<> TestPrintsView::clearSentLater(QString id) {
    QPointer<TestPrintsView> self(this);
    co_await preciseSleep(sentDuration);
    if (!self)
        co_return;
    if (rowState(id).kind == PrintRowState::Kind::sent) {
        perRowState[id] = PrintRowState::idle();
        render();
    }
}

QString TestPrintsView::testPrintsDimsSubtitle(const DimsResponse& dims) {
    return geometryLine(dims.dpi, dims.headWidthDots, dims.labelLengthDots, QStringLiteral("Print width "),
                        QStringLiteral("Label length "));
}
