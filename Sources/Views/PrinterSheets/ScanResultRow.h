#pragma once

// One printer found by a network scan, as a button covering the whole row: pressing it fills the
// manual fields of the add-printer sheet. The results list makes the row once and binds it to one
// result after another.

#include "Records.h"
#include "Style.h"

#include <QAbstractButton>

class QLabel;
namespace Tk {
class ElidedLabel;
class Pill;
} // namespace Tk

class ScanResultRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit ScanResultRow(QWidget* parent = nullptr);
    // `last`: the last row has no gap below it.
    void bind(const NetworkScanPrinter& result, bool last);

    const NetworkScanPrinter& result() const { return m_result; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The texts and symbol the row shows, for one result, as received (the row bounds them for display).
    static QString title(const NetworkScanPrinter& r);
    static QString caption(const NetworkScanPrinter& r);
    static QString symbolName(const NetworkScanPrinter& r);

protected:
    void paintEvent(QPaintEvent* e) override;
    // The row's pieces take no mouse events, so the row shows the whole of what they draw elided.
    bool event(QEvent* e) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QRect surfaceRect() const;

    NetworkScanPrinter m_result;
    bool m_last = false;
    Tk::FocusCue m_focusCue;
    QLabel* m_icon;
    Tk::ElidedLabel* m_title;
    Tk::ElidedLabel* m_caption;
    Tk::Pill* m_pill;
};
