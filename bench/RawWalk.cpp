/*
 * Reads a fixed list of registry keys and measures how long that takes, area by area.
 * RawWalkScanKeys names the keys, the Walker's Tree and Selected decide how far to descend from
 * them, and RawWalkKey opens, enumerates and counts each one. A single RawWalkCounts collects the
 * totals and the seconds. Areas are closed by position alone, so the blocks of walks must keep the
 * order of kRawWalkAreas.
 */
#include "bench/RawWalk.h"

#include <vector>

#include "checks/ClassNameLists.h"

namespace {

const int kUnlimited = -1;

class Walker {
public:
    RawWalkCounts counts;

    bool Open(HKEY root, const std::wstring& path, std::vector<std::wstring>* subKeys) {
        return RawWalkKey(root, path, counts, subKeys);
    }

    // depth is the number of levels still to open below this key: 0 opens the key alone, 1 adds
    // its direct subkeys, and kUnlimited is passed on unchanged, so the walk ends at the leaves. A
    // key that cannot be opened ends only its own branch.
    void Tree(HKEY root, const std::wstring& path, int depth) {
        std::vector<std::wstring> subKeys;
        // Subkeys are listed even at depth 0, so that every key of the tree costs a full
        // enumeration.
        if (!Open(root, path, &subKeys) || depth == 0) return;
        for (const std::wstring& s : subKeys) Tree(root, Join(path, s), depth == kUnlimited ? depth : depth - 1);
    }

    // The key, its direct subkeys, and of each of those only the named children.
    void Selected(HKEY root, const std::wstring& path, std::initializer_list<const wchar_t*> children) {
        std::vector<std::wstring> subKeys, grand;
        if (!Open(root, path, &subKeys)) return;
        for (const std::wstring& s : subKeys) {
            std::wstring p = Join(path, s);
            // A failed open leaves grand as it was, so going on would match the previous key's
            // names under this path.
            if (!Open(root, p, &grand)) continue;
            for (const std::wstring& g : grand)
                for (const wchar_t* c : children)
                    if (lstrcmpiW(g.c_str(), c) == 0) Open(root, Join(p, g), nullptr);
        }
    }

    static std::wstring Join(const std::wstring& a, const std::wstring& b) { return a.empty() ? b : a + L"\\" + b; }
};

double Now() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / f.QuadPart;
}

}  // namespace

// A key that cannot be opened changes neither the counts nor subKeys. An empty path opens the root
// itself.
bool RawWalkKey(HKEY root, const std::wstring& path, RawWalkCounts& counts, std::vector<std::wstring>* subKeys) {
    HKEY key;
    if (RegOpenKeyExW(root, path.empty() ? nullptr : path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    ++counts.keys;
    DWORD subCount = 0, maxSub = 0, valueCount = 0, maxName = 0, maxData = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subCount, &maxSub, nullptr, &valueCount, &maxName, &maxData,
                     nullptr, nullptr);
    // The longest name is reported without its terminating null, so the buffer must be larger: 10
    // characters give 12 places.
    std::vector<wchar_t> name(maxName + 2);
    std::vector<BYTE> data(maxData + 2);
    // Every loop ends on any error: some keys answer every index with one.
    for (DWORD i = 0;; ++i) {
        // The call overwrites both lengths with the sizes it found, so each round must set them
        // back to the full capacity.
        DWORD nameLen = static_cast<DWORD>(name.size()), dataLen = static_cast<DWORD>(data.size()), type;
        if (RegEnumValueW(key, i, name.data(), &nameLen, nullptr, &type, data.data(), &dataLen) != ERROR_SUCCESS) break;
        ++counts.values;
    }
    if (subKeys) {
        subKeys->clear();
        std::vector<wchar_t> sub(maxSub + 2);
        for (DWORD i = 0;; ++i) {
            DWORD len = static_cast<DWORD>(sub.size());
            if (RegEnumKeyExW(key, i, sub.data(), &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            // len now holds the name's length without the null.
            subKeys->emplace_back(sub.data(), len);
        }
    }
    RegCloseKey(key);
    return true;
}

RawWalkCounts RawWalkScanKeys() {
    Walker w;
    double mark = Now();
    int area = 0;
    // Charges the time since the last mark to the next area: a mark at 10.0 s and a call at 12.5 s
    // store 2.5 s. It must run exactly once per area, because areaSeconds has no place beyond the
    // last.
    auto areaDone = [&] {
        double t = Now();
        w.counts.areaSeconds[area++] = t - mark;
        mark = t;
    };
    const std::wstring cv = L"Software\\Microsoft\\Windows\\CurrentVersion\\";
    const std::wstring nt = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\";
    // Group 1: machine lists.
    w.Tree(HKEY_LOCAL_MACHINE, cv + L"App Paths", 1);
    w.Tree(HKEY_LOCAL_MACHINE, cv + L"SharedDLLs", 0);
    w.Tree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\Help", 0);
    w.Tree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\Html Help", 0);
    w.Tree(HKEY_CURRENT_USER, cv + L"Explorer\\Shell Folders", 0);
    w.Tree(HKEY_LOCAL_MACHINE, nt + L"Fonts", 0);
    w.Tree(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services", 1);
    w.Tree(HKEY_LOCAL_MACHINE, nt + L"Drivers32", 0);
    areaDone();
    // COM registrations.
    w.Tree(HKEY_CLASSES_ROOT, L"AppID", 0);
    // An InprocServer32 key below a class identifier is opened, while a ProgID key beside it is
    // only listed by name.
    w.Selected(HKEY_CLASSES_ROOT, L"CLSID", {L"InprocServer32", L"LocalServer32", L"TypeLib"});
    w.Tree(HKEY_CLASSES_ROOT, L"TypeLib", 4);
    w.Selected(HKEY_CLASSES_ROOT, L"Interface", {L"ProxyStubClsid32"});
    areaDone();
    // Shell extensions, file classes and extensions: every class key to its leaves.
    w.Tree(HKEY_CLASSES_ROOT, L"*\\shellex\\ContextMenuHandlers", 1);
    w.Tree(HKEY_CLASSES_ROOT, L"Applications", 0);
    std::vector<std::wstring> top;
    w.Open(HKEY_CLASSES_ROOT, L"", &top);
    for (const std::wstring& name : top)
        if (!IsFilteredClassName(name)) w.Tree(HKEY_CLASSES_ROOT, name, kUnlimited);
    w.Tree(HKEY_CURRENT_USER, cv + L"Explorer\\FileExts", 2);
    areaDone();
    // Group 2: history lists and start menu order.
    w.Tree(HKEY_CURRENT_USER, cv + L"Explorer\\ComDlg32\\OpenSaveMRU", 1);
    w.Tree(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache", 0);
    w.Tree(HKEY_CURRENT_USER, cv + L"Explorer\\UserAssist\\{75048700-EF1F-11D0-9888-006097DEACF9}\\Count", 0);
    w.Tree(HKEY_LOCAL_MACHINE, cv + L"Explorer\\Shell Folders", 0);
    w.Tree(HKEY_CURRENT_USER, cv + L"Explorer\\MenuOrder\\Start Menu2\\Programs", 1);
    areaDone();
    // Group 3: uninstall entries, sound events, every loaded user hive.
    w.Tree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 1);
    w.Tree(HKEY_CURRENT_USER, L"AppEvents\\Schemes\\Apps", kUnlimited);
    areaDone();
    // The user hives are timed as an area of their own, apart from the uninstall and sound keys.
    std::vector<std::wstring> accounts;
    w.Open(HKEY_USERS, L"", &accounts);
    for (const std::wstring& a : accounts)
        if (lstrcmpiW(a.c_str(), L"S-1-5-19_Classes") != 0 && lstrcmpiW(a.c_str(), L"S-1-5-20_Classes") != 0)
            w.Tree(HKEY_USERS, a, kUnlimited);
    areaDone();
    return w.counts;
}
