// Generated lists and texts of any size, for trying the window with what a busy or hostile agent may
// send: many approved sites or sample labels, and texts of a megabyte.

#include "AgentSim.h"

namespace {

// The text made `length` characters long with one unbroken run, the hardest case for a label.
void lengthen(QString& text, qsizetype length) {
    static const QString filler = QStringLiteral("long-text-");
    if (text.size() >= length)
        return;
    QString out;
    out.reserve(length);
    out += text;
    while (out.size() < length)
        out += filler;
    out.truncate(length);
    text = std::move(out);
}

} // namespace

void AgentSim::addGeneratedOrigins(int count) {
    static const char* const sources[] = {"prompt", "cli", "env", "manual"};
    const QString approvedAt = QStringLiteral("2025-03-01T10:00:00Z");
    const int start = int(origins.size());
    origins.reserve(start + count);
    for (int i = 0; i < count; ++i) {
        const int n = start + i + 1;
        origins.append({QStringLiteral("https://site-%1.example.com").arg(n, 6, 10, QLatin1Char('0')),
                        approvedAt, QLatin1String(sources[i % 4])});
    }
}

void AgentSim::addGeneratedDemos(int count) {
    const int start = int(demos.size());
    demos.reserve(start + count);
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(start + i + 1);
        demos.append({QStringLiteral("sample-") + n, QStringLiteral("Sample label ") + n,
                      QStringLiteral("Generated sample label number %1, for trying long lists.").arg(n),
                      QStringLiteral("4 × 6 in")});
    }
}

void AgentSim::lengthenTexts(qsizetype length) {
    for (SimPrinter& p : printers) {
        lengthen(p.name, length);
        lengthen(p.connection, length);
        lengthen(p.summary, length);
    }
    for (SimDemo& demo : demos) {
        lengthen(demo.title, length);
        lengthen(demo.description, length);
        lengthen(demo.labelSize, length);
    }
    for (SimOrigin& o : origins) {
        lengthen(o.origin, length);
        lengthen(o.source, length);
    }
}
