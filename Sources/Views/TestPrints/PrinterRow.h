#pragma once

// A selectable printer row of the Test prints control bar: radio symbol, name, connection badge,
// preset pill and the printer's cached geometry, offset and quality. The list makes the row once and
// binds it to one printer after another; the row shows the values it is given and reports a click
// (clicked()), and the control bar decides what the click selects.

#include "PrinterRowLines.h"
#include "Records.h"
#include "Style.h"

#include <QAbstractButton>

class QLabel;
class QPainter;
namespace Tk {
class ElidedLabel;
class Pill;
} // namespace Tk

// The row's selectable look: a rounded, lightly filled surface, outlined in the accent colour when
// the row is the selected printer.
struct PrinterRowSurface {
    bool isSelected = false;
    void fallbackBody(QPainter& painter, const QRectF& rect) const;
};

class PrinterRow : public QAbstractButton {
    Q_OBJECT
public:
    // What a row shows besides its printer.
    struct Context {
        PrinterRowLines lines;
        bool selected = false;
        bool last = false; // the last row has no gap below it
    };

    explicit PrinterRow(QWidget* parent = nullptr);
    void bind(const PrinterDTO& printer, const Context& context);

    const QString& uid() const { return m_uid; }
    bool isSelectedRow() const { return m_surface.isSelected; }

protected:
    void paintEvent(QPaintEvent* e) override;
    bool hitButton(const QPoint& pos) const override;
    bool event(QEvent* e) override;

private:
    QRect surfaceRect() const;

    QString m_uid;
    PrinterRowSurface m_surface;
    bool m_last = false;
    Tk::FocusCue m_focusCue;
    QLabel* m_radio;
    Tk::ElidedLabel* m_name;
    Tk::Pill* m_badge;
    QString m_badgeText; // whole, as m_badge may show it elided
    Tk::Pill* m_pill;
    Tk::ElidedLabel* m_geometry;
    Tk::ElidedLabel* m_offset;
    Tk::ElidedLabel* m_quality;
};
