#include "Seams.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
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

QString realSaveFileName(QWidget* parent, const QString& title, const QString& proposedName) {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    return QFileDialog::getSaveFileName(parent, title, dir + QLatin1Char('/') + proposedName);
}

void realWarningAlert(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(text);
    box.exec();
}

bool realOpenUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

} // namespace

std::function<void(const QString& text)> setPasteboardText = realSetPasteboardText;
std::function<QString(QWidget* parent, const QString& title, const QString& proposedName)> saveFileName =
    realSaveFileName;
std::function<void(QWidget* parent, const QString& title, const QString& text)> warningAlert =
    realWarningAlert;
std::function<bool(const QUrl& url)> openUrl = realOpenUrl;

void reset() {
    setPasteboardText = realSetPasteboardText;
    saveFileName = realSaveFileName;
    warningAlert = realWarningAlert;
    openUrl = realOpenUrl;
}

} // namespace Tk::Seams
