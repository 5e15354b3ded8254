#pragma once

// The expanded part of a ZPL row: "Truncated to 16 KB" when the agent cut the packet, the Copy ZPL
// button, and the packet's ZPL, selectable, in a scrolling text area. It lies over the block the
// row delegate leaves for it (which paints the tinted background behind it). The text area shows the
// ZPL as RowTexts gives it; Copy ZPL is reported with the packet's ZPL whole and unchanged, for the
// screen to put on the pasteboard.

#include "UnifiedLogEntry.h"

#include <QWidget>

class QPlainTextEdit;
class QToolButton;

class ZplBlock : public QWidget {
    Q_OBJECT
public:
    ZplBlock(const UnifiedLogEntry& packet, const QFont& monoCaption, QWidget* parent = nullptr);
    QPlainTextEdit* textArea() const { return m_text; }
    QToolButton* copyButton() const { return m_copy; }

signals:
    void copyRequested(const QString& zpl);

private:
    QString m_zpl;
    QPlainTextEdit* m_text;
    QToolButton* m_copy;
};
