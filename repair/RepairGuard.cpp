#include "repair/RepairGuard.h"

#include <windows.h>

#include "registry/KeyEnumerator.h"
#include "registry/KeyNature.h"
#include "registry/NtRegistry.h"
#include "registry/RegParser.h"
#include "repair/BackupArchive.h"
#include "repair/RestoreArchive.h"
#include "scan/PathUtil.h"

namespace {

std::wstring Lower(std::wstring text) {
    if (!text.empty()) CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

std::wstring FromRegText(const RegText& text) { return std::wstring(text.begin(), text.end()); }

// Every key and value line of an export, as the registry would hold them.
class SnapshotSink : public IRegImportSink {
public:
    explicit SnapshotSink(RegistrySnapshot& snapshot) : snapshot(snapshot) {}
    void Begin(RegFormat) override {}
    bool OpenKey(const RegText& path) override {
        current = &snapshot[Lower(FromRegText(path))];
        return true;
    }
    void CloseKey() override { current = nullptr; }
    void DeleteKey(const RegText&) override {}
    void SetValue(const RegText& name, uint32_t type, const RegBytes& data) override {
        if (current)
            current->values[Lower(FromRegText(name))] = {type, std::vector<unsigned char>(data.begin(), data.end())};
    }
    void DeleteValue(const RegText&) override {}
    void SetClassDefault(const RegText&, const RegText&) override {}

private:
    RegistrySnapshot& snapshot;
    KeySnapshot* current = nullptr;
};

class MemoryTextSource : public IRegTextSource {
public:
    MemoryTextSource(const char16_t* units, size_t count) : units(units), count(count) {}
    size_t Read(char16_t* out, size_t capacity) override {
        size_t n = count - position < capacity ? count - position : capacity;
        std::copy(units + position, units + position + n, out);
        position += n;
        return n;
    }

private:
    const char16_t* units;
    size_t count, position = 0;
};

// Values and subkeys of an open key into the snapshot under path; every
// enumeration ends on its first error, as a key that changes may answer.
void ReadTree(HKEY key, const std::wstring& path, RegistrySnapshot& snapshot, int depth) {
    KeySnapshot& entry = snapshot[Lower(path)];
    EnumBuffers buffers;
    KeyEnumerator values(key, KeyEnumerator::kValues, buffers);
    while (values.Next()) {
        const ValueView value = values.Value();
        entry.values[Lower(value.Name())] = {value.type,
                                             std::vector<unsigned char>(value.data, value.data + value.size)};
    }
    if (depth > 512) return;
    KeyEnumerator subKeys(key, KeyEnumerator::kSubKeys, buffers);
    while (subKeys.Next()) {
        std::wstring child(subKeys.Name(), subKeys.NameLength());
        OwnedKey sub;
        // A link is read as itself (its SymbolicLinkValue), as the export writes it.
        if (!OpenKeyNoFollow(key, child.c_str(), KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, *sub.Receive(),
                             kAcceptLink)) {
            // A key that cannot be read cannot be shown to be the archive's.
            snapshot[Lower(path + L"\\" + child)].values[L"\x1 unreadable"] = {0, {}};
            continue;
        }
        ReadTree(sub.Get(), path + L"\\" + child, snapshot, depth + 1);
    }
}

std::wstring RootNameOf(const std::wstring& keyPath) {
    size_t slash = keyPath.find(L'\\');
    return slash == std::wstring::npos ? keyPath : keyPath.substr(0, slash);
}

bool IsAtOrBelow(const std::wstring& path, const std::wstring& prefix) {
    return path.compare(0, prefix.size(), prefix) == 0 &&
           (path.size() == prefix.size() || path[prefix.size()] == L'\\');
}

// One value of the key at fullPath, read now. False when the key cannot be
// opened; present is false when the key has no such value.
bool ReadValueNow(const std::wstring& fullPath, const std::wstring& name, bool& present,
                  std::pair<unsigned long, std::vector<unsigned char>>& value) {
    size_t slash = fullPath.find(L'\\');
    HKEY root = RootKeyFromName(RootNameOf(fullPath));
    std::wstring below = slash == std::wstring::npos ? std::wstring() : fullPath.substr(slash + 1);
    OwnedKey key;
    if (!root || !OpenKeyNoFollow(root, below.c_str(), KEY_QUERY_VALUE, *key.Receive(), kAcceptLink)) return false;
    present = false;
    std::vector<unsigned char> data(4096);
    for (int attempt = 0; attempt < 8; ++attempt) {
        DWORD type = 0, size = static_cast<DWORD>(data.size());
        LONG result = RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, data.data(), &size);
        if (result == ERROR_MORE_DATA) {
            data.resize(size + 2);
            continue;
        }
        if (result == ERROR_SUCCESS) {
            present = true;
            value = {type, std::vector<unsigned char>(data.begin(), data.begin() + size)};
        }
        break;
    }
    return true;
}

}  // namespace

void (*RepairGuard::beforeCompare)(const ScanResult& finding) = nullptr;

bool ReadRegistrySnapshot(const std::wstring& fullPath, RegistrySnapshot& snapshot) {
    size_t slash = fullPath.find(L'\\');
    HKEY root = RootKeyFromName(RootNameOf(fullPath));
    if (!root) return false;
    std::wstring below = slash == std::wstring::npos ? std::wstring() : fullPath.substr(slash + 1);
    OwnedKey key;
    if (!OpenKeyNoFollow(root, below.c_str(), KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, *key.Receive(), kAcceptLink))
        return false;
    ReadTree(key.Get(), fullPath, snapshot, 0);
    return true;
}

bool ReadExportSnapshot(const std::vector<unsigned char>& bytes, RegistrySnapshot& snapshot) {
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE) return false;
    std::u16string units((bytes.size() - 2) / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(bytes[2 + 2 * i] | (bytes[3 + 2 * i] << 8));
    MemoryTextSource source(units.data(), units.size());
    SnapshotSink sink(snapshot);
    RegParser parser(source, sink, false);
    return parser.Run() != kRegFormatNone;
}

std::wstring RepairGuard::Identity(const ScanResult& finding) {
    // The data and the reason too: a value re-pointed at another missing file
    // is not what the user was shown.
    return std::to_wstring(finding.kind == 1 ? 1 : 0) + L"|" + Lower(finding.keyPath) + L"|" +
           (finding.kind == 1 ? Lower(finding.valueName) : std::wstring()) + L"|" + finding.valueData + L"|" +
           finding.errorCode;
}

void RepairGuard::RetestFindings(const ScanModel& model, const CheckGroups& checks) {
    bool groupTicked[3] = {false, false, false};
    for (const ResultListInfo& info : AllResultLists())
        for (const ScanResult& finding : model.*info.list)
            if (finding.ticked) groupTicked[info.group - 1] = true;
    ScanModel retest;
    {
        IsolatedScan isolated(retest);
        for (int g = 0; g < 3; ++g)
            if (groupTicked[g])
                for (const CheckInfo& check : checks.groups[g]) check.function();
    }
    stillFound.clear();
    for (const ResultListInfo& info : AllResultLists())
        for (const ScanResult& finding : retest.*info.list) stillFound.insert(Identity(finding));
}

bool RepairGuard::LoadArchive(const std::wstring& archivePath) {
    archive.clear();
    archiveLoaded = false;
    BackupArchiveReader reader;
    std::vector<ArchiveMember> members;
    if (archivePath.empty() || !reader.Open(archivePath) || !reader.List(members)) return false;
    bool any = false;
    for (size_t i = 0; i < members.size(); ++i) {
        const std::wstring& name = members[i].name;
        if (name.size() < 4 || _wcsicmp(name.c_str() + name.size() - 4, L".reg") != 0) continue;
        // Read in memory: the temporary folder a user's settings name may not exist.
        std::vector<unsigned char> bytes;
        if (reader.Read(i, bytes, kLargestExportMember) != BackupArchiveReader::kExtracted ||
            !ReadExportSnapshot(bytes, archive)) {
            archive.clear();
            return false;
        }
        any = true;
    }
    archiveLoaded = any;
    return any;
}

bool RepairGuard::StillFound(const ScanResult& finding) const { return stillFound.count(Identity(finding)) != 0; }

bool RepairGuard::SameAsArchive(const ScanResult& finding) const {
    if (!archiveLoaded) return false;
    std::wstring prefix = Lower(finding.keyPath);
    auto savedKey = archive.find(prefix);
    if (finding.kind == 1) {
        // Only the value goes: it alone is compared, however large its key.
        bool present = false;
        std::pair<unsigned long, std::vector<unsigned char>> now;
        // A key or value that is gone now is passed over by the repair itself.
        if (!ReadValueNow(finding.keyPath, finding.valueName, present, now) || !present) return true;
        if (savedKey == archive.end()) return false;
        auto savedValue = savedKey->second.values.find(Lower(finding.valueName));
        return savedValue != savedKey->second.values.end() && savedValue->second == now;
    }
    RegistrySnapshot now;
    if (!ReadRegistrySnapshot(finding.keyPath, now)) return true;
    if (savedKey == archive.end()) return false;
    // The key goes with everything below it: all of it must be the archive's,
    // key for key and value for value.
    auto live = now.begin();
    for (auto saved = savedKey; saved != archive.end() && saved->first.compare(0, prefix.size(), prefix) == 0;
         ++saved) {
        if (!IsAtOrBelow(saved->first, prefix)) continue;
        if (live == now.end() || live->first != saved->first || live->second.values != saved->second.values)
            return false;
        ++live;
    }
    return live == now.end();
}

bool RepairGuard::MayDelete(const ScanResult& finding) const {
    if (!StillFound(finding)) return false;
    if (beforeCompare) beforeCompare(finding);
    return SameAsArchive(finding);
}
