#pragma once

// One sample label in the Test prints list: its three texts, its print status mark and Print. The
// list makes the row once and binds it to one label after another; the row shows the values it is
// given and reports a Print click, and the screen decides what Print does.

#include "TestPrintsView.h"

#include <QFrame>

class QLabel;
class QPushButton;
namespace Tk {
class Spinner;
class WrapLabel;
} // namespace Tk

class DemoRow : public QFrame {
    Q_OBJECT
public:
    explicit DemoRow(QWidget* parent = nullptr);
    void bind(const DemoItem& demo, const TestPrintsView::PrintRowState& state, bool printDisabled);

    const DemoItem& demo() const { return m_demo; }
    QPushButton* printButton() const { return m_print; }

signals:
    void printClicked(const DemoItem& demo);

private:
    DemoItem m_demo;
    Tk::WrapLabel* m_title;
    Tk::WrapLabel* m_description;
    Tk::WrapLabel* m_labelSize;
    Tk::Spinner* m_sending;
    QLabel* m_sent;
    QLabel* m_failed;
    QPushButton* m_print;
};
