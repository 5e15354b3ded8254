#pragma once

// Times the agent writes in the internet date-time form of ISO 8601: a full date with dashes, "T",
// a full time with colons, perhaps a decimal fraction of the seconds, and "Z" or a signed
// hours:minutes offset ("2025-03-01T10:00:00.250Z", "2025-03-01T12:30:00+02:30").

#include <QStringView>

#include <optional>

enum class InternetDateTimeForm {
    // "T" and "Z" in either letter case, the fraction of a second optional: an origin's approval time,
    // read with its fraction first and then without one.
    fractionOptional,
    // "T" and "Z" in upper case only, a fraction of a second required: a ZPL packet's time.
    fractionRequired,
};

// Milliseconds since 1970-01-01T00:00:00Z, with any finer fraction cut off (not rounded); nothing
// for a text of any other form or for a date or time that does not exist.
std::optional<qint64> parseInternetDateTime(QStringView text, InternetDateTimeForm form);
