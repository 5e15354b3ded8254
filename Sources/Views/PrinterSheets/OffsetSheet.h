#pragma once

// Where one printer prints on the label, as an offset in dots: read from the printer when the sheet
// opens, changed with two steppers, and saved on the printer.

#include "PrinterSettingsSheet.h"

class OffsetSheet : public PrinterSettingsSheet {
    Q_OBJECT
public:
    OffsetSheet(DimsStore* store, PrinterDTO printer, QWidget* parent);

    // The stepper captions, converted at 8 dots per millimetre whatever the printer's resolution.
    static QString xDescription(qint64 dots);
    static QString yDescription(qint64 dots);

    qint64 xDots() const { return m_xDots; }
    qint64 yDots() const { return m_yDots; }

private:
    QCoro::Task<> load() override;
    QCoro::Task<> save() override;
    void updateView() override;

    qint64 m_xDots = 0;
    qint64 m_yDots = 0;

    Tk::CaptionStepper* m_xStepper = nullptr;
    Tk::CaptionStepper* m_yStepper = nullptr;
    QLabel* m_loadErrorLabel = nullptr;
    QPushButton* m_reset = nullptr;
};
