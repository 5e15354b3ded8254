#pragma once

// The diagnostics report as the sheet shows it: monospaced, selectable with the mouse and copyable,
// without a caret (nothing in it can be edited), scrolling, as high as its text within the box's limits.
// A report of many megabytes never freezes the window: it is handed to the view a slice per turn of the
// event loop, and a line longer than a few thousand characters is shown in pieces, each starting a line
// of the view, since the view lays out a whole line whenever it changes or shows. Copying a selection
// joins the pieces again.

#include "Style.h"

#include <QPlainTextEdit>
#include <QTimer>

class ReportView : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int minHeight = 320;
    static constexpr int maxHeight = 520;
    // The most characters of one report line that one line of the view holds.
    static constexpr qsizetype longestPiece = 4096;

    ReportView();
    // Shows the text as given, never read as markup, its direction marks made visible.
    void setReport(const QString& text);
    bool isFilling() const { return m_feed.isActive(); }

protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* e) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    void feed();
    void fitHeight();

    QString m_pending;
    qsizetype m_fed = 0;
    qsizetype m_lineLength = 0; // characters of the report's current line already in the view's last line
    QTimer m_feed;
    Tk::FocusCue m_focusCue;
};
