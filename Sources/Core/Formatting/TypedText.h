#pragma once

// What the window keeps of a text the user typed. Both rules trim only the ends and never line
// breaks: a line break is part of what the user typed or pasted, and the agent decides whether it is
// acceptable.

#include <QString>

// Without the plain spaces (U+0020) and tabs at either end.
QString trimmedSpacesAndTabs(const QString& text);

// Without any Unicode space separator (the plain space, the no-break space that a pasted link brings
// along, the ideographic space, …) and tabs at either end.
QString trimmedUnicodeSpacesAndTabs(const QString& text);
