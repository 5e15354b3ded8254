#pragma once

// Replies whose body the client cannot see arriving. Qt's network thread reads a reply with status 401
// or 407 whole before it tells the client anything, not even its headers, so the cap that holds every
// other reply while it arrives cannot hold these: an agent that answers 401 with a body that never ends
// fills the memory at the speed of the loopback. What the client can see is the process's resident
// memory. While any request waits for its headers, it is read ten times a second; when it has grown
// from where it stood by more than every request under way may hold (the cap each) plus the window's
// own room, the requests still waiting for their headers are ended as too large. An honest agent's
// replies never come near that, whatever the window parses meanwhile.

#include <QTimer>

#include <functional>
#include <vector>

class UnheardReplies : public QObject {
public:
    // `underWay` tells how many requests are under way, each of which may hold a whole reply.
    explicit UnheardReplies(std::function<int()> underWay, QObject* parent = nullptr);

    // A request was sent and waits for its headers; its reply may hold `replyBytes`; `tooLarge` ends it.
    void add(const void* key, qint64 replyBytes, std::function<void()> tooLarge);
    // Its headers arrived, or it ended.
    void remove(const void* key);

    // The window's own room beyond the replies. Under the address sanitizer resident memory says little
    // about what the window holds: freed blocks wait in its quarantine and every block carries red
    // zones, so parsing a long list there looks ten times larger than it is.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr qint64 defaultRoomBytes = 4096ll * 1024 * 1024;
#else
    static constexpr qint64 defaultRoomBytes = 256ll * 1024 * 1024;
#endif
    void setRoomForTesting(qint64 bytes) {
        m_room = bytes > 0 ? bytes : defaultRoomBytes;
    }

    // Resident memory of this process in bytes; 0 where it cannot be read.
    static qint64 residentBytes();

private:
    void check();

    struct Waiting {
        const void* key;
        qint64 replyBytes;
        std::function<void()> tooLarge;
    };
    std::function<int()> m_underWay;
    std::vector<Waiting> m_waiting;
    QTimer m_timer;
    qint64 m_floor = 0; // the least resident memory seen since requests began waiting
    qint64 m_room = defaultRoomBytes;
};
