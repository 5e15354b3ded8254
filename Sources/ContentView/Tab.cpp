#include "Tab.h"

#include <iterator>

namespace {

// Everything a section is known by, one row per section in declaration order.
struct Section {
    Tab::Value tab;
    const char16_t* rawValue;
    const char16_t* title;
    const char16_t* systemImage;
    const char16_t* deepLinkHost;
};

constexpr Section sections[] = {
    {Tab::status, u"status", u"Status", u"gauge.medium", u"settings"},
    {Tab::domains, u"domains", u"Domains", u"globe", u"origins"},
    {Tab::printers, u"printers", u"Printers", u"printer", u"printers"},
    {Tab::testPrints, u"testPrints", u"Test prints", u"doc.text", u"tests"},
    {Tab::logs, u"logs", u"Logs", u"text.alignleft", u"logs"},
    {Tab::about, u"about", u"About", u"info.circle", u"about"},
};

// A section's row is found by its value: every section has one row, in declaration order.
static_assert(std::size(sections) == Tab::about + 1 && [] {
    for (std::size_t i = 0; i < std::size(sections); ++i)
        if (std::size_t(sections[i].tab) != i)
            return false;
    return true;
}());

const Section& sectionOf(Tab::Value tab) {
    return sections[tab];
}

} // namespace

const QList<Tab>& Tab::allCases() {
    static const QList<Tab> cases = [] {
        QList<Tab> all;
        for (const Section& s : sections)
            all << Tab(s.tab);
        return all;
    }();
    return cases;
}

std::optional<Tab> Tab::fromRawValue(const QString& raw) {
    for (const Section& s : sections) {
        if (raw == QStringView(s.rawValue))
            return Tab(s.tab);
    }
    return std::nullopt;
}

std::optional<Tab> Tab::from(const QUrl& url) {
    const QString scheme = url.scheme();
    if (scheme.isEmpty() || scheme != QLatin1String("velm-browser"))
        return std::nullopt;
    // QUrl lowercases hosts; what the platform did to the case before us is its own business.
    const QString host = url.host(QUrl::FullyDecoded);
    if (host.isEmpty())
        return std::nullopt;
    for (const Section& s : sections) {
        if (host == QStringView(s.deepLinkHost))
            return Tab(s.tab);
    }
    return std::nullopt;
}

QString Tab::rawValue() const {
    return QString::fromUtf16(sectionOf(m_value).rawValue);
}

QString Tab::title() const {
    return QString::fromUtf16(sectionOf(m_value).title);
}

QString Tab::systemImage() const {
    return QString::fromUtf16(sectionOf(m_value).systemImage);
}
