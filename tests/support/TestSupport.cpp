#include "TestSupport.h"

#include <shlobj.h>
#include <shlwapi.h>

#include "repair/RestoreArchive.h"
#include "scan/ScanDriver.h"

namespace {
LONG folderCounter = 0;

bool CreateFolders(const std::wstring& path) {
    int r = SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
    return r == ERROR_SUCCESS || r == ERROR_ALREADY_EXISTS || r == ERROR_FILE_EXISTS;
}
}  // namespace

TempFolder::TempFolder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    wchar_t name[64];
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
    size_t slash = path.rfind(L'\\');
    CreateFolders(path.substr(0, slash));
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

void RecordingView::SetText(ScanPage page, int controlId, const std::wstring& text) {
    EnterCriticalSection(Lock());
    texts[{page, controlId}] = text;
    LeaveCriticalSection(&lock);
    Add(std::string(page == kScanPage ? "text:" : "results:") + std::to_string(controlId) + "=" + Narrow(text));
}

bool RecordingView::StartIndicator(int id) {
    Add("start:" + std::to_string(id));
    return indicatorLoads;
}
void RecordingView::StopIndicator(int id) { Add("stop:" + std::to_string(id)); }
void RecordingView::ShowPage(int page) { Add("page:" + std::to_string(page)); }
void RecordingView::ShowGroupDone(int id) { Add("done:" + std::to_string(id)); }
void RecordingView::MarkResultsFirstPaint() { Add("firstpaint"); }
void RecordingView::ShowNoErrorsMessage() { Add("msg"); }
bool RecordingView::ConfirmStop() {
    Add("confirm");
    return confirmAnswer;
}

std::wstring RecordingView::Text(ScanPage page, int controlId) {
    EnterCriticalSection(Lock());
    std::wstring text = texts[{page, controlId}];
    LeaveCriticalSection(&lock);
    return text;
}

std::vector<std::string> RecordingView::Events() {
    EnterCriticalSection(Lock());
    std::vector<std::string> copy = events;
    LeaveCriticalSection(&lock);
    return copy;
}

int RecordingView::CountEvents(const std::string& prefix) {
    int n = 0;
    for (const std::string& e : Events())
        if (e.rfind(prefix, 0) == 0) ++n;
    return n;
}

CheckRun::CheckRun(bool stopRequested) : savedEvent(ScanStopEvent()) {
    ScanStopEvent() = CreateEventW(nullptr, TRUE, stopRequested ? TRUE : FALSE, nullptr);
    App().ResetForScan();
    SetActiveScanView(&view);
}

CheckRun::~CheckRun() {
    SetActiveScanView(nullptr);
    CloseHandle(ScanStopEvent());
    ScanStopEvent() = savedEvent;
}

void CheckRun::Run(void (*check)()) { check(); }

std::string Narrow(const std::wstring& text) {
    if (text.empty()) return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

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
    for (const ResultListInfo& info : AllResultLists())
        for (const ScanResult& finding : plantedModel->*info.list) (App().*info.list).push_back(finding);
}
}  // namespace

const CheckGroups& FindAsPlanted(const ScanModel& planted) {
    static const CheckGroups checks = {{{ReportPlanted}, {ReportPlanted}, {ReportPlanted}}};
    plantedModel = &planted;
    return checks;
}
