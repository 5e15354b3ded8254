#pragma once

#include <QString>

// What the window lays out of one text that came from the agent (a name, an origin, a version, an error
// body). The agent may send megabytes, or marks that make the text read differently from what it is, and
// neither may reach a label: laying out a megabyte freezes the window, and a right-to-left override can
// make "https://" + U+202E + "elpmaxe.live" read as another site. The text itself is kept as received
// wherever it goes back to the agent or is copied; only what is shown goes through here.

// The most characters of one agent text that a label is given.
inline constexpr qsizetype shownTextLimit = 2000;

// The text with each bidirectional control character (marks, embeddings, overrides, isolates) replaced
// by U+FFFD, so that it shows where it was and cannot reorder the rest, and cut after `limit` characters
// with "…" (never inside a surrogate pair). Any other text comes back unchanged.
QString shownText(const QString& text, qsizetype limit = shownTextLimit);

// True for the characters of Unicode's Bidi_Control property.
bool isBidiControl(char32_t c);
