/*
 * Produces the texts of one entry's row. Each text from the agent passes through shownText, and
 * texts shown on one line also pass through oneLine. spoken() joins the row's texts in display
 * order for a screen reader. The ZPL accessors read zplRecord, which the header marks valid only
 * for packet entries, so callers use them only on ZPL entries.
 */
#include "RowTexts.h"

#include "AgentText.h"

#include <algorithm>

namespace {

// A text drawn on one line would otherwise be drawn as several, over the lines around it.
QString oneLine(QString text) {
    // Carriage returns, line feeds, U+2028 and U+2029 all count as breaks.
    const auto lineBreak = [](QChar c) {
        return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    };
    if (std::any_of(text.cbegin(), text.cend(), lineBreak)) // a text without one is not copied
        std::replace_if(text.begin(), text.end(), lineBreak, u' ');
    return text;
}

} // namespace

QString RowTexts::time() const {
    return oneLine(shownText(m_entry.rowTimeText()));
}

QString RowTexts::source() const {
    return oneLine(shownText(m_entry.zplRecord().src).toUpper());
}

QString RowTexts::uid() const {
    return oneLine(shownText(m_entry.zplRecord().uid));
}

QString RowTexts::bytes() const {
    // A number needs no shownText: 512 becomes "512 B".
    return QString::number(m_entry.zplRecord().bytes) + QStringLiteral(" B");
}

QString RowTexts::origin() const {
    return oneLine(shownText(m_entry.zplRecord().origin.value_or(QString())));
}

QString RowTexts::error() const {
    // Not passed through oneLine: the error keeps its line breaks.
    return shownText(m_entry.zplRecord().error.value_or(QString()));
}

QString RowTexts::zpl() const {
    // The limit matches what the agent keeps of a packet's ZPL, and the line feeds stay for the
    // expanded block.
    return shownText(m_entry.zplRecord().zpl, zplLimit);
}

QString RowTexts::message() const {
    return shownText(m_entry.agentLine().message);
}

QString RowTexts::spoken() const {
    QStringList parts{time()};
    if (!m_entry.isZpl()) {
        parts << QStringLiteral("AGENT") << message();
        return parts.join(QStringLiteral(", "));
    }
    parts << QStringLiteral("ZPL") << source() << uid() << bytes();
    // "Error" is spoken whenever the record has an error, even an empty one, whose own text is
    // then dropped below.
    if (m_entry.zplRecord().error)
        parts << QStringLiteral("Error");
    parts << origin() << error();
    // Absent origin or error texts are removed so no empty item appears between commas: "12:00:00,
    // ZPL, TCP, 7, 512 B".
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}
