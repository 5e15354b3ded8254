// The yardstick of start-up: a bare window of the same size with a six-row sidebar list and an empty
// detail area, built from stock widgets only. Ends after its first painted frame when asked to, as the
// real window does.

#include "FirstPaint.h"

#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QSplitter>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.setMinimumSize(720, 480);
    auto* splitter = new QSplitter(&window);
    auto* sidebar = new QListWidget(splitter);
    sidebar->setMinimumWidth(180);
    for (const char* name : {"Status", "Domains", "Printers", "Test prints", "Logs", "About"})
        sidebar->addItem(QString::fromLatin1(name));
    sidebar->setCurrentRow(0);
    splitter->addWidget(sidebar);
    splitter->addWidget(new QWidget(splitter));
    splitter->setSizes({200, 760});
    window.setCentralWidget(splitter);
    window.resize(960, 640);
    if (qEnvironmentVariableIsSet("VELM_TEST_QUIT_AFTER_PAINT"))
        quitAfterFirstPaint(&window);
    window.show();
    return QApplication::exec();
}
