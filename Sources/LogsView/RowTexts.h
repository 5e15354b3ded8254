#pragma once

// What one row of the Logs timeline shows of its entry, in one place for the painted row, its tooltip,
// its expanded block and what a screen reader reads, so that none of them can be disguised: every text
// from the agent goes through shownText() (bidi controls made visible and harmless, the length bounded)
// and a text shown on one line has its line breaks as spaces. The entry keeps its texts as received for
// Copy, Save and Copy ZPL. Texts are made when a row is painted, measured or read, never for the whole
// timeline at once.

#include "UnifiedLogEntry.h"

class RowTexts {
public:
    explicit RowTexts(const UnifiedLogEntry& entry)
        : m_entry(entry) {}

    // "HH:mm:ss", or a packet's unreadable `ts` as received.
    QString time() const;
    // A packet's source in upper case, uid, size ("512 B"), origin and error (empty when absent).
    QString source() const;
    QString uid() const;
    QString bytes() const;
    QString origin() const;
    QString error() const;
    // A packet's ZPL as its expanded block shows it: line feeds kept, no more than the agent keeps.
    QString zpl() const;
    // An agent line's message.
    QString message() const;

    // The row read out as one text: what it shows, in the order it shows it.
    QString spoken() const;

    // The most of a packet's ZPL the agent logs (it marks a longer one truncated).
    static constexpr qsizetype zplLimit = 16 * 1024;

private:
    const UnifiedLogEntry& m_entry;
};
