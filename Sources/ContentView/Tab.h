#pragma once

// The sections of the window, in sidebar order, and how a deep link names them.

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class Tab {
public:
    enum Value { status, domains, printers, testPrints, logs, about };

    constexpr Tab(Value v = status)
        : m_value(v) {}
    constexpr operator Value() const { return m_value; }

    // Every section in declaration order, which is also the sidebar order.
    static const QList<Tab>& allCases();
    // Exact, case-sensitive match of a raw value; anything else gives none.
    static std::optional<Tab> fromRawValue(const QString& raw);
    // The section a "velm-browser://<host>" link names; path, query, fragment, user and port are ignored.
    static std::optional<Tab> from(const QUrl& url);

    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString title() const;
    QString systemImage() const;

private:
    Value m_value;
};

inline size_t qHash(Tab t, size_t seed = 0) noexcept {
    return ::qHash(int(Tab::Value(t)), seed);
}
