/*
 * Gives the Seams function objects their default behaviour, each a thin wrapper over a Qt call:
 * the clipboard, a save file dialog, a warning message box and the desktop's URL opener. The
 * globals start out holding these defaults; tests assign their own functions, and reset() puts the
 * defaults back. proposedSavePath builds the path a save dialog opens at.
 */
#include "Seams.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QStandardPaths>

namespace Tk::Seams {

namespace {

void realSetPasteboardText(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

QString realSaveFileName(QWidget* parent, const QString& title, const QString& proposedPath) {
    return QFileDialog::getSaveFileName(parent, title, proposedPath);
}

void realWarningAlert(QWidget* parent, const QString& title, const QString& text) {
    // The title is both the window title and the main text, and `text` becomes the informative
    // text below it; plain text format keeps markup-like characters literal.
    QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(text);
    // Blocks until the user dismisses the box.
    box.exec();
}

bool realOpenUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

} // namespace

std::function<void(const QString& text)> setPasteboardText = realSetPasteboardText;
std::function<QString(QWidget* parent, const QString& title, const QString& proposedPath)> saveFileName =
    realSaveFileName;
std::function<void(QWidget* parent, const QString& title, const QString& text)> warningAlert =
    realWarningAlert;
std::function<bool(const QUrl& url)> openUrl = realOpenUrl;

// Each seam gets its default back, whatever a test assigned.
void reset() {
    setPasteboardText = realSetPasteboardText;
    saveFileName = realSaveFileName;
    warningAlert = realWarningAlert;
    openUrl = realOpenUrl;
}

} // namespace Tk::Seams

namespace Tk {

QString proposedSavePath(const QString& fileName) {
    // The Documents location is named even when the folder is missing, and a panel asked to open in a
    // missing folder opens in the process's working directory instead.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty location or a missing folder both fall back to home: with Documents missing,
    // "report.txt" gives the home folder's report.txt.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(fileName);
}

} // namespace Tk
