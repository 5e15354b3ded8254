#pragma once

// Print speed and darkness of one printer: read from the printer when the sheet opens, changed with
// two steppers or a preset, and saved on the printer.

#include "PrinterSettingsSheet.h"
#include "QualityPresets.h"

class QualitySheet : public PrinterSettingsSheet {
    Q_OBJECT
public:
    using Preset = QualityPreset;
    static const QList<Preset>& presets() { return qualityPresets(); }

    QualitySheet(DimsStore* store, PrinterDTO printer, QWidget* parent);

    qint64 speed() const { return m_speed; }
    qint64 darkness() const { return m_darkness; }

private:
    QCoro::Task<> load() override;
    QCoro::Task<> save() override;
    void updateView() override;
    void addPresetRow();

    qint64 m_speed = 6;
    qint64 m_darkness = 10; // not the "Default" preset's 20

    QWidget* m_loadErrorRow = nullptr;
    Tk::CaptionStepper* m_speedStepper = nullptr;
    Tk::CaptionStepper* m_darknessStepper = nullptr;
};
