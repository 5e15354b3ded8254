#pragma once

// The stand-in agent on a thread of its own: it writes as fast as the connection takes, whatever the
// test's own thread is doing, as a real agent (a process of its own) would. An in-process stand-in
// only writes while the test's event loop lets it, which hides how a client copes with a fast writer.

#include "AgentSim.h"

#include <QObject>
#include <QThread>
#include <QUrl>

#include <functional>

class SimThread {
public:
    explicit SimThread(const std::function<void(AgentSim&)>& setUp = {}) {
        m_anchor.moveToThread(&m_thread);
        m_thread.start();
        onThread([&] {
            m_sim = new AgentSim;
            if (setUp)
                setUp(*m_sim);
            m_sim->listen(0);
            m_base = m_sim->baseUrl();
        });
    }
    ~SimThread() {
        onThread([&] { delete m_sim; });
        m_thread.quit();
        m_thread.wait();
    }
    SimThread(const SimThread&) = delete;
    SimThread& operator=(const SimThread&) = delete;

    QUrl baseUrl() const { return m_base; }
    // For connecting to its signals (they arrive queued); its state is read through read().
    AgentSim* sim() const { return m_sim; }

    // Runs `work` with the stand-in on its thread and waits for it.
    template <class R> R read(const std::function<R(AgentSim&)>& work) {
        R result{};
        onThread([&] { result = work(*m_sim); });
        return result;
    }

private:
    void onThread(const std::function<void()>& work) {
        QMetaObject::invokeMethod(&m_anchor, work, Qt::BlockingQueuedConnection);
    }

    QThread m_thread;
    QObject m_anchor;
    AgentSim* m_sim = nullptr;
    QUrl m_base;
};
