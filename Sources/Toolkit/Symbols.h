#pragma once

// Symbol names of the screens ("arrow.clockwise", "checkmark.circle.fill", …) mapped to icons of the
// desktop's icon theme, with a drawn fallback so that every symbol shows something without a theme.

#include <QColor>
#include <QIcon>
#include <QString>

class QLabel;
class QWidget;

namespace Tk {

// The icon for a symbol name, tinted with `tint` when it is valid. Unknown names still give an icon.
QIcon symbol(const QString& name, const QColor& tint = QColor());
// A label showing the symbol at `pixelSize`, tinted. The symbol name is kept in the "symbol" property
// so that tests can read which symbol is shown.
QLabel* symbolLabel(const QString& name, const QColor& tint = QColor(), int pixelSize = 16,
                    QWidget* parent = nullptr);
void setSymbol(QLabel* label, const QString& name, const QColor& tint = QColor(), int pixelSize = 16);
// Every symbol name the window uses.
QStringList knownSymbols();

} // namespace Tk
