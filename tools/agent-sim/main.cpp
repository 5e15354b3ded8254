// agent-sim: the stand-in agent as a program, for trying the window without a real agent.

#include "AgentSim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdio>

namespace {

// Creates the folder in the home directory if needed, then writes the token and a newline through
// QSaveFile. QSaveFile replaces the file only when commit succeeds, so a failed write leaves any
// earlier token in place. Permissions are narrowed to owner read and write before the content goes
// in. Returns false at the first failing step.
bool writeToken(const QString& token) {
    const QString folder = QDir::home().filePath(QStringLiteral(".velmora"));
    if (!QDir().mkpath(folder))
        return false;
    QSaveFile file(QDir(folder).filePath(QStringLiteral("ui-token")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(token.toUtf8() + '\n');
    return file.commit();
}

// "PATH=STATUS[:BODY]", e.g. "/available=500:agent busy"; PATH may hold "=" itself
// ("/__printers/*/dims?probe=true=503").
bool addFailure(AgentSim& sim, const QString& text) {
    static const QRegularExpression form(QStringLiteral("^(.+?)=(\\d{3})(?::(.*))?$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    SimFault fault;
    fault.kind = SimFault::Kind::Status;
    fault.status = m.captured(2).toInt();
    // Without a ':' the body keeps SimFault's default; any three digits from 000 to 999 are taken
    // as the status.
    if (m.hasCaptured(3))
        fault.body = m.captured(3).toUtf8();
    sim.setFault(m.captured(1), fault);
    return true;
}

// "PATH=KIND", e.g. "/__info=endless": the reply modes that a status and a body cannot express.
bool addFault(AgentSim& sim, const QString& text) {
    // Splits at the last '=', so the path may contain '=' but the kind cannot. A missing '=' (-1)
    // or an empty path (0) is rejected.
    const qsizetype eq = text.lastIndexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    static const QHash<QString, SimFault::Kind> kinds{
        {QStringLiteral("never"), SimFault::Kind::Never},
        {QStringLiteral("garbage"), SimFault::Kind::Garbage},
        {QStringLiteral("endless"), SimFault::Kind::Endless},
        {QStringLiteral("unframed"), SimFault::Kind::Unframed},
        {QStringLiteral("unframed-endless"), SimFault::Kind::Unframed},
        {QStringLiteral("drip"), SimFault::Kind::Drip},
        {QStringLiteral("huge-error"), SimFault::Kind::HugeError},
        {QStringLiteral("compressed"), SimFault::Kind::Compressed}};
    // "endless-401": that status with a body that never ends; "delay-40000": the normal reply that late.
    static const QRegularExpression numbered(QStringLiteral("^(endless|delay)-(\\d{1,9})$"));
    const QString name = text.mid(eq + 1);
    const QRegularExpressionMatch m = numbered.match(name);
    SimFault fault;
    // "endless-N" becomes a HugeError with that status and size -1, while plain "endless" fails
    // the numbered pattern and reaches Endless through the table. The limit of nine digits keeps
    // toInt in range, since 999999999 fits an int.
    if (m.hasMatch() && m.captured(1) == QLatin1String("endless")) {
        fault.kind = SimFault::Kind::HugeError;
        fault.status = m.captured(2).toInt();
        fault.size = -1;
    } else if (m.hasMatch()) {
        fault.kind = SimFault::Kind::Delay;
        fault.delay = std::chrono::milliseconds(m.captured(2).toLongLong());
    } else if (kinds.contains(name)) {
        fault.kind = kinds.value(name);
        if (name == QLatin1String("unframed-endless"))
            fault.size = -1;
        if (fault.kind == SimFault::Kind::HugeError)
            fault.size = 60ll * 1024 * 1024;
    } else {
        // Unknown kinds are rejected, including "endless-" or "delay-" with no digits or with more
        // than nine.
        return false;
    }
    sim.setFault(text.left(eq), fault);
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("agent-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A stand-in for the local print agent, serving demo data."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0 = any free port)."),
                                        QStringLiteral("N"), QStringLiteral("9100"));
    const QCommandLineOption tokenOption(
        QStringLiteral("token"), QStringLiteral("Require this token; also writes ~/.velmora/ui-token."),
        QStringLiteral("TEXT"));
    const QCommandLineOption delayOption(QStringLiteral("delay"), QStringLiteral("Delay every reply."),
                                         QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption failOption(
        QStringLiteral("fail"),
        QStringLiteral("Answer PATH (wildcard * allowed) with STATUS and BODY; repeatable."),
        QStringLiteral("PATH=STATUS[:BODY]"));
    const QCommandLineOption faultOption(
        QStringLiteral("fault"),
        QStringLiteral(
            "Answer PATH (wildcard * allowed) in a broken way: never, garbage, endless (a chunked "
            "body that never ends), unframed (no length, ended by closing), unframed-endless, "
            "drip (a byte a second), huge-error (a 60 MB error body), endless-STATUS (that status with a "
            "body that never ends), compressed (a gzip body that never ends), delay-MS (the normal "
            "reply that late); repeatable."),
        QStringLiteral("PATH=KIND"));
    const QCommandLineOption printersOption(QStringLiteral("printers"),
                                            QStringLiteral("Add N generated printers."), QStringLiteral("N"),
                                            QStringLiteral("0"));
    const QCommandLineOption demoPrintersOption(QStringLiteral("demo-printers"),
                                                QStringLiteral("Keep only the first N of the demo printers."),
                                                QStringLiteral("N"), QStringLiteral("6"));
    const QCommandLineOption hostileOption(
        QStringLiteral("hostile-printers"),
        QStringLiteral("Add printers and log entries whose texts are megabytes long, unbroken or "
                       "bidi-overridden."));
    const QCommandLineOption originsOption(QStringLiteral("origins"),
                                           QStringLiteral("Add N generated approved sites."),
                                           QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption demosOption(QStringLiteral("demos"),
                                         QStringLiteral("Add N generated sample labels."),
                                         QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption longTextsOption(
        QStringLiteral("long-texts"),
        QStringLiteral(
            "Make every printer name, connection and summary, sample label text, origin and source "
            "N characters long."),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption zplPacketsOption(QStringLiteral("zpl-packets"),
                                              QStringLiteral("Add N generated ZPL packets to the log."),
                                              QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption agentLinesOption(
        QStringLiteral("agent-lines"),
        QStringLiteral("Serve N generated agent log lines, all of them whatever limit is asked for."),
        QStringLiteral("N"), QStringLiteral("0"));
    parser.addOptions({portOption, tokenOption, delayOption, failOption, faultOption, printersOption,
                       demoPrintersOption, hostileOption, originsOption, demosOption, longTextsOption,
                       zplPacketsOption, agentLinesOption});
    parser.process(app);

    // Reads an integer option. Text that is not a number, negatives and values above max are
    // rejected: the option's first name is printed and the program exits with status 2, the code
    // used for every bad argument.
    const auto number = [&](const QCommandLineOption& option, int max) {
        bool ok = false;
        const int value = parser.value(option).toInt(&ok);
        if (!ok || value < 0 || value > max) {
            std::fprintf(stderr, "agent-sim: bad value for --%s\n", qPrintable(option.names().constFirst()));
            std::exit(2);
        }
        return value;
    };
    // Port 0 passes the check and lets listen pick any free port; the bound port is printed below.
    const int port = number(portOption, 65535);
    const int delay = number(delayOption, 3600 * 1000);
    const int extraPrinters = number(printersOption, 1000000);
    const int zplPackets = number(zplPacketsOption, 1000000);
    const int agentLines = number(agentLinesOption, 100000000);
    const int demoPrinters = number(demoPrintersOption, 1000);
    const int extraOrigins = number(originsOption, 10000000);
    const int extraDemos = number(demosOption, 10000000);
    const int textLength = number(longTextsOption, 64 * 1024 * 1024);

    AgentSim sim;
    // mid keeps at most the first N printers, so the default 6, or any larger N, leaves the list
    // as it is. The trimming runs before printers are generated, so their numbering starts right
    // after the kept ones.
    sim.printers = sim.printers.mid(0, demoPrinters);
    sim.addGeneratedPrinters(extraPrinters);
    sim.addGeneratedOrigins(extraOrigins);
    sim.addGeneratedDemos(extraDemos);
    // Runs after the generated printers, origins and samples are added, but before the hostile
    // entries and the ZPL packets.
    sim.lengthenTexts(textLength);
    if (parser.isSet(hostileOption)) {
        sim.addHostilePrinters();
        sim.addHostileLogs();
    }
    sim.addGeneratedZplPackets(zplPackets);
    sim.generatedAgentLines = agentLines;
    sim.setDelay(std::chrono::milliseconds(delay));
    // Every --fail and then every --fault is applied in command-line order; the first bad value
    // ends the program with status 2 before anything listens.
    for (const QString& failure : parser.values(failOption)) {
        if (!addFailure(sim, failure)) {
            std::fprintf(stderr, "agent-sim: bad --fail value (want PATH=STATUS[:BODY])\n");
            return 2;
        }
    }
    for (const QString& fault : parser.values(faultOption)) {
        if (!addFault(sim, fault)) {
            std::fprintf(stderr, "agent-sim: bad --fault value (want PATH=KIND)\n");
            return 2;
        }
    }
    // The token is trimmed and must not be empty. It is written to the file before listening, so
    // the file exists even if listen then fails.
    if (parser.isSet(tokenOption)) {
        const QString token = parser.value(tokenOption).trimmed();
        if (token.isEmpty() || !writeToken(token)) {
            std::fprintf(stderr, "agent-sim: could not write the token file\n");
            return 1;
        }
        sim.setToken(token);
    }
    // The cast to quint16 loses nothing, because number capped the port at 65535.
    if (!sim.listen(quint16(port))) {
        std::fprintf(stderr, "agent-sim: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    // Prints the bound port, which differs from --port when 0 was given. It flushes at once
    // because stdout is block-buffered when piped, so a reading process sees the line before the
    // event loop starts.
    std::printf("listening on http://127.0.0.1:%d\n", int(sim.port()));
    std::fflush(stdout);
    // Runs the event loop until the application quits; its exit code becomes the program's.
    return app.exec();
}
