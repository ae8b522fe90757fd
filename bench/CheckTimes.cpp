/*
 * Puts a timing wrapper around up to 32 checks. TimedCheckGroups fills tables shared by the file
 * under a running index and returns groups of wrappers; each wrapper adds its times under that
 * same index, and the printing and summing functions read them. Nothing locks the tables, so they
 * are to be read after the scan thread has ended.
 */
#include "bench/CheckTimes.h"

#include <cstdio>
#include <utility>

namespace {

const int kMaxChecks = 32;
CheckFunction realChecks[kMaxChecks];
const wchar_t* checkNames[kMaxChecks];
double seconds[kMaxChecks];
double labelSeconds[kMaxChecks];
int checkCount = 0;
LabelWindowView* timingView = nullptr;
CheckGroups timedGroups;

double Now() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / f.QuadPart;
}

template <int I>
void TimedCheck() {
    // The label total only grows, so its rise during the call belongs to this check: 1.5 s before
    // and 1.9 s after add 0.4 s.
    double start = Now(), labels = timingView->labels.seconds;
    realChecks[I]();
    seconds[I] += Now() - start;
    labelSeconds[I] += timingView->labels.seconds - labels;
}

template <int... I>
CheckFunction WrapperFor(int index, std::integer_sequence<int, I...>) {
    // A check takes no argument, so its index must be compiled in; this table lets a runtime index
    // choose among them.
    static const CheckFunction wrappers[] = {TimedCheck<I>...};
    return wrappers[index];
}

}  // namespace

const CheckGroups& TimedCheckGroups(LabelWindowView& view) {
    timingView = &view;
    const CheckGroups& standard = StandardCheckGroups();
    checkCount = 0;
    for (int g = 0; g < 3; ++g) {
        timedGroups.groups[g].clear();
        for (const CheckInfo& check : standard.groups[g]) {
            if (checkCount == kMaxChecks) break;
            realChecks[checkCount] = check.function;
            checkNames[checkCount] = check.name;
            timedGroups.groups[g].push_back(CheckInfo(
                WrapperFor(checkCount, std::make_integer_sequence<int, kMaxChecks>()), check.name, check.group));
            ++checkCount;
        }
    }
    return timedGroups;
}

void PrintCheckTimes(double scanSeconds) {
    for (int i = 0; i < checkCount; ++i) {
        printf("  %-33ls %8.2f s %5.1f%%  (label writes %.2f s)\n", checkNames[i], seconds[i],
               100.0 * seconds[i] / scanSeconds, labelSeconds[i]);
    }
}

double CheckSeconds(int first, int last) {
    double sum = 0;
    // Both ends are included: 7 to 8 sums two checks.
    for (int i = first; i <= last && i < checkCount; ++i) sum += seconds[i];
    return sum;
}

double CheckLabelSeconds(int first, int last) {
    double sum = 0;
    for (int i = first; i <= last && i < checkCount; ++i) sum += labelSeconds[i];
    return sum;
}
