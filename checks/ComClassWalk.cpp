// Class keys under CLSID: their application identifier, their servers and
// their type library.
#include "checks/CheckText.h"
#include "checks/ComRegistrationWalks.h"
#include "scan/CommandLine.h"
#include "scan/PathUtil.h"
#include "scan/RegistryText.h"
#include "scan/ScanDriver.h"

namespace {

enum ServerForm { kPlainPath, kCommandLine };

bool SameName(const std::wstring& a, const wchar_t* b) { return lstrcmpiW(a.c_str(), b) == 0; }

bool ServerFileMissing(const std::wstring& file) {
    // Without a drive or other colon the name is loaded along the search path.
    if (file.find(L':') != std::wstring::npos) return !FileExists(file);
    return !FindOnSearchPath(file);
}

// A local server's program; "server.exe,1" names server.exe, as such
// registrations have long been read here.
bool LocalServerExists(const std::wstring& candidate) {
    if (ProgramFileExists(candidate)) return true;
    const size_t comma = candidate.find(L',');
    return comma != std::wstring::npos && comma > 0 && ProgramFileExists(candidate.substr(0, comma));
}

// Only the default value names the server; a key without one names none.
void TestServer(ComScanContext& com, const std::wstring& path, ServerForm form) {
    if (!SelectKey(com.reg, HKEY_CLASSES_ROOT, path)) return;
    const std::optional<std::wstring> read = com.reg.ReadText(L"");
    if (!read) return;
    const std::wstring& text = *read;
    const NamedFile named = FileNamedBy(text);
    if (!named.NamesFile()) return;
    // A local server is started as a command line; an in-process server is
    // a library's path.
    const bool missing = form == kCommandLine ? !ReadCommandLine(named.text, LocalServerExists).Found()
                                              : ServerFileMissing(NormalizePath(named.text));
    if (missing) com.reporter.Report(1, path, L"", text, L"REGISTRY_ERROR_13");
}

void TestTypeLibReference(ComScanContext& com, const std::wstring& path) {
    if (!SelectKey(com.reg, HKEY_CLASSES_ROOT, path)) return;
    StringList values;
    if (com.reg.EnumValueNames(values) != 1) return;
    if (values.empty()) {
        com.reporter.Report(0, path, L"", L"", L"REGISTRY_ERROR_12");
        return;
    }
    if (!com.typeLibrariesKnown) return;
    const std::optional<std::wstring> library = com.reg.ReadText(L"");
    if (library && !InNameList(com.typeLibraries, *library))
        com.reporter.Report(0, path, L"", *library, L"REGISTRY_ERROR_12");
}

// Looks at the first value named AppID (any case) of the selected class key.
void TestAppId(ComScanContext& com, const std::wstring& classPath, const NameList& appIds) {
    StringList values;
    com.reg.EnumValueNames(values);
    for (const std::wstring& name : values) {
        if (SameName(name, L"AppID")) {
            const std::optional<std::wstring> appId = com.reg.ReadText(name);
            if (appId && !InNameList(appIds, *appId))
                com.reporter.Report(1, classPath, name, *appId, L"REGISTRY_ERROR_1");
            return;
        }
        YieldScanThread();
    }
}

void TestClass(ComScanContext& com, const std::wstring& classPath, const NameList& appIds) {
    TestAppId(com, classPath, appIds);
    StringList subKeys;
    com.reg.EnumSubKeys(subKeys);
    for (const std::wstring& name : subKeys) {
        if (SameName(name, L"InprocServer32"))
            TestServer(com, classPath + L"\\InprocServer32", kPlainPath);
        else if (SameName(name, L"LocalServer32"))
            TestServer(com, classPath + L"\\LocalServer32", kCommandLine);
        else if (SameName(name, L"TypeLib"))
            TestTypeLibReference(com, classPath + L"\\TypeLib");
        YieldScanThread();
    }
}

}  // namespace

bool WalkComClasses(ComScanContext& com) {
    NameList appIds;
    NameStore classes;
    // An identifier list that could not be read whole would make every
    // reference to it look broken.
    if (!ReadRegisteredNames(com, L"AppID", appIds)) return true;
    if (!SelectStartKey(com.reg, HKEY_CLASSES_ROOT, com.Key(L"CLSID"))) return true;
    ReadSubKeyNames(com.reg, classes);
    const size_t count = classes.size();
    for (size_t i = 0; i < count; ++i) {
        if (ScanStopRequested()) return false;
        const std::wstring classPath = com.Key(L"CLSID\\" + classes[i]);
        ShowCurrentItem(ClassesRootItem(classPath));
        if (SelectKey(com.reg, HKEY_CLASSES_ROOT, classPath)) TestClass(com, classPath, appIds);
        YieldScanThread();
    }
    return true;
}
