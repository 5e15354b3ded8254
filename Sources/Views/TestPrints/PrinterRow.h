#pragma once

// A selectable printer row of the Test prints control bar: radio symbol, name, connection badge,
// preset pill and the printer's cached geometry, offset and quality from DimsStore.

#include "Records.h"

#include "Widgets.h"

#include <QAbstractButton>
#include <QLabel>

class DimsStore;
class QPainter;
class QVBoxLayout;

// The row's selectable look: a rounded, lightly filled surface, outlined in the accent colour when
// the row is the selected printer.
struct PrinterRowSurface {
    bool isSelected = false;
    void fallbackBody(QPainter& painter, const QRectF& rect) const;
};

// The texts of a row's optional lines; an absent line is an empty text.
struct PrinterRowLines {
    QString geometry;
    QString offset;
    bool offsetCentred = false; // "Print position: centred (no shift)", drawn in the tertiary colour
    QString quality;
    QString preset; // the matching preset's label, empty when none
};
PrinterRowLines printerRowLines(const QString& uid, const DimsStore& store);

class PrinterRow : public QAbstractButton {
    Q_OBJECT
public:
    PrinterRow(const PrinterDTO& printer, DimsStore* store, QWidget* parent = nullptr);

    const PrinterDTO& printer() const { return m_printer; }
    bool isSelectedRow() const { return m_surface.isSelected; }
    void setSelectedRow(bool selected);
    // Re-reads the printer's entries from the store.
    void refreshLines();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    PrinterDTO m_printer;
    DimsStore* m_store;
    PrinterRowSurface m_surface;
    QLabel* m_radio;
    Tk::Pill* m_pill;
    QLabel* m_geometry;
    QLabel* m_offset;
    QLabel* m_quality;
};
