/*
 * Prepares agent text for a label: shownText() cuts it and masks each character isBidiControl()
 * matches.
 */
#include "AgentText.h"

#include <algorithm>

bool isBidiControl(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

QString shownText(const QString& text, qsizetype limit) {
    qsizetype end = text.size();
    const bool cut = end > limit;
    if (cut) {
        // A negative limit cuts to nothing but the ellipsis.
        end = std::max<qsizetype>(limit, 0);
        // Cutting between a high and a low surrogate would leave half a character: with limit 5
        // and a pair at 4 and 5, the cut falls at 4.
        if (end > 0 && text[end - 1].isHighSurrogate())
            --end;
    }
    const auto first = text.cbegin();
    const bool marked = std::any_of(first, first + end, [](QChar c) { return isBidiControl(c.unicode()); });
    if (!cut && !marked)
        return text; // shared, not copied: the common case costs nothing
    QString out = text.left(end);
    if (marked)
        std::replace_if(
            out.begin(), out.end(), [](QChar c) { return isBidiControl(c.unicode()); },
            QChar(QChar::ReplacementCharacter));
    if (cut)
        out.append(QChar(0x2026));
    return out;
}
