#pragma once

// The print offset of one printer, in dots: read when the sheet opens, saved on the printer.

#include "Records.h"
#include "Widgets.h"

#include <QCoroTask>

class DimsStore;
class QLabel;

class OffsetSheet : public Tk::SheetFrame {
    Q_OBJECT
public:
    OffsetSheet(DimsStore* store, PrinterDTO printer, QWidget* parent);

    QCoro::Task<> load();
    QCoro::Task<> save();

    // "0 dots — centred", "+12 dots right (≈ 1.5 mm)" and the like; 8 dots per millimetre.
    static QString xDescription(qint64 dots);
    static QString yDescription(qint64 dots);

    qint64 xDots() const { return m_xDots; }
    qint64 yDots() const { return m_yDots; }
    bool isLoading() const { return m_isLoading; }
    bool isSaving() const { return m_isSaving; }
    const std::optional<QString>& loadError() const { return m_loadError; }

private:
    void updateView();

    DimsStore* m_store;
    PrinterDTO m_printer;
    qint64 m_xDots = 0;
    qint64 m_yDots = 0;
    bool m_isLoading = true;
    bool m_isSaving = false;
    std::optional<QString> m_loadError;

    QWidget* m_loadingRow = nullptr;
    QLabel* m_loadErrorLabel = nullptr;
    QWidget* m_form = nullptr;
    Tk::CaptionStepper* m_xStepper = nullptr;
    Tk::CaptionStepper* m_yStepper = nullptr;
    Tk::BusyButton* m_save = nullptr;
};
