#pragma once

// Print speed and darkness of one printer: read when the sheet opens, saved on the printer.

#include "QualityPresets.h"
#include "Records.h"
#include "Widgets.h"

#include <QCoroTask>

class DimsStore;
class QLabel;

class QualitySheet : public Tk::SheetFrame {
    Q_OBJECT
public:
    using Preset = QualityPreset;
    static const QList<Preset>& presets() { return qualityPresets(); }

    QualitySheet(DimsStore* store, PrinterDTO printer, QWidget* parent);

    QCoro::Task<> load();
    QCoro::Task<> save();

    qint64 speed() const { return m_speed; }
    qint64 darkness() const { return m_darkness; }
    bool isLoading() const { return m_isLoading; }
    bool isSaving() const { return m_isSaving; }
    const std::optional<QString>& loadError() const { return m_loadError; }

private:
    void setSpeed(qint64 value);
    void setDarkness(qint64 value);
    void updateView();

    DimsStore* m_store;
    PrinterDTO m_printer;
    qint64 m_speed = 6;
    qint64 m_darkness = 10;
    bool m_isLoading = true;
    bool m_isSaving = false;
    std::optional<QString> m_loadError;

    QWidget* m_loadingRow = nullptr;
    QLabel* m_loadErrorLabel = nullptr;
    QWidget* m_form = nullptr;
    Tk::CaptionStepper* m_speedStepper = nullptr;
    Tk::CaptionStepper* m_darknessStepper = nullptr;
    Tk::BusyButton* m_save = nullptr;
};
