/*
 * Builds the small widgets the printer sheets share from the toolkit's labels and symbols; the row
 * widgets are made without a parent, so the caller's layout takes them over. stepperRow reuses
 * rowTitle for its left column, and showError drives a line made by errorLine, setting both its
 * visibility and its text.
 */
#include "SheetParts.h"

#include "AgentText.h"
#include "Symbols.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

namespace SheetParts {

QLabel* rowTitle(const QString& text, int width, Tk::TextStyle style, Tk::Color color) {
    QLabel* title = Tk::label(text, style, Tk::Weight::Regular, color);
    title->setFixedWidth(width);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return title;
}

QWidget* iconLine(const QString& symbolName, const QString& text, Tk::Color color) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QLabel* text_ = Tk::label(text, Tk::TextStyle::Footnote, Tk::Weight::Regular, color);
    text_->setObjectName(QStringLiteral("text"));
    text_->setWordWrap(true);
    // The symbol is as tall as one line of footnote text, and AlignTop keeps it beside the first
    // line when the text wraps to several.
    const int iconSize = QFontMetrics(Tk::font(Tk::TextStyle::Footnote)).height();
    layout->addWidget(Tk::symbolLabel(symbolName, Tk::color(color), iconSize), 0, Qt::AlignTop);
    layout->addWidget(text_, 1);
    return row;
}

Tk::WrapLabel* errorLine(const QString& objectName, Tk::TextStyle style) {
    Tk::WrapLabel* line = Tk::wrapLabel(QString(), style, Tk::Weight::Regular, Tk::Color::Red);
    line->setObjectName(objectName);
    Tk::makeSelectable(line);
    return line;
}

void showError(QLabel* line, const std::optional<QString>& error) {
    // Visibility follows the optional alone: an absent error hides and clears the line, while a
    // present string, even an empty one, keeps it visible.
    line->setVisible(error.has_value());
    line->setText(error ? shownText(*error) : QString());
}

QWidget* stepperRow(const QString& title, int width, Tk::CaptionStepper* stepper) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rowTitle(title, width));
    layout->addWidget(stepper, 1);
    // The stepper is told the row's title as its subject; stretch factor 1 gives it all the width
    // left after the fixed title column.
    stepper->setSubject(title);
    return row;
}

} // namespace SheetParts
