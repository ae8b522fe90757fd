// Membership questions against a machine-sized class identifier list: the
// indexed InNameList against the plain case-insensitive scan it must equal.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "checks/ClassNameLists.h"

namespace {

const int kClasses = 10000;    // class identifiers of a well-used machine
const int kQuestions = 15000;  // one per interface's proxy/stub reference

std::wstring ClassId(unsigned n, bool lowerCase) {
    wchar_t text[64];
    swprintf(text, 64, lowerCase ? L"{%08x-%04x-11d0-9a3b-00c04fd91%03x}" : L"{%08X-%04X-11D0-9A3B-00C04FD91%03X}",
             n * 2654435761u, n & 0xFFFF, n % 4096);
    return text;
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

}  // namespace

int wmain() {
    NameList list;
    for (int i = 0; i < kClasses; ++i) list.Add(ClassId(i, false));
    std::vector<std::wstring> questions;
    // Two of three name a registered class (in lower case), the rest none.
    for (int i = 0; i < kQuestions; ++i) questions.push_back(ClassId(i % 3 == 2 ? kClasses + i : i % kClasses, true));

    LARGE_INTEGER start, middle, end;
    int indexed = 0, scanned = 0;
    QueryPerformanceCounter(&start);
    for (const std::wstring& q : questions) indexed += InNameList(list, q);
    QueryPerformanceCounter(&middle);
    for (const std::wstring& q : questions) scanned += list.ContainsByLinearScan(q);
    QueryPerformanceCounter(&end);

    double indexTime = Seconds(start, middle), scanTime = Seconds(middle, end);
    printf("%d class identifiers, %d questions: %d found by the index, %d by the scan\n", kClasses, kQuestions, indexed,
           scanned);
    printf("scan / index time ratio: %.0f\n", indexTime > 0 ? scanTime / indexTime : 0.0);
    return indexed == scanned ? 0 : 1;
}
