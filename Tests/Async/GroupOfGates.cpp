#include "GroupOfGates.h"

#include "TaskGroup.h"
#include "Wakeup.h"

#include <memory>

namespace {

// Counts its own end: held as a child's argument, it lives exactly as long as the child's frame.
struct FrameMark {
    int* freed;
    ~FrameMark() { ++*freed; }
};

QCoro::Task<> child(Wakeup* gate, std::shared_ptr<FrameMark> mark) {
    co_await *gate;
}

} // namespace

QCoro::Task<> runGroup(QObject* owner, std::vector<Wakeup*> gates, int* freed, bool* ended) {
    co_await TaskGroup::forEach(owner, std::move(gates), [freed](Wakeup* gate) {
        return child(gate, std::make_shared<FrameMark>(freed));
    });
    *ended = true;
}
