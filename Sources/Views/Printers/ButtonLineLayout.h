#pragma once

// The button line of a printer row: the buttons from the leading edge, and a message at the trailing end
// of the same line while there is room for it beside them; in a row too narrow for that, the message
// takes a line of its own under the buttons, so that it never squeezes them and is never squeezed to
// nothing itself.

#include <QLayout>

#include <memory>

class ButtonLineLayout : public QLayout {
public:
    // `buttons` keeps its preferred width; `message` may be hidden, and wraps at the width it gets.
    ButtonLineLayout(QWidget* buttons, QWidget* message, QWidget* parent);
    ~ButtonLineLayout() override;

    // Where the message starts when it has a line of its own, so that it lines up under the text.
    void setMessageInset(int inset) { m_inset = inset; }

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    struct Placement {
        QRect buttons;
        QRect message; // empty while the message is hidden
    };
    Placement place(const QRect& rect) const;
    bool messageShown() const;

    std::unique_ptr<QLayoutItem> m_buttons;
    std::unique_ptr<QLayoutItem> m_message;
    int m_inset = 0;
};
