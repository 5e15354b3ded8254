#pragma once

// A text field with its label in a fixed left column, as the add-printer sheet lines them up.

#include <QWidget>

class QLabel;
class QLineEdit;

class LabeledTextField : public QWidget {
    Q_OBJECT
public:
    LabeledTextField(const QString& label, const QString& placeholder, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QLabel* label() const { return m_label; }
    QLineEdit* lineEdit() const { return m_edit; }

signals:
    void textChanged(const QString& text);

private:
    QLabel* m_label;
    QLineEdit* m_edit;
};
