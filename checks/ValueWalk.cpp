/*
 * Turns a stop request into an early end of ForEachValue, remembered so that callers can tell it
 * from a finished walk.
 */
#include "checks/ValueWalk.h"

#include "scan/ScanDriver.h"

bool WalkValues(CNtRegistry& reg, const std::function<void(const ValueView&)>& each) {
    bool stopped = false;
    reg.ForEachValue([&](const ValueView& value) {
        if (ScanStopRequested()) {
            stopped = true;
            return false;
        }
        each(value);
        YieldScanThread();
        return true;
    });
    return !stopped;
}
