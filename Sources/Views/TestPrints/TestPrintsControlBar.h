#pragma once

// The upper part of the Test prints screen: the "Printer" caption with one selectable row per
// printer, the resolution picker and the copies stepper. It only shows what the screen hands it and
// reports the user's choices; the screen keeps the state.

#include "Records.h"

#include <QList>
#include <QWidget>

#include <optional>

class DimsStore;
class QComboBox;
namespace Tk {
class CaptionStepper;
class LazyList;
} // namespace Tk

class TestPrintsControlBar : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 minCopies = 1;
    static constexpr qint64 maxCopies = 10;

    TestPrintsControlBar(DimsStore* store, qint64 dpi, qint64 copies, QWidget* parent = nullptr);

    // Shows these printers when the list differs from the one shown.
    void setPrinters(const QList<PrinterDTO>& printers);
    // The row drawn selected: none when the uid matches no row.
    void setSelectedUID(const std::optional<QString>& uid);

signals:
    void printerClicked(const QString& uid);
    void dpiChosen(qint64 dpi);
    void copiesChosen(qint64 copies);

private:
    void refreshRows(const QString& uid);

    DimsStore* m_store;
    Tk::LazyList* m_list;
    QList<PrinterDTO> m_printers;
    std::optional<QString> m_selected;
    QComboBox* m_dpi;
    Tk::CaptionStepper* m_copies;
};
