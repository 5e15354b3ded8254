#include "OriginRow.h"

#include "AgentText.h"
#include "TextLabels.h"
#include "Widgets.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

constexpr int minBadgeColumn = 60;
constexpr int maxBadgeColumn = 140;
constexpr int badgePadding = 6; // on each side of the badge's text
// Rows are 4 apart from their texts to the hairline between them, as the list's rows were with a
// divider and 6 of spacing on each side.
constexpr int rowPadding = 4;
constexpr int dividerGap = 6;

int topMargin(bool first) {
    return rowPadding + (first ? 0 : 2 * dividerGap + 1);
}

QFont badgeFont() {
    return Tk::font(Tk::TextStyle::Caption2, Tk::Weight::Bold);
}

} // namespace

SourceBadge sourceBadge(const QString& source) {
    if (source == QLatin1String("prompt"))
        return {QStringLiteral("PROMPT"), Tk::Color::Blue};
    if (source == QLatin1String("cli"))
        return {QStringLiteral("CLI"), Tk::Color::Teal};
    if (source == QLatin1String("env"))
        return {QStringLiteral("ENV"), Tk::Color::Purple};
    if (source == QLatin1String("manual"))
        return {QStringLiteral("MANUAL"), Tk::Color::Orange};
    return {source.toUpper(), Tk::Color::Gray};
}

QString approvalTimeText(const QDateTime& when, const QLocale& locale) {
    // Qt offers no abbreviated date form, so take the locale's long form without the weekday and
    // with the month's short name ("dddd, MMMM d, yyyy" becomes "MMM d, yyyy").
    static const QRegularExpression weekday(QStringLiteral("d{4}[,\\s]*"));
    static const QRegularExpression trailing(QStringLiteral("[,\\s]+$"));
    QString date = locale.dateFormat(QLocale::LongFormat);
    date.remove(weekday);
    date.remove(trailing);
    date.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
    const QDateTime local = when.toLocalTime();
    return locale.toString(local.date(), date) + QStringLiteral(", ") +
           locale.toString(local.time(), locale.timeFormat(QLocale::ShortFormat));
}

int badgeColumnWidth(const QList<OriginEntry>& origins) {
    // Measured for the longest source only: measuring every entry of a long list would cost more than
    // the whole list's layout, and the longest text is, but for a few letters, the widest badge.
    const OriginEntry* longest = nullptr;
    for (const OriginEntry& entry : origins)
        if (!longest || entry.source.size() > longest->source.size())
            longest = &entry;
    if (!longest)
        return minBadgeColumn;
    const QString text = sourceBadge(shownText(longest->source)).text;
    const int width = QFontMetrics(badgeFont()).horizontalAdvance(text) + 2 * badgePadding + 1;
    return std::clamp(width, minBadgeColumn, maxBadgeColumn);
}

OriginRow::OriginRow(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("originRow"));
    // As tall as its texts: a short list keeps its rows together at the top of the box.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, topMargin(m_first), 0, rowPadding);
    row->setSpacing(12);

    // The badge keeps its own width inside a column that all rows share, so the origins line up.
    m_badgeColumn = new QWidget(this);
    m_badgeColumn->setFixedWidth(minBadgeColumn);
    auto* badgeLayout = new QHBoxLayout(m_badgeColumn);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    m_badge = new Tk::Pill(QString(), QColor(), m_badgeColumn);
    m_badge->setTagShape(4, badgePadding, 2);
    m_badge->setObjectName(QStringLiteral("sourceBadge"));
    badgeLayout->addWidget(m_badge, 0, Qt::AlignLeft | Qt::AlignTop);
    badgeLayout->addStretch();
    row->addWidget(m_badgeColumn, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    // A long origin is elided at its end, never widens the window; its whole text is in the tooltip.
    m_origin = Tk::elidedLabel(QString(), Tk::TextStyle::Body, Tk::Weight::Regular, Tk::Color::Primary, this);
    m_origin->setObjectName(QStringLiteral("originLabel"));
    Tk::applyFont(m_origin, Tk::TextStyle::Body, Tk::Weight::Regular, true);
    m_added = Tk::label(QString(), Tk::TextStyle::Footnote, Tk::Weight::Regular, Tk::Color::Secondary, this);
    m_added->setObjectName(QStringLiteral("addedLabel"));
    texts->addWidget(m_origin);
    texts->addWidget(m_added);
    texts->addStretch();
    row->addLayout(texts, 1);

    m_revoke = new Tk::BusyButton(QStringLiteral("Revoke"), this);
    m_revoke->setObjectName(QStringLiteral("revokeButton"));
    // Red only while it can be pressed; a disabled Revoke keeps the palette's disabled look.
    QPalette p = m_revoke->palette();
    p.setColor(QPalette::Active, QPalette::ButtonText, Tk::color(Tk::Color::Red));
    p.setColor(QPalette::Inactive, QPalette::ButtonText, Tk::color(Tk::Color::Red));
    m_revoke->setPalette(p);
    row->addWidget(m_revoke, 0, Qt::AlignTop);
    connect(m_revoke, &QPushButton::clicked, this, [this] { emit revokeRequested(m_entry); });
}

void OriginRow::bind(const OriginEntry& entry, const Context& context) {
    m_entry = entry;

    const SourceBadge badge = sourceBadge(shownText(entry.source));
    m_badgeColumn->setFixedWidth(context.badgeColumn);
    const QFontMetrics badgeMetrics(m_badge->font());
    const QString shownBadge =
        badgeMetrics.elidedText(badge.text, Qt::ElideRight, context.badgeColumn - 2 * badgePadding);
    m_badge->setText(shownBadge);
    m_badge->setToolTip(shownBadge == badge.text ? QString() : Tk::plainToolTip(badge.text));
    m_badge->setTint(Tk::color(badge.color));

    m_origin->setText(shownText(entry.origin));
    m_added->setText(QStringLiteral("Added ") + approvalTimeText(entry.approvedAt));

    m_revoke->setBusy(context.revoking && *context.revoking == entry.origin);
    m_revoke->setEnabled(!context.revoking.has_value());

    if (m_first != context.first) {
        m_first = context.first;
        layout()->setContentsMargins(0, topMargin(m_first), 0, rowPadding);
        update();
    }
}

void OriginRow::paintEvent(QPaintEvent*) {
    if (m_first)
        return;
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.12);
    QPainter(this).fillRect(QRect(0, dividerGap, width(), 1), line);
}
