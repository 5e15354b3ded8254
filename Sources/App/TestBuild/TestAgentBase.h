#pragma once

// Points the agent client at a stand-in agent: the test build's VELM_TEST_AGENT_BASE. Only an address
// on this computer is taken (127.0.0.0/8, ::1, localhost), since every request carries the token.

#include <QString>

// Anything else is ignored with a warning; returns whether the base was taken.
bool useTestAgentBase(const QString& text);
