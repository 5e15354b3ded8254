#include "OriginRow.h"

#include "Widgets.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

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

OriginRow::OriginRow(const OriginEntry& entry, QWidget* parent)
    : QWidget(parent)
    , m_entry(entry) {
    setObjectName(QStringLiteral("originRow"));
    setProperty("origin", entry.origin);
    // As tall as its texts: a short list keeps its rows together at the top of the box.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);

    // The badge keeps its own width inside a fixed 60-wide column, so the origins line up.
    auto* badgeColumn = new QWidget(this);
    badgeColumn->setFixedWidth(60);
    auto* badgeLayout = new QHBoxLayout(badgeColumn);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    const SourceBadge badge = sourceBadge(entry.source);
    auto* pill = new Tk::Pill(badge.text, Tk::color(badge.color), badgeColumn);
    pill->setTagShape(4);
    pill->setObjectName(QStringLiteral("sourceBadge"));
    badgeLayout->addWidget(pill, 0, Qt::AlignLeft | Qt::AlignTop);
    badgeLayout->addStretch();
    row->addWidget(badgeColumn, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* origin =
        Tk::label(entry.origin, Tk::TextStyle::Body, Tk::Weight::Regular, Tk::Color::Primary, this);
    origin->setObjectName(QStringLiteral("originLabel"));
    Tk::applyFont(origin, Tk::TextStyle::Body, Tk::Weight::Regular, true);
    Tk::makeSelectable(origin);
    // A very long origin must not widen the window: it is clipped (and can still be selected whole).
    origin->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* added = Tk::label(QStringLiteral("Added ") + approvalTimeText(entry.approvedAt),
                            Tk::TextStyle::Footnote, Tk::Weight::Regular, Tk::Color::Secondary, this);
    added->setObjectName(QStringLiteral("addedLabel"));
    texts->addWidget(origin);
    texts->addWidget(added);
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

void OriginRow::setRevoking(const std::optional<QString>& revoking) {
    m_revoke->setBusy(revoking && *revoking == m_entry.origin);
    m_revoke->setEnabled(!revoking.has_value());
}
