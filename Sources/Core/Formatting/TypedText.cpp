/*
 * Trims typed text at its ends through one shared loop, each public function giving its own test
 * for a blank character; inner blanks stay.
 */
#include "TypedText.h"

namespace {

template <class Blank> QString trimmedEnds(const QString& text, Blank blank) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    // Stops at begin, so an all-blank text gives "".
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString trimmedSpacesAndTabs(const QString& text) {
    return trimmedEnds(text, [](QChar c) { return c == u' ' || c == u'\t'; });
}

QString trimmedUnicodeSpacesAndTabs(const QString& text) {
    return trimmedEnds(text, [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; });
}
