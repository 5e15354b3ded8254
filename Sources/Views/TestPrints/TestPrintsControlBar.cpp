#include "TestPrintsControlBar.h"

#include "DimsStore.h"
#include "PrinterRow.h"
#include "Widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const qint64 resolutions[] = {203, 300, 600};

QString copiesCaption(qint64 copies) {
    return QStringLiteral("Copies: %1").arg(copies);
}
} // namespace

TestPrintsControlBar::TestPrintsControlBar(DimsStore* store, qint64 dpi, qint64 copies, QWidget* parent)
    : QWidget(parent)
    , m_store(store) {
    setObjectName(QStringLiteral("controlBar"));
    auto* bar = new QVBoxLayout(this);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(10);

    auto* caption = Tk::label(QStringLiteral("Printer"), Tk::TextStyle::Caption, Tk::Weight::Regular,
                              Tk::Color::Secondary);
    caption->setObjectName(QStringLiteral("printerCaption"));
    bar->addWidget(caption);

    // A long list of printers scrolls in its own area, so that the labels below stay in view.
    m_rowsScroll = new QScrollArea(this);
    m_rowsScroll->setObjectName(QStringLiteral("printerRows"));
    m_rowsScroll->setFrameShape(QFrame::NoFrame);
    m_rowsScroll->setWidgetResizable(true);
    m_rowsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowsScroll->viewport()->setAutoFillBackground(false);
    auto* rowsPanel = new QWidget(m_rowsScroll);
    rowsPanel->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(rowsPanel);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(6);
    m_rowsScroll->setWidget(rowsPanel);
    bar->addWidget(m_rowsScroll);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(16);

    auto* picker = new QWidget(this);
    picker->setFixedWidth(130);
    auto* pickerLayout = new QHBoxLayout(picker);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->setSpacing(6);
    auto* pickerLabel = Tk::label(QStringLiteral("DPI"));
    m_dpi = new QComboBox(picker);
    m_dpi->setObjectName(QStringLiteral("dpiPicker"));
    pickerLabel->setBuddy(m_dpi);
    for (qint64 value : resolutions)
        m_dpi->addItem(QStringLiteral("%1 dpi").arg(value), value);
    m_dpi->setCurrentIndex(std::max(0, m_dpi->findData(dpi)));
    pickerLayout->addWidget(pickerLabel);
    pickerLayout->addWidget(m_dpi, 1);
    controls->addWidget(picker, 0, Qt::AlignVCenter);
    connect(m_dpi, &QComboBox::currentIndexChanged, this,
            [this](int index) { emit dpiChosen(m_dpi->itemData(index).toLongLong()); });

    m_copies = new Tk::CaptionStepper(this);
    m_copies->setObjectName(QStringLiteral("copiesStepper"));
    m_copies->setFixedWidth(160);
    m_copies->setRange(int(minCopies), int(maxCopies));
    m_copies->setValue(int(copies));
    m_copies->setCaption(copiesCaption(m_copies->value()));
    controls->addWidget(m_copies, 0, Qt::AlignVCenter);
    connect(m_copies, &Tk::CaptionStepper::valueChanged, this, [this](int value) {
        m_copies->setCaption(copiesCaption(value));
        emit copiesChosen(value);
    });
    controls->addStretch(1);
    bar->addLayout(controls);

    // A row redraws when any of its printer's cached settings changes.
    connect(store, &DimsStore::byUIDChanged, this, &TestPrintsControlBar::refreshRows);
    connect(store, &DimsStore::offsetByUIDChanged, this, &TestPrintsControlBar::refreshRows);
    connect(store, &DimsStore::qualityByUIDChanged, this, &TestPrintsControlBar::refreshRows);
    // No printer yet: the caption alone. setPrinters() skips an unchanged (empty) list, so the
    // rows area starts out as it must look without rows.
    fitRowsHeight();
}

void TestPrintsControlBar::setPrinters(const QList<PrinterDTO>& printers) {
    if (printers == m_printers && m_rows.size() == printers.size())
        return;
    m_printers = printers;
    qDeleteAll(m_rows);
    m_rows.clear();
    for (const PrinterDTO& printer : printers) {
        auto* row = new PrinterRow(printer, m_store, this);
        row->setSelectedRow(m_selected && *m_selected == printer.uid);
        connect(row, &PrinterRow::clicked, this, [this, uid = printer.uid] { emit printerClicked(uid); });
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
    }
    fitRowsHeight();
}

void TestPrintsControlBar::fitRowsHeight() {
    // Summed from the rows themselves: rows just added are not shown yet, so the layout counts none.
    int content = 0;
    for (PrinterRow* row : std::as_const(m_rows))
        content += row->sizeHint().height();
    content += std::max(0, int(m_rows.size()) - 1) * m_rowsLayout->spacing();
    m_rowsScroll->setFixedHeight(std::min(content, maxRowsHeight));
    m_rowsScroll->setVisible(!m_rows.isEmpty());
}

void TestPrintsControlBar::setSelectedUID(const std::optional<QString>& uid) {
    m_selected = uid;
    for (PrinterRow* row : m_rows)
        row->setSelectedRow(uid && *uid == row->printer().uid);
}

void TestPrintsControlBar::refreshRows(const QString& uid) {
    for (PrinterRow* row : m_rows)
        if (row->printer().uid == uid)
            row->refreshLines();
    fitRowsHeight();
}
