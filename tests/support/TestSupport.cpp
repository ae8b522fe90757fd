/*
 * Supplies what engine tests share: a temporary folder tree, a view that records scan events, a
 * session for running one check, and helpers that build findings or turn them into text. The view
 * stores each report in up to two forms, the latest text under a name and an entry in an ordered
 * list, both guarded by one lock. CheckRun connects such a view to a session over App(), so a test
 * runs a check and then reads the view or App()'s lists. FindAsPlanted stands in for real checks
 * by copying prepared findings into App().
 */
#include "TestSupport.h"

#include <shlobj.h>
#include <shlwapi.h>

#include "repair/RestoreArchive.h"
#include "scan/ScanDriver.h"

namespace {
LONG folderCounter = 0;

// Creates missing parents as well, and a folder that is already there counts as success, so
// callers may ask for the same one repeatedly.
bool CreateFolders(const std::wstring& path) {
    int r = SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
    return r == ERROR_SUCCESS || r == ERROR_ALREADY_EXISTS || r == ERROR_FILE_EXISTS;
}
}  // namespace

TempFolder::TempFolder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    wchar_t name[64];
    // The trailing backslash is part of the name, so paths are formed by plain joining: root +
    // "a.txt". Process id and counter keep folders of parallel runs and of one test apart.
    swprintf(name, 64, L"vt%lu_%ld\\", GetCurrentProcessId(), InterlockedIncrement(&folderCounter));
    root = std::wstring(temp) + name;
    CreateFolders(root);
}

// The tree may hold paths past the classic limit, which the shell's delete
// cannot take (Wine's then deleted the working folder's contents instead):
// the engine's own walk, through "\\?\" paths, never follows a link out.
TempFolder::~TempFolder() { DeleteFolderTree(root); }

std::wstring TempFolder::Path(const std::wstring& relative) const { return root + relative; }

std::wstring TempFolder::MakeFile(const std::wstring& relative, const std::string& content) {
    std::wstring path = root + relative;
    // root ends with a backslash, so one is always found; for "a\b.txt" the folder created is root
    // plus "a".
    size_t slash = path.rfind(L'\\');
    CreateFolders(path.substr(0, slash));
    // An existing file is replaced. The path is returned even when the file could not be created.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        CloseHandle(file);
    }
    return path;
}

std::wstring TempFolder::MakeFolder(const std::wstring& relative) {
    std::wstring path = root + relative;
    CreateFolders(path);
    return path;
}

CRITICAL_SECTION* RecordingView::Lock() {
    if (!lockReady) {
        InitializeCriticalSection(&lock);
        lockReady = true;
    }
    return &lock;
}

void RecordingView::Add(const std::string& event) {
    EnterCriticalSection(Lock());
    events.push_back(event);
    LeaveCriticalSection(&lock);
}

void RecordingView::Keep(const std::string& name, const std::wstring& text) {
    EnterCriticalSection(Lock());
    latest[name] = text;
    LeaveCriticalSection(&lock);
}

std::wstring RecordingView::Kept(const std::string& name) {
    EnterCriticalSection(Lock());
    // A name that was never kept yields an empty string, because the map adds an empty entry on
    // lookup.
    std::wstring text = latest[name];
    LeaveCriticalSection(&lock);
    return text;
}

void RecordingView::Started() { Add("started"); }

bool RecordingView::GroupStarted(int group) {
    Add("start:" + std::to_string(group));
    return indicatorLoads;
}

void RecordingView::ItemExamined(const std::wstring& item) {
    // The text is kept before the event is added, so whoever sees the event in the list finds this
    // item or a later one in Item().
    Keep("item", item);
    Add("item=" + Narrow(item));
}

void RecordingView::CountsChanged(int group, int groupCount, int totalCount) {
    // The names built here must match those in the getters below. CountsChanged(2, 1, 5) keeps
    // "count2" as 1 and "total" as 5, and adds "count:2=1 total=5".
    Keep("count" + std::to_string(group), std::to_wstring(groupCount));
    Keep("total", std::to_wstring(totalCount));
    Add("count:" + std::to_string(group) + "=" + std::to_string(groupCount) + " total=" + std::to_string(totalCount));
}

void RecordingView::GroupEnded(int group) { Add("stop:" + std::to_string(group)); }
void RecordingView::GroupFinished(int group) { Add("done:" + std::to_string(group)); }

void RecordingView::GroupFigure(int group, int findings, GroupCoverage coverage) {
    std::wstring text = coverage == kGroupNotScanned ? L"not scanned"
                        : coverage == kGroupPartial  ? std::to_wstring(findings) + L" partial"
                                                     : std::to_wstring(findings);
    Keep("figure" + std::to_string(group), text);
    Add("figure:" + std::to_string(group) + "=" + Narrow(text));
}

void RecordingView::Ended(int findings, bool announceNone) {
    Add("end:" + std::to_string(findings) + (announceNone ? "+notice" : ""));
}

bool RecordingView::ConfirmStop() {
    Add("confirm");
    return confirmAnswer;
}

void RecordingView::StopConfirmed(int findings) { Add("stopped:" + std::to_string(findings)); }

std::wstring RecordingView::Item() { return Kept("item"); }
std::wstring RecordingView::GroupCount(int group) { return Kept("count" + std::to_string(group)); }
std::wstring RecordingView::Total() { return Kept("total"); }
std::wstring RecordingView::Figure(int group) { return Kept("figure" + std::to_string(group)); }

std::vector<std::string> RecordingView::Events() {
    EnterCriticalSection(Lock());
    std::vector<std::string> copy = events;
    LeaveCriticalSection(&lock);
    return copy;
}

int RecordingView::CountEvents(const std::string& prefix) {
    int n = 0;
    // Only the start of an event is compared, so "count:1" would match group 12 as well;
    // "count:1=" is exact.
    for (const std::string& e : Events())
        if (e.rfind(prefix, 0) == 0) ++n;
    return n;
}

// view is declared before session, so it is built first and outlives the session that is given its
// address.
CheckRun::CheckRun(bool stopRequested) : session(App()) {
    session.ResetStop(stopRequested);
    session.SetEvents(&view);
    App().ResetForScan();
}

void CheckRun::Run(void (*check)()) { check(); }

std::string Narrow(const std::wstring& text) {
    // A length of zero makes WideCharToMultiByte fail, hence the early return. Below, the first
    // call measures and the second converts; with an explicit length no terminator is added.
    if (text.empty()) return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

// ignoreData is left out, so findings that differ only there compare as equal.
std::string Describe(const ScanResult& f) {
    return std::to_string(f.kind) + "|" + Narrow(f.subKey) + "|" + Narrow(f.keyPath) + "|" + Narrow(f.valueName) + "|" +
           Narrow(f.valueData) + "|" + std::to_string(f.checked) + "|" + Narrow(f.errorCode);
}

std::vector<std::string> Describe(const ResultList& list) {
    std::vector<std::string> out;
    for (const ScanResult& f : list) out.push_back(Describe(f));
    return out;
}

ScanResult MakeFinding(int kind, const std::wstring& keyPath, const std::wstring& valueName,
                       const std::wstring& valueData, const std::wstring& errorCode, int checked) {
    ScanResult f;
    f.kind = kind;
    f.keyPath = keyPath;
    size_t slash = keyPath.find(L'\\');
    // The key path without its root: "HKLM\Software\Demo" gives "Software\Demo", and a bare root
    // gives an empty subKey.
    f.subKey = slash == std::wstring::npos ? std::wstring() : keyPath.substr(slash + 1);
    f.valueName = valueName;
    f.valueData = valueData;
    f.checked = checked;
    f.errorCode = errorCode;
    f.ignoreData = valueData;
    return f;
}

namespace {
const ScanModel* plantedModel = nullptr;
void ReportPlanted() {
    // Copies each list into the list of the same member in App(). The planted model must be a
    // different object, since App()'s list grows during the walk.
    for (const ResultListInfo& info : AllResultLists())
        for (const ScanResult& finding : plantedModel->*info.list) (App().*info.list).push_back(finding);
}
}  // namespace

const CheckGroups& FindAsPlanted(const ScanModel& planted) {
    static const CheckGroups checks = {{{ReportPlanted}, {ReportPlanted}, {ReportPlanted}}};
    // Only the address is kept, so the planted model must live until the checks have run. A later
    // call redirects tables returned earlier too.
    plantedModel = &planted;
    return checks;
}
