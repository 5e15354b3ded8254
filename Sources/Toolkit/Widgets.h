#pragma once

// The pieces the screens share, so that no screen invents its own look.

#include "Style.h"
#include "TextLabels.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <functional>

class QVBoxLayout;
class QHBoxLayout;
class QSpinBox;
class QButtonGroup;
class QKeySequence;

namespace Tk {

// A rounded, lightly filled box; with a title (headline) above its content when the title is not empty.
class GroupBox : public QFrame {
    Q_OBJECT
public:
    explicit GroupBox(const QString& title = QString(), QWidget* parent = nullptr);
    QVBoxLayout* content() const { return m_content; }
    QLabel* titleLabel() const { return m_title; } // null when untitled

private:
    QLabel* m_title = nullptr;
    QVBoxLayout* m_content = nullptr;
};

// The screens' one failure box: titled with what failed, the error in callout, secondary colour, wrapped
// (anywhere inside a word wider than the box) and selectable (from its first click: the text document
// of selectable text is built only then). The message label is a WrapLabel named "errorText".
class FailureBox : public GroupBox {
    Q_OBJECT
public:
    explicit FailureBox(const QString& title, const QString& message = QString(), QWidget* parent = nullptr);
    // Shows the error as any agent text is shown: bounded, its direction marks visible.
    void setMessage(const QString& message);
    WrapLabel* messageLabel() const { return m_message; }

private:
    WrapLabel* m_message;
};
// The untitled empty box: a headline line and a callout line in secondary colour.
GroupBox* emptyBox(const QString& headline, const QString& message, QWidget* parent = nullptr);

// A capsule with a tinted background and text in the tint's colour (caption, semibold by default).
// setTagShape() turns it into the rows' tag: caption 2, bold, padded, on the tint at 20 % in a
// rounded rectangle of the given corner radius. Its width is its text's; given a horizontal size
// policy that may shrink (or a maximum width), a text that does not fit is elided.
class Pill : public ElidedLabel {
    Q_OBJECT
public:
    Pill(const QString& text, const QColor& tint, QWidget* parent = nullptr);
    void setTint(const QColor& tint);
    QColor tint() const { return m_tint; }
    void setTagShape(qreal cornerRadius, int horizontalPadding = 6, int verticalPadding = 2);
    void setFillOpacity(qreal opacity);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor m_tint;
    qreal m_cornerRadius = -1; // negative: a capsule
    qreal m_fillOpacity = 0.16;
};

// A hairline between the rows of a box.
class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
};

// A small indeterminate progress indicator; spins while visible.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(QWidget* parent = nullptr, int size = 16);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    int m_size;
    int m_angle = 0;
    int m_timer = 0;
};

// A small spinner with a line of text beside it: what a screen, a sheet or a row shows while it waits
// ("Enumerating printers…", "Checking status…"); without text, the spinner alone. Spacing 6, no margins
// of its own; the text is plain, in the given style and colour, and never elided.
class ProgressRow : public QWidget {
    Q_OBJECT
public:
    explicit ProgressRow(const QString& text, TextStyle style = TextStyle::Callout,
                         Color color = Color::Secondary, int spinnerSize = 16, QWidget* parent = nullptr);
    QLabel* label() const { return m_label; } // null without text

private:
    QLabel* m_label = nullptr;
};

// A button whose label is, while busy, a spinner (the Add, Save and Revoke buttons) or a spinner and a
// text (setBusyText(): "Calibrating…", "Scanning…"), laid over the emptied button and centred in it.
// The button keeps at least its idle width, so the row does not jump while it is busy. A screen reader
// hears the busy text, or the idle text while the spinner shows alone.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    explicit BusyButton(const QString& text, QWidget* parent = nullptr);
    explicit BusyButton(const QIcon& icon, const QString& text, QWidget* parent = nullptr);
    void setBusyText(const QString& text, int spinnerSize = 12);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // What shows while busy; named by the owner when a test looks for it.
    ProgressRow* busyIndicator() const { return m_indicator; }

private:
    ProgressRow* m_indicator = nullptr;
    QString m_text;
    QString m_name; // the accessible name it had before it was busy
    QIcon m_icon;
    bool m_busy = false;
};

// A stepper (− / +) after a caption that tells its value ("Copies: 3"). The caption column is as wide
// as the widest caption over the range, so the buttons stand still whatever the value: a person can
// click on without following them. A value shown from outside the range whose caption is wider still
// is elided, and shown whole in its tooltip.
class CaptionStepper : public QWidget {
    Q_OBJECT
public:
    using Caption = std::function<QString(qint64)>;
    explicit CaptionStepper(QWidget* parent = nullptr);
    // The caption (plain text) of any value, in range or not.
    void setCaption(Caption caption);
    void setRange(int minimum, int maximum);
    void setValue(int value); // clamped to the range; emits valueChanged when it changes
    // Shows a value the owner holds, which may lie outside the range, without emitting valueChanged; the
    // buttons step from the nearest value in the range.
    void showValue(qint64 value);
    // The caption column is at least this wide, so that steppers stacked in one form line up their
    // buttons (see alignCaptionColumns()).
    void setMinimumCaptionWidth(int width);
    // What the stepper changes, as its row calls it ("Speed"): a screen reader names the stepper so, and
    // its buttons "Decrease Speed" and "Increase Speed" (without it, "Decrement" and "Increment").
    void setSubject(const QString& subject);
    int value() const { return m_value; }
    ElidedLabel* captionLabel() const { return m_caption; }
    QPushButton* decrementButton() const { return m_minus; }
    QPushButton* incrementButton() const { return m_plus; }

signals:
    void valueChanged(int value);

protected:
    void changeEvent(QEvent* e) override;

private:
    void update();
    void fitCaptionColumn();
    ElidedLabel* m_caption;
    QPushButton* m_minus;
    QPushButton* m_plus;
    Caption m_captionOf;
    int m_captionFloor = 0;
    int m_min = 0, m_max = 100, m_value = 0;
    qint64 m_shown = 0;
};

// Gives the steppers one caption column, as wide as the widest of theirs, so that the buttons of
// stacked steppers stand in one column.
void alignCaptionColumns(const QList<CaptionStepper*>& steppers);

// An on/off switch drawn as a toggle; Space flips it. Reached by the keyboard, it shows a focus ring
// around its track, clear of it, so that the ring shows against the window in both positions.
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    FocusCue m_focusCue;
};

// A segmented control: joined segments of equal width, each a word with an optional symbol before it,
// the chosen one in the selection colour of the window's lists. One stop for Tab, where it shows a focus
// ring; the arrow keys, Home and End move the choice. A click chooses without taking the focus.
class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedPicker(QWidget* parent = nullptr);
    void addSegment(const QString& text, const QString& symbolName = QString());
    void setCurrentIndex(int index);
    int currentIndex() const;
    QAbstractButton* segment(int index) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentIndexChanged(int index); // the user's choice

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void choose(int index);
    int segmentWidth() const;
    int segmentHeight() const;
    void placeSegments();
    QButtonGroup* m_group;
    FocusCue m_focusCue;
};

// A disclosure triangle with a title that shows or hides its content.
class DisclosureGroup : public QWidget {
    Q_OBJECT
public:
    explicit DisclosureGroup(const QString& title, QWidget* parent = nullptr);
    QVBoxLayout* content() const { return m_content; }
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    QAbstractButton* toggleButton() const { return m_toggle; }

signals:
    void expandedChanged(bool expanded);

private:
    QAbstractButton* m_toggle;
    QWidget* m_body;
    QVBoxLayout* m_content;
    bool m_expanded = false;
};

// The header of a screen: title in large title, bold; a spacer; optionally the Refresh button
// ("Refresh", symbol "arrow.clockwise", objectName "refreshButton") with a tooltip.
class ScreenHeader : public QWidget {
    Q_OBJECT
public:
    explicit ScreenHeader(const QString& title, const QString& refreshTooltip = QString(),
                          QWidget* parent = nullptr);
    QPushButton* refreshButton() const { return m_refresh; } // null when built without one
    QHBoxLayout* trailing() const { return m_layout; }

private:
    QHBoxLayout* m_layout;
    QPushButton* m_refresh = nullptr;
};

// Shows or hides a part. A part that is to show and was never hidden is left alone: showing it before its
// window shows would polish it and lay it out at once, work the window's first show does again.
void setShown(QWidget* part, bool shown);

// The frame of a screen: a vertical stack padded 24, with the given spacing, top-leading.
QVBoxLayout* screenLayout(QWidget* screen, int spacing);

// Runs `action` on the platform's Refresh key sequence (and Ctrl+R), the desktop form of pull-to-refresh.
void addRefreshShortcut(QWidget* screen, std::function<void()> action);

// A dialog whose height is always its content's at its width, wrapped lines included: it grows and
// shrinks as parts show, hide or change. (A window takes its layout's minimum height, which knows
// nothing of wrapped lines.) The width is the owner's to fix.
class FittedDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    // The height the content needs at the dialog's width.
    int contentHeight() const;
    void setVisible(bool visible) override;

protected:
    bool event(QEvent* e) override;

private:
    void fitHeight();
};

// A window-modal confirmation dialog: title, message (both wrapped, anywhere in a word wider than the
// dialog), a destructive action and Cancel. objectNames: "confirmDialog", labels "confirmTitle" and
// "confirmMessage", buttons "confirmButton" and "cancelButton". Deletes itself on close.
class ConfirmationDialog : public FittedDialog {
    Q_OBJECT
public:
    ConfirmationDialog(QWidget* parent, const QString& title, const QString& message,
                       const QString& actionText, bool destructive = true,
                       const QString& cancelText = QStringLiteral("Cancel"));
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void confirmed();
    void cancelled();

private:
    QPushButton* m_confirm;
    QPushButton* m_cancel;
};

// The frame of a sheet: a window-modal dialog of fixed width, padded 20; a header with the title in
// title 2, bold, a spacer and the printer's name (callout, secondary, elided at its end) when given; the
// body; a footer. Its height is its content's (FittedDialog). The cancel button answers Escape; the
// default button answers Return. Closing by any means emits closed() once. Deletes itself on close.
// objectNames: "sheetTitle", "sheetPrinterName".
class SheetFrame : public FittedDialog {
    Q_OBJECT
public:
    SheetFrame(QWidget* parent, int width, const QString& title, const QString& printerName = QString());
    QVBoxLayout* body() const { return m_body; }
    QHBoxLayout* footer() const { return m_footer; }
    QPushButton* addCancelButton(const QString& text = QStringLiteral("Cancel")); // objectName "cancelButton"
    BusyButton* addDefaultButton(const QString& text); // objectName "defaultButton"
    // A loading row: small spinner and text, padded 24 above and below.
    ProgressRow* loadingRow(const QString& text);

signals:
    void closed();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

private:
    QVBoxLayout* m_body;
    QHBoxLayout* m_footer;
    QPushButton* m_cancel = nullptr;
    BusyButton* m_default = nullptr;
    bool m_closedEmitted = false;
};

} // namespace Tk
