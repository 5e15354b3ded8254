#pragma once

// One printer found by a network scan, as a button covering the whole row: pressing it fills the
// manual fields of the add-printer sheet.

#include "Records.h"

#include <QAbstractButton>

class ScanResultRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit ScanResultRow(const NetworkScanPrinter& result, QWidget* parent = nullptr);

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

private:
    NetworkScanPrinter m_result;
};
