#pragma once

// A task group whose children each wait at a gate of their own. Kept apart from the test's moc-processed
// file, which cannot read the timer header the group uses.

#include <QCoroTask>

#include <vector>

class QObject;
class Wakeup;

// Runs a group with one child per gate; counts in `freed` each child's frame as it is freed, and sets
// `ended` once the group has ended.
QCoro::Task<> runGroup(QObject* owner, std::vector<Wakeup*> gates, int* freed, bool* ended);
