#pragma once

// One sample label in the Test prints list: its three texts, its print status mark and Print.

#include "TestPrintsView.h"

#include <QFrame>

class QLabel;
class QPushButton;
namespace Tk {
class Spinner;
}

class DemoRow : public QFrame {
    Q_OBJECT
public:
    explicit DemoRow(const DemoItem& demo, QWidget* parent = nullptr);

    const DemoItem& demo() const { return m_demo; }
    void setState(const TestPrintsView::PrintRowState& state, bool printDisabled);
    QPushButton* printButton() const { return m_print; }

signals:
    void printClicked(const DemoItem& demo);

private:
    DemoItem m_demo;
    Tk::Spinner* m_sending;
    QLabel* m_sent;
    QLabel* m_failed;
    QPushButton* m_print;
};
