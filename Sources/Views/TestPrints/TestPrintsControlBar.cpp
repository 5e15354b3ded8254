/*
 * Builds the printer list, the DPI picker and the copies stepper, and turns the user's input on
 * them into signals. The screen hands in the printers and the selected uid, and the bar keeps
 * copies of both. Rows come from a lazy list: its factory makes a PrinterRow that reports its own
 * uid, and its binder fills a row from m_printers, the settings cache and m_selected. Rows are
 * rebound when the selection changes or when the cache changes an entry for a built row's uid.
 * setPrinters and setSelectedUID do nothing when given what they already hold.
 */
#include "TestPrintsControlBar.h"

#include "DimsStore.h"
#include "LazyList.h"
#include "PrinterRow.h"
#include "Widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// The picker's only choices; any other starting dpi falls back to the first one.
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

    // The rows take the height they need while the screen has room for it; beyond that the list scrolls
    // in its own area, so that the labels below stay in view. Only the rows in view exist.
    m_list = new Tk::LazyList(
        [this] {
            auto* row = new PrinterRow;
            // The row's uid is read when the click happens, so a rebound row reports the printer
            // it shows now.
            connect(row, &PrinterRow::clicked, this, [this, row] { emit printerClicked(row->uid()); });
            return row;
        },
        [this](QWidget* row, int index) {
            const PrinterDTO& printer = m_printers.at(index);
            // A row is drawn selected only when m_selected holds its uid, and only the row at the
            // final index is marked last, so it loses its bottom gap.
            static_cast<PrinterRow*>(row)->bind(printer, {printerRowLines(printer.uid, *m_store),
                                                          m_selected && *m_selected == printer.uid,
                                                          index == m_printers.size() - 1});
        },
        this);
    m_list->setObjectName(QStringLiteral("printerRows"));
    m_list->setAccessibleName(caption->text());
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // With the viewport painting no background, the bar's own background shows between the rows'
    // rounded surfaces.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->hide(); // no printer yet: the caption alone
    bar->addWidget(m_list);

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
    // findData returns -1 for a dpi that is not listed, and max turns that into 0; a dpi of 250,
    // for example, selects "203 dpi".
    m_dpi->setCurrentIndex(std::max(0, m_dpi->findData(dpi)));
    pickerLayout->addWidget(pickerLabel);
    pickerLayout->addWidget(m_dpi, 1);
    controls->addWidget(picker, 0, Qt::AlignVCenter);
    // This connection is made after the items are added and the starting index is set, so neither
    // step emits dpiChosen.
    connect(m_dpi, &QComboBox::currentIndexChanged, this,
            [this](int index) { emit dpiChosen(m_dpi->itemData(index).toLongLong()); });

    m_copies = new Tk::CaptionStepper(this);
    m_copies->setObjectName(QStringLiteral("copiesStepper"));
    m_copies->setSubject(QStringLiteral("Copies"));
    m_copies->setFixedWidth(160);
    // The stepper's text comes from copiesCaption; a value of 3, for example, reads "Copies: 3".
    m_copies->setCaption(copiesCaption);
    // The stepper is held to the header's limits, 1 to 10 copies.
    m_copies->setRange(int(minCopies), int(maxCopies));
    m_copies->setValue(int(copies));
    controls->addWidget(m_copies, 0, Qt::AlignVCenter);
    // The stepper's int value widens to the signal's qint64.
    connect(m_copies, &Tk::CaptionStepper::valueChanged, this,
            [this](int value) { emit copiesChosen(value); });
    controls->addStretch(1);
    bar->addLayout(controls);

    // A row redraws when any of its printer's cached settings changes.
    connect(store, &DimsStore::byUIDChanged, this, &TestPrintsControlBar::refreshRows);
    connect(store, &DimsStore::offsetByUIDChanged, this, &TestPrintsControlBar::refreshRows);
    connect(store, &DimsStore::qualityByUIDChanged, this, &TestPrintsControlBar::refreshRows);
}

void TestPrintsControlBar::setPrinters(const QList<PrinterDTO>& printers) {
    // An equal list returns early, so the built rows are neither counted nor bound again.
    if (printers == m_printers)
        return;
    m_printers = printers;
    // The binder reads m_printers.at(index), so the list is replaced before the count is set and
    // no row is bound against the old printers.
    m_list->setCount(int(printers.size()));
    // With no printers the list is hidden and the caption stands alone.
    m_list->setVisible(!printers.isEmpty());
}

void TestPrintsControlBar::setSelectedUID(const std::optional<QString>& uid) {
    // Two empty optionals compare equal, so clearing a selection that is already clear causes no
    // rebind.
    if (uid == m_selected)
        return;
    m_selected = uid;
    // Every built row is rebound, because both the row that was selected and the one that is
    // selected now change their look.
    m_list->rebindAll();
}

void TestPrintsControlBar::refreshRows(const QString& uid) {
    // Only the rows in view show settings; a printer out of view reads the cache when it is bound.
    for (QWidget* row : m_list->builtRows())
        if (static_cast<PrinterRow*>(row)->uid() == uid)
            m_list->rebind(m_list->indexOf(row));
}
