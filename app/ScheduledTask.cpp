/*
 * Wraps the Task Scheduler's COM interfaces in static calls that each open their own connection
 * and release it on return. Current tasks go through OpenTaskFolder, tasks of older versions
 * through the root folder or the 1.0 scheduler. Absence is an answer rather than an error: lookups
 * turn it into S_FALSE and deletions into S_OK, so a deletion can be repeated. The user functions
 * supply the SID and account name that callers put into task names and task XML.
 */
#include "app/ScheduledTask.h"

#include <sddl.h>

// clang-format off
#include <mstask.h>
#include <taskschd.h>
// clang-format on

#include <cwctype>
#include <vector>

namespace {

// The two codes cover a missing task and a missing folder on its path; callers treat both as "not
// there".
bool IsMissingTask(HRESULT hr) {
    return hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

// Releases a COM pointer when it goes out of scope.
template <class T>
class ComRef {
public:
    ComRef() = default;
    // A copy would release the same reference a second time, so copying is ruled out.
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() {
        if (pointer) pointer->Release();
    }
    T* operator->() const { return pointer; }
    T* Get() const { return pointer; }
    // Hands out the bare slot without releasing what it holds, so pass it to a call only while the
    // pointer is still null.
    T** Out() { return &pointer; }
    void** OutVoid() { return reinterpret_cast<void**>(&pointer); }

private:
    T* pointer = nullptr;
};

// A BSTR for one call.
class Bstr {
public:
    // Takes the length from the string instead of looking for a terminator. Used as a temporary
    // argument, the BSTR lives until the whole call expression has ended.
    explicit Bstr(const std::wstring& text) : value(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(value); }
    operator BSTR() const { return value; }

private:
    BSTR value;
};

// Used as a name below the root, as part of a path and as a directory name on disk, so it must
// stay a single name without backslashes.
const wchar_t kTaskFolderName[] = L"Veltrane";
// The task folder: users add their own tasks (each task keeps its own access
// list, which lets only its user, the administrators and SYSTEM change it);
// only the administrators and SYSTEM change or delete the folder.
const wchar_t kTaskFolderSddl[] = L"D:P(A;;FA;;;BA)(A;;FA;;;SY)(A;;0x1200ab;;;AU)";

// While testSid is empty, the process token's user counts; otherwise both values replace it
// together.
std::wstring testSid, testUserId;

// The service is released on return; the folder holds its own COM reference and stays usable.
HRESULT OpenFolder(const std::wstring& path, ComRef<ITaskFolder>& folder) {
    ComRef<ITaskService> service;
    HRESULT hr =
        CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService, service.OutVoid());
    if (FAILED(hr)) return hr;
    VARIANT none;
    VariantInit(&none);
    // Four empty variants mean this computer and the caller's own token.
    if (FAILED(hr = service->Connect(none, none, none, none))) return hr;
    Bstr name(path);
    return service->GetFolder(name, folder.Out());
}

// The Task Scheduler's root folder on this computer.
HRESULT OpenRootFolder(ComRef<ITaskFolder>& root) { return OpenFolder(L"\\", root); }

// "\Veltrane"; S_FALSE (and no folder) when it does not exist and create is false.
HRESULT OpenTaskFolder(ComRef<ITaskFolder>& folder, bool create) {
    HRESULT hr = OpenFolder(std::wstring(L"\\") + kTaskFolderName, folder);
    // Only a missing folder goes on to the creation below; success and other failures, such as a
    // stopped service, go straight back to the caller.
    if (SUCCEEDED(hr) || !IsMissingTask(hr)) return hr;
    if (!create) return S_FALSE;
    ComRef<ITaskFolder> root;
    if (FAILED(hr = OpenRootFolder(root))) return hr;
    VARIANT sddl;
    VariantInit(&sddl);
    sddl.vt = VT_BSTR;
    sddl.bstrVal = SysAllocString(kTaskFolderSddl);
    hr = root->CreateFolder(Bstr(kTaskFolderName), sddl, folder.Out());
    // Frees the BSTR that the variant owns, whether or not the folder was created.
    VariantClear(&sddl);
    // Another user's start made it meanwhile.
    if (hr == HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS))
        return OpenFolder(std::wstring(L"\\") + kTaskFolderName, folder);
    return hr;
}

HRESULT ExistsIn(ITaskFolder* folder, const std::wstring& name) {
    Bstr taskName(name);
    ComRef<IRegisteredTask> task;
    HRESULT hr = folder->GetTask(taskName, task.Out());
    if (SUCCEEDED(hr)) return S_OK;
    // S_FALSE also passes SUCCEEDED, so callers must compare with S_OK to learn that the task
    // exists.
    return IsMissingTask(hr) ? S_FALSE : hr;
}

HRESULT DeleteIn(ITaskFolder* folder, const std::wstring& name) {
    HRESULT hr = folder->DeleteTask(Bstr(name), 0);
    return IsMissingTask(hr) ? S_OK : hr;
}

// The names of the folder's tasks, hidden ones too.
HRESULT TaskNamesIn(ITaskFolder* folder, std::vector<std::wstring>& names) {
    ComRef<IRegisteredTaskCollection> tasks;
    HRESULT hr = folder->GetTasks(TASK_ENUM_HIDDEN, tasks.Out());
    LONG count = 0;
    if (FAILED(hr) || FAILED(hr = tasks->get_Count(&count))) return hr;
    // The collection counts from 1: with three tasks, i runs 1, 2, 3. A failure part way leaves
    // the names read so far in the vector, which DeleteAll then replaces as a whole.
    for (LONG i = 1; i <= count; ++i) {
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4;
        index.lVal = i;
        ComRef<IRegisteredTask> task;
        BSTR name = nullptr;
        if (FAILED(hr = tasks->get_Item(index, task.Out())) || FAILED(hr = task->get_Name(&name))) return hr;
        if (name) names.emplace_back(name, SysStringLen(name));
        SysFreeString(name);
    }
    return S_OK;
}

// The same from the Task Scheduler's own store, a file per task below
// System32\Tasks (readable by SYSTEM and the administrators, who run the
// removal of every user's tasks), for a Task Scheduler that does not list a
// folder's tasks (Wine's answers E_NOTIMPL).
std::vector<std::wstring> TaskFileNames() {
    std::vector<std::wstring> names;
    wchar_t system[MAX_PATH];
    UINT length = GetSystemDirectoryW(system, MAX_PATH);
    // 0 means failure, and a value of MAX_PATH or more means the buffer was too small; both give
    // an empty list.
    if (!length || length >= MAX_PATH) return names;
    const std::wstring pattern = std::wstring(system) + L"\\Tasks\\" + kTaskFolderName + L"\\*";
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(pattern.c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        // Leaves out subfolders as well as the "." and ".." entries.
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(entry.cFileName);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return names;
}

// The SID of the process token's user.
std::wstring TokenUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::wstring();
    DWORD size = 0;
    // This call is expected to fail: with no buffer it just reports the size needed. If size stays
    // 0, the function returns an empty string.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::wstring sid;
    if (size) {
        // The SID that TOKEN_USER points to lies inside this buffer, so it has to be turned into
        // text before the buffer goes.
        std::vector<BYTE> buffer(size);
        wchar_t* text = nullptr;
        if (GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
            ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
            sid = text;
            LocalFree(text);
        }
    }
    CloseHandle(token);
    return sid;
}

HRESULT OpenLegacyScheduler(ComRef<ITaskScheduler>& scheduler) {
    return CoCreateInstance(CLSID_CTaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskScheduler,
                            scheduler.OutVoid());
}

}  // namespace

HRESULT CScheduledTask::Register(const std::wstring& name, const std::wstring& xml) {
    // Despite its name this holds the task folder, not the scheduler's root.
    ComRef<ITaskFolder> root;
    HRESULT hr = OpenTaskFolder(root, true);
    if (FAILED(hr)) return hr;
    Bstr taskName(name), text(xml);
    VARIANT none;
    VariantInit(&none);
    ComRef<IRegisteredTask> task;
    // The interactive token needs no stored password, so user and password stay empty. An existing
    // task of that name is replaced.
    return root->RegisterTask(taskName, text, TASK_CREATE_OR_UPDATE, none, none, TASK_LOGON_INTERACTIVE_TOKEN, none,
                              task.Out());
}

HRESULT CScheduledTask::Exists(const std::wstring& name) {
    ComRef<ITaskFolder> folder;
    HRESULT hr = OpenTaskFolder(folder, false);
    // With S_FALSE there is no folder pointer to search, so that answer is passed on unchanged as
    // "no such task".
    return hr == S_OK ? ExistsIn(folder.Get(), name) : hr;
}

HRESULT CScheduledTask::Delete(const std::wstring& name) {
    ComRef<ITaskFolder> folder;
    HRESULT hr = OpenTaskFolder(folder, false);
    if (hr == S_FALSE) return S_OK;
    return FAILED(hr) ? hr : DeleteIn(folder.Get(), name);
}

HRESULT CScheduledTask::ReadXml(const std::wstring& name, std::wstring& xml) {
    xml.clear();
    ComRef<ITaskFolder> folder;
    HRESULT hr = OpenTaskFolder(folder, false);
    // A missing folder is reported like a missing task, as a failure, so that success always comes
    // with a task that was found.
    if (hr == S_FALSE) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    if (FAILED(hr)) return hr;
    Bstr taskName(name);
    ComRef<IRegisteredTask> task;
    if (FAILED(hr = folder->GetTask(taskName, task.Out()))) return hr;
    BSTR text = nullptr;
    hr = task->get_Xml(&text);
    if (SUCCEEDED(hr) && text) xml.assign(text, SysStringLen(text));
    SysFreeString(text);
    return hr;
}

// Collects the names before deleting, because deletions would shift the collection's indexes. The
// tasks go before the folder, which the Task Scheduler does not delete while tasks are in it. One
// failed task does not stop the rest; the last failure is returned.
HRESULT CScheduledTask::DeleteAll() {
    ComRef<ITaskFolder> folder;
    HRESULT hr = OpenTaskFolder(folder, false);
    if (hr == S_FALSE) return S_OK;
    if (FAILED(hr)) return hr;
    std::vector<std::wstring> names;
    // Assigning the file names also drops a partial list from the failed enumeration.
    if (FAILED(TaskNamesIn(folder.Get(), names))) names = TaskFileNames();
    HRESULT result = S_OK;
    for (const std::wstring& name : names) {
        HRESULT deleted = DeleteIn(folder.Get(), name);
        if (FAILED(deleted)) result = deleted;
    }
    ComRef<ITaskFolder> root;
    if (FAILED(hr = OpenRootFolder(root))) return hr;
    hr = root->DeleteFolder(Bstr(kTaskFolderName), 0);
    // A folder that has vanished meanwhile counts as deleted and keeps any earlier task failure in
    // result.
    if (FAILED(hr) && !IsMissingTask(hr)) result = hr;
    return result;
}

HRESULT CScheduledTask::OlderExists(const std::wstring& name) {
    ComRef<ITaskFolder> root;
    HRESULT hr = OpenRootFolder(root);
    return FAILED(hr) ? hr : ExistsIn(root.Get(), name);
}

HRESULT CScheduledTask::DeleteOlder(const std::wstring& name) {
    ComRef<ITaskFolder> root;
    HRESULT hr = OpenRootFolder(root);
    return FAILED(hr) ? hr : DeleteIn(root.Get(), name);
}

// Known codes get fixed wording and others the system's message; the code is appended in hex.
// E_ACCESSDENIED gives "the Task Scheduler refused access (0x80070005)".
std::wstring CScheduledTask::FailureReason(HRESULT hr) {
    std::wstring reason;
    switch (hr) {
        case SCHED_E_SERVICE_NOT_RUNNING:
            reason = L"the Task Scheduler service is not running";
            break;
        case E_ACCESSDENIED:
            reason = L"the Task Scheduler refused access";
            break;
        case REGDB_E_CLASSNOTREG:
            reason = L"this Windows has no Task Scheduler";
            break;
        default: {
            wchar_t* text = nullptr;
            if (FormatMessageW(
                    FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                    nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr) &&
                text) {
                reason = text;
                LocalFree(text);
            }
            // The system's sentence, without its full stop and line end, and starting in lower case.
            while (!reason.empty() &&
                   (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L' ' || reason.back() == L'.'))
                reason.pop_back();
            // "The" becomes "the", while a word starting with two capitals, such as "RPC", is left
            // as it is.
            if (reason.size() > 1 && iswupper(reason[0]) && !iswupper(reason[1])) reason[0] = towlower(reason[0]);
            if (reason.empty()) reason = L"the Task Scheduler reported an error";
        }
    }
    // The suffix always has 13 characters plus the terminator, so 16 are enough.
    wchar_t code[16];
    wsprintfW(code, L" (0x%08X)", static_cast<unsigned>(hr));
    return reason + code;
}

std::wstring CScheduledTask::CurrentUserSid() { return testSid.empty() ? TokenUserSid() : testSid; }

std::wstring CScheduledTask::CurrentUserId() {
    // The test SID decides alone: once it is set, testUserId is returned even when empty.
    if (!testSid.empty()) return testUserId;
    const std::wstring sidText = TokenUserSid();
    PSID sid = nullptr;
    // Without a readable SID this returns an empty string; if the conversion fails, the SID text
    // itself.
    if (sidText.empty() || !ConvertStringSidToSidW(sidText.c_str(), &sid)) return sidText;
    wchar_t name[256] = L"", domain[256] = L"";
    DWORD nameLength = 256, domainLength = 256;
    SID_NAME_USE use;
    // Starts as the SID so that a failed lookup still yields an identifier. An account without a
    // domain gives its bare name, without a leading backslash.
    std::wstring id = sidText;
    if (LookupAccountSidW(nullptr, sid, name, &nameLength, domain, &domainLength, &use))
        id = domain[0] ? std::wstring(domain) + L"\\" + name : std::wstring(name);
    LocalFree(sid);
    return id;
}

void CScheduledTask::SetUserForTesting(const std::wstring& sid, const std::wstring& userId) {
    testSid = sid;
    testUserId = userId;
}

HRESULT CScheduledTask::LegacyExists(const std::wstring& name) {
    ComRef<ITaskScheduler> scheduler;
    HRESULT hr = OpenLegacyScheduler(scheduler);
    if (FAILED(hr)) return hr;
    ComRef<ITask> task;
    // Activating the task is just the test for its existence; the object is released on return.
    hr = scheduler->Activate(name.c_str(), IID_ITask, reinterpret_cast<IUnknown**>(task.Out()));
    if (SUCCEEDED(hr)) return S_OK;
    return IsMissingTask(hr) ? S_FALSE : hr;
}

HRESULT CScheduledTask::DeleteLegacy(const std::wstring& name) {
    ComRef<ITaskScheduler> scheduler;
    HRESULT hr = OpenLegacyScheduler(scheduler);
    if (FAILED(hr)) return hr;
    hr = scheduler->Delete(name.c_str());
    // As in DeleteIn, a task that is already gone counts as deleted.
    return IsMissingTask(hr) ? S_OK : hr;
}
