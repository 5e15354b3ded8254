/*
 * Pairs a 90-wide caption column with a line edit and passes the edit's text through, so owners
 * never reach into the inner QLineEdit.
 */
#include "LabeledTextField.h"

#include "SheetParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

LabeledTextField::LabeledTextField(const QString& label, const QString& placeholder, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = SheetParts::rowTitle(label, 90);
    layout->addWidget(m_label);
    m_edit = new QLineEdit;
    m_edit->setPlaceholderText(placeholder);
    m_edit->setObjectName(QStringLiteral("field"));
    layout->addWidget(m_edit, 1);
    m_label->setBuddy(m_edit); // a screen reader names the field by its caption
    // Forwarded for programmatic changes as well as typed ones, so setText also notifies
    // listeners.
    connect(m_edit, &QLineEdit::textChanged, this, &LabeledTextField::textChanged);
}

QString LabeledTextField::text() const {
    return m_edit->text();
}

void LabeledTextField::setText(const QString& text) {
    m_edit->setText(text);
}
