#include "Tab.h"

const QList<Tab>& Tab::allCases() {
    static const QList<Tab> cases = {status, domains, printers, testPrints, logs, about};
    return cases;
}

std::optional<Tab> Tab::fromRawValue(const QString& raw) {
    for (Tab t : allCases()) {
        if (t.rawValue() == raw)
            return t;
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
    static const std::pair<const char*, Tab::Value> hosts[] = {
        {"settings", status},  {"origins", domains}, {"printers", printers},
        {"tests", testPrints}, {"logs", logs},       {"about", about},
    };
    for (const auto& [name, tab] : hosts) {
        if (host == QLatin1String(name))
            return Tab(tab);
    }
    return std::nullopt;
}

QString Tab::rawValue() const {
    switch (m_value) {
    case status:
        return QStringLiteral("status");
    case domains:
        return QStringLiteral("domains");
    case printers:
        return QStringLiteral("printers");
    case testPrints:
        return QStringLiteral("testPrints");
    case logs:
        return QStringLiteral("logs");
    case about:
        return QStringLiteral("about");
    }
    return QString();
}

QString Tab::title() const {
    switch (m_value) {
    case status:
        return QStringLiteral("Status");
    case domains:
        return QStringLiteral("Domains");
    case printers:
        return QStringLiteral("Printers");
    case testPrints:
        return QStringLiteral("Test prints");
    case logs:
        return QStringLiteral("Logs");
    case about:
        return QStringLiteral("About");
    }
    return QString();
}

QString Tab::systemImage() const {
    switch (m_value) {
    case status:
        return QStringLiteral("gauge.medium");
    case domains:
        return QStringLiteral("globe");
    case printers:
        return QStringLiteral("printer");
    case testPrints:
        return QStringLiteral("doc.text");
    case logs:
        return QStringLiteral("text.alignleft");
    case about:
        return QStringLiteral("info.circle");
    }
    return QString();
}
