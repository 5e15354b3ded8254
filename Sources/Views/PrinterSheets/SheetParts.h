#pragma once

// Small pieces the printer sheets share: fixed-width row titles, icon lines, red error lines and
// titled stepper rows.

#include "AgentErrors.h"
#include "Style.h"
#include "Widgets.h"

#include <QCoroTask>

#include <optional>

class QHBoxLayout;

namespace SheetParts {

// A title in a frame of `width` points, leading-aligned (the rows' left column).
QLabel* rowTitle(const QString& text, int width, Tk::TextStyle style = Tk::TextStyle::Body,
                 Tk::Color color = Tk::Color::Primary);

// A row of a symbol and a footnote text, both in `color`.
QWidget* iconLine(const QString& symbolName, const QString& text, Tk::Color color);

// A line in red for a failure text (footnote unless told otherwise), wrapping anywhere, selectable.
Tk::WrapLabel* errorLine(const QString& objectName, Tk::TextStyle style = Tk::TextStyle::Footnote);

// Shows the failure text on its line, bounded and bidi-safe, or hides the line when there is none.
void showError(QLabel* line, const std::optional<QString>& error);

// A horizontal row: a titled left column of `width`, then the stepper.
QWidget* stepperRow(const QString& title, int width, Tk::CaptionStepper* stepper);

// A request's reply, or the text of its failure.
template <class T> struct Outcome {
    std::optional<T> value;
    QString error;
};

// Awaits the request and catches its failure: the sheets' operations never throw.
template <class T> QCoro::Task<Outcome<T>> attempt(QCoro::Task<T> request) {
    Outcome<T> outcome;
    try {
        outcome.value = co_await std::move(request);
    } catch (const std::exception& e) {
        outcome.error = errorText(e);
    }
    co_return outcome;
}

} // namespace SheetParts
