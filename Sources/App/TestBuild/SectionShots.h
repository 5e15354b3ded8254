#pragma once

// The screenshot seam of the program: a picture of the window, named after the section shown, once
// the first section and each section selected later have settled. Settled means nothing is left to do:
// no request to the agent is open, no reply is being read on a worker, and a whole turn of the event
// loop has passed without delivering any event to the widgets (a list builds its rows and a layout
// settles over several turns, each one posting the next).

#include "AgentClient.h"
#include "VelmoraBrowserAgentUIApp.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMainWindow>
#include <QThreadPool>
#include <QTimer>

class SectionShots : public QObject {
public:
    SectionShots(VelmoraBrowserAgentUIApp& app, QString folder)
        : QObject(app.window())
        , m_app(app)
        , m_folder(std::move(folder)) {
        connect(&app, &VelmoraBrowserAgentUIApp::selectionChanged, this, [this] { m_pending = true; });
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                &SectionShots::check);
        QCoreApplication::instance()->installEventFilter(this);
        m_recheck.setSingleShot(true);
        m_recheck.setInterval(5);
        connect(&m_recheck, &QTimer::timeout, this, &SectionShots::check);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Timers alone change nothing on screen; what they start shows up as other events.
        if (watched != this && event->type() != QEvent::Timer)
            ++m_delivered;
        return false;
    }

private:
    // Before the loop waits. A reply still to come wakes the loop again; otherwise a turn is watched,
    // and any event delivered before the confirmation (posted before it) has the next turn watched
    // instead. The workers must be idle before the confirmation is posted: a worker posts its result
    // before it counts as idle, so a result posted after the confirmation would not yet be delivered
    // when the confirmation runs. For the same reason a worker may still count as busy once its result
    // has been handled and nothing else will wake the loop: it is looked at again shortly.
    void check() {
        if (!m_pending || m_watching || AgentClient::shared().requestsInFlight() > 0)
            return;
        if (QThreadPool::globalInstance()->activeThreadCount() > 0) {
            if (!m_recheck.isActive())
                m_recheck.start();
            return;
        }
        m_watching = true;
        const quint64 before = m_delivered;
        QMetaObject::invokeMethod(
            this,
            [this, before] {
                m_watching = false;
                const bool settled = AgentClient::shared().requestsInFlight() == 0 &&
                                     QThreadPool::globalInstance()->activeThreadCount() == 0 &&
                                     m_delivered == before;
                if (!m_pending || !settled)
                    return;
                m_pending = false;
                const QString name = m_app.selection().rawValue() + QStringLiteral(".png");
                m_app.window()->grab().save(m_folder + QLatin1Char('/') + name);
            },
            Qt::QueuedConnection);
    }

    VelmoraBrowserAgentUIApp& m_app;
    QString m_folder;
    quint64 m_delivered = 0; // events delivered to anything but this
    bool m_pending = true;   // a section waits for its picture
    bool m_watching = false;
    QTimer m_recheck;
};
