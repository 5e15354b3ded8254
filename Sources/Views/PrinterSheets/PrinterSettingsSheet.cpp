/*
 * Builds the frame every printer settings sheet shares: a loading row and an editing area stacked
 * in the body, with the editing area holding the controls layout that addStepper fills. A subclass
 * constructor adds its rows and then calls finishForm, which appends the save error, the Saved
 * line and the footer buttons. updateView uses all three of those, so it must not run before
 * finishForm. The first show starts load once, and the loading, saving, saved and save-error flags
 * that load and runSave set decide which parts updateView shows.
 */
#include "PrinterSettingsSheet.h"

#include <QLabel>
#include <QVBoxLayout>

PrinterSettingsSheet::PrinterSettingsSheet(DimsStore* store, PrinterDTO printer, QWidget* parent, int width,
                                           const QString& title, const QString& loadingText,
                                           const QString& savedText)
    : Tk::SheetFrame(parent, width, title, printer.name)
    , m_store(store)
    , m_printer(std::move(printer))
    , m_savedText(savedText) {
    body()->setSpacing(16);
    m_loadingRow = loadingRow(loadingText);
    body()->addWidget(m_loadingRow);

    m_editingArea = new QWidget;
    m_editingArea->setObjectName(QStringLiteral("editing"));
    m_editingLayout = new QVBoxLayout(m_editingArea);
    m_editingLayout->setContentsMargins(0, 0, 0, 0);
    m_editingLayout->setSpacing(16);
    m_controls = new QVBoxLayout;
    m_controls->setSpacing(14);
    m_editingLayout->addLayout(m_controls);
    body()->addWidget(m_editingArea);
}

Tk::CaptionStepper* PrinterSettingsSheet::addStepper(const QString& title, int titleWidth,
                                                     const char* objectName, int minimum, int maximum,
                                                     qint64* value, Tk::CaptionStepper::Caption caption) {
    auto* stepper = new Tk::CaptionStepper;
    stepper->setObjectName(QString::fromLatin1(objectName));
    stepper->setCaption(std::move(caption));
    stepper->setRange(minimum, maximum);
    // Each stepper writes into the subclass's field through the pointer and redraws through the
    // virtual updateView, which pushes the field back into the stepper; the pointed-to field must
    // live as long as the stepper.
    connect(stepper, &Tk::CaptionStepper::valueChanged, this, [this, value](int v) {
        *value = v;
        updateView();
    });
    m_controls->addWidget(SheetParts::stepperRow(title, titleWidth, stepper));
    m_steppers.append(stepper);
    // The whole list is realigned on every addition, so each new row takes part in the alignment
    // of the earlier ones.
    Tk::alignCaptionColumns(m_steppers);
    return stepper;
}

void PrinterSettingsSheet::finishForm() {
    m_saveErrorLabel = SheetParts::errorLine(QStringLiteral("saveError"));
    m_editingLayout->addWidget(m_saveErrorLabel);
    m_savedRow = SheetParts::iconLine(QStringLiteral("checkmark.circle.fill"), m_savedText, Tk::Color::Green);
    m_savedRow->setObjectName(QStringLiteral("savedLabel"));
    m_editingLayout->addWidget(m_savedRow);

    addCancelButton(QStringLiteral("Cancel"));
    m_save = addDefaultButton(QStringLiteral("Save"));
    connect(m_save, &QPushButton::clicked, this, [this] {
        // Save is disabled while reading or saving and busy while saving, so clicks in those
        // states are dropped and a second save cannot start over the first.
        if (m_save->isEnabled() && !m_save->isBusy())
            save();
    });
}

void PrinterSettingsSheet::showEvent(QShowEvent* e) {
    Tk::SheetFrame::showEvent(e);
    // m_started limits the read to the first show; hiding and showing the sheet again does not
    // read the printer a second time.
    if (!m_started) {
        m_started = true;
        load();
    }
}

void PrinterSettingsSheet::updateView() {
    m_loadingRow->setVisible(m_loading);
    m_editingArea->setVisible(!m_loading);
    SheetParts::showError(m_saveErrorLabel, m_saveError);
    m_savedRow->setVisible(m_saved);
    m_save->setBusy(m_saving);
    // Save stays disabled until the subclass's load clears m_loading, and again for as long as a
    // save runs.
    m_save->setEnabled(!m_loading && !m_saving);
}
