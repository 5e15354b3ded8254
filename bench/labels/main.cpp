// What a failure box costs the window when an error body of many megabytes reaches it: laid out, shown
// and painted, once bounded by shownText() as the screens pass it, once whole as a screen that forgot
// would, beside a plain word-wrapped label given the same whole text.
//
//   QT_QPA_PLATFORM=offscreen bench_labels [megabytes]

#include "AgentText.h"
#include "Widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

namespace {

// Milliseconds from setting the text until the window has laid it out and painted it.
qint64 shown(QApplication& app, const std::function<QLabel*(QVBoxLayout*)>& make, const QString& text) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QLabel* label = make(layout);
    window.resize(700, 500);
    window.show();
    app.processEvents();
    QElapsedTimer timer;
    timer.start();
    label->setText(text);
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        app.processEvents();
    }
    window.grab();
    return timer.elapsed();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 1;
    QString body = QStringLiteral("HTTP 500: ");
    while (body.size() < qsizetype(megabytes * 1024 * 1024))
        body += QStringLiteral("printer refused the request ");

    const auto failureBox = [](QVBoxLayout* layout) {
        Tk::GroupBox* box = new Tk::FailureBox(QStringLiteral("Couldn't load logs"));
        layout->addWidget(box);
        return box->findChild<QLabel*>(QStringLiteral("errorText"));
    };
    const auto plainLabel = [](QVBoxLayout* layout) {
        QLabel* label = Tk::label(QString());
        label->setWordWrap(true);
        layout->addWidget(label);
        return label;
    };
    std::printf("%.1f MB error body, from setText() to painted:\n", megabytes);
    std::printf("  failure box, bounded by shownText(): %lld ms\n", shown(app, failureBox, shownText(body)));
    std::printf("  failure box, given it whole:         %lld ms\n", shown(app, failureBox, body));
    std::printf("  word-wrapped QLabel, given it whole: %lld ms\n", shown(app, plainLabel, body));
}
