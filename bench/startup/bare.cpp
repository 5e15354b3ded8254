// The yardstick of start-up: a bare window of the window's default size with a six-row sidebar list and
// an empty detail area, built from stock widgets only.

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
    window.resize(960, 680);
    window.show();
    return QApplication::exec();
}
