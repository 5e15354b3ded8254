/*
 * Holders live in a vector searched linearly by reply pointer, with a running total in m_held.
 * When a grow pushes that total past the limit, the largest holders are removed and told through
 * tooLarge until it fits.
 */
#include "ReplyBudget.h"

#include <algorithm>

// A reply starts at zero bytes, so adding never ends anything.
void ReplyBudget::add(const void* reply, std::function<void()> tooLarge) {
    m_holders.push_back({reply, 0, std::move(tooLarge)});
}

void ReplyBudget::grow(const void* reply, qint64 bytes) {
    const auto holder = std::find_if(m_holders.begin(), m_holders.end(),
                                     [reply](const Holder& h) { return h.reply == reply; });
    // Bytes for a reply that was never added or was already removed are ignored.
    if (holder == m_holders.end())
        return;
    holder->bytes += bytes;
    m_held += bytes;
    // With a limit of 100 and holders at 60 and 50, the 60 is ended and the remaining 50 fit, so
    // the loop stops.
    while (m_held > m_limit && !m_holders.empty()) {
        const auto largest =
            std::max_element(m_holders.begin(), m_holders.end(),
                             [](const Holder& a, const Holder& b) { return a.bytes < b.bytes; });
        // Out of the list first: ending the reply calls remove() again, and may end nothing else.
        const std::function<void()> tooLarge = largest->tooLarge;
        remove(largest->reply);
        tooLarge();
    }
}

void ReplyBudget::remove(const void* reply) {
    const auto holder = std::find_if(m_holders.begin(), m_holders.end(),
                                     [reply](const Holder& h) { return h.reply == reply; });
    if (holder == m_holders.end())
        return;
    m_held -= holder->bytes;
    m_holders.erase(holder);
}
