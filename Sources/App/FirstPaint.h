#pragma once

// Ends the event loop right after a window's first frame is painted: how start-up is timed, the same
// way for this window and for the bare window it is compared with.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

inline void quitAfterFirstPaint(QWidget* window) {
    struct Watcher : QObject {
        using QObject::QObject;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                watched->removeEventFilter(this);
                // A zero timer runs once the whole frame is painted and flushed.
                QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
                deleteLater();
            }
            return false;
        }
    };
    window->installEventFilter(new Watcher(window));
}
