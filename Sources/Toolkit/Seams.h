#pragma once

// Seams for what tests must replace: the pasteboard, the save panel, the warning alert, opening a URL.
// Production code calls these; tests assign their own functions and restore with reset().

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace Tk::Seams {

// Clears the general pasteboard, then puts plain text on it.
extern std::function<void(const QString& text)> setPasteboardText;
// Asks where to save, opening at `proposedPath` (its folder, its file name filled in); returns the
// chosen path, or an empty text when the user cancelled.
extern std::function<QString(QWidget* parent, const QString& title, const QString& proposedPath)>
    saveFileName;
// A modal warning alert with a title and an informative text.
extern std::function<void(QWidget* parent, const QString& title, const QString& text)> warningAlert;
// Opens a URL with the desktop; the result says whether something opened it.
extern std::function<bool(const QUrl& url)> openUrl;

void reset(); // back to the real implementations

} // namespace Tk::Seams

namespace Tk {

// Where a save panel proposes to save a file named `fileName`: in the Documents folder when it
// exists, else in the home folder.
QString proposedSavePath(const QString& fileName);

} // namespace Tk
