// Registry access for every part of the program: one object remembers a root
// key and a path below it. SetKey keeps the handle it opened, and the later
// operations on the key use it (closed at the next SetKey and at
// destruction); a key deleted meanwhile is opened afresh by its path, so every
// answer is that of opening the key for each call. Nothing throws.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/OwnedHandle.h"
#include "registry/KeyEnumerator.h"
#include "registry/KeyNature.h"

typedef std::vector<std::wstring> StringList;

// What an import did: the file's format, what reached the registry and what
// did not.
struct RegImportReport {
    bool opened = false;      // the file was found and opened
    bool readFailed = false;  // reading stopped on an error before the end
    int format = 0;           // a RegFormat; 0 when the header was not accepted
    unsigned long keysWritten = 0, keysFailed = 0;
    unsigned long valuesWritten = 0, valuesFailed = 0;
    unsigned long deletionsApplied = 0, refusedDeletions = 0;
    // Malformed or unknown lines (first one's number), and value lines lost
    // with a key that could not be opened.
    unsigned long skippedLines = 0, firstSkippedLine = 0, valuesWithoutKey = 0;
    // Keys that could not be made because the key above them is volatile
    // (it lasts only while the system runs, and so must all below it), with
    // the values they held: gone by design, not failures.
    std::vector<std::wstring> keysUnderVolatile;
    unsigned long valuesUnderVolatile = 0;
    // Keys not written because a registry link stands on their path (the
    // link met, at the same index): nothing is written through a link.
    // Counted in keysFailed, as are keys whose path is longer than the
    // registry allows.
    std::vector<std::wstring> keysBehindLinks, linksInTheWay;
    std::vector<std::wstring> keysTooLong;

    // Every line of a registry file was applied.
    bool Complete() const {
        return opened && !readFailed && format != 0 && !keysFailed && !valuesFailed && !refusedDeletions &&
               !skippedLines && !valuesWithoutKey;
    }
    // Nothing at all was written or deleted.
    bool NothingApplied() const { return !keysWritten && !valuesWritten && !deletionsApplied; }
};

// "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS";
// any other handle is named "HKEY_LOCAL_MACHINE".
std::wstring RootKeyName(HKEY root);
// Exact, case-sensitive match of the four names; anything else gives HKLM.
HKEY RootKeyFromName(const std::wstring& name);
// True only for the four predefined root handles.
bool IsPredefinedRoot(HKEY root);

class CNtRegistry {
public:
    CNtRegistry();
    virtual ~CNtRegistry();
    CNtRegistry(const CNtRegistry&) = delete;
    CNtRegistry& operator=(const CNtRegistry&) = delete;

    // Selects root and path as the current key. Fails (and keeps the old path)
    // when the key cannot be opened for reading (with create: a missing key
    // is made; a write opens the key again to write), or when it is a registry
    // link (a link is never taken for the key it leads to); an empty path
    // selects the root itself without touching the registry.
    bool SetKey(HKEY root, const std::wstring& path, bool create);
    // Why the last SetKey of a path failed (ERROR_ACCESS_DENIED: the key
    // exists and refuses to be read; ERROR_FILE_NOT_FOUND also for a link).
    LONG LastSelectStatus() const { return lastSelectStatus; }
    std::wstring GetCurrentKey();
    HKEY GetRootKey() const { return rootKey; }

    // Both append to the list; they never empty it first.
    LONG EnumSubKeys(StringList& names);
    // As EnumSubKeys, handing each name to each(name, length) instead of
    // keeping a string of it: for keys with tens of thousands of subkeys.
    LONG ForEachSubKey(const std::function<void(const wchar_t*, DWORD)>& each);
    LONG EnumValueNames(StringList& names);
    // Hands each value of the key to each (name, type and data read together,
    // each value once) until it returns false; false when the key cannot be
    // opened. The view's buffers are reused by the next value.
    bool ForEachValue(const std::function<bool(const ValueView&)>& each);
    LONG GetSubKeyCount();
    LONG GetValueCount();
    // Returns the value's type (REG_SZ for a missing value) or -1 when the
    // key cannot be opened; size receives the data size in bytes.
    LONG GetValueInfo(const std::wstring& valueName, DWORD& size);
    bool ValueExists(const std::wstring& valueName);
    // The value's text (a named value must be REG_SZ or REG_EXPAND_SZ; the
    // default value is read whatever its type); nothing when it cannot be read.
    std::optional<std::wstring> ReadText(const std::wstring& valueName);
    // ReadText, with defaultValue for a value that cannot be read.
    std::wstring ReadString(const std::wstring& valueName, const std::wstring& defaultValue);
    DWORD ReadDword(const std::wstring& valueName, DWORD defaultValue);
    bool WriteString(const std::wstring& valueName, const std::wstring& text);
    bool DeleteValue(const std::wstring& valueName);
    HKEY RootKeyFromName(const std::wstring& name) const { return ::RootKeyFromName(name); }

    // Export files (registry editor text format 5.00, UTF-16 with byte-order mark).
    // kOpenKey opens a link as itself; kCreateLink makes a new, empty link.
    enum KeyAction { kOpenKey, kCreateKey, kDeleteKey, kCreateLink };
    // 0 on success, 1010 for an unknown root name, 1011 when the action failed.
    // The root name in path is upper-cased in place. Delete and a create of a
    // root that cannot hold values give no handle.
    static LONG OpenKeyByPath(HKEY& key, std::wstring& path, KeyAction action);
    // kCreateKey of OpenKeyByPath, telling why a key was not made: a link on
    // the way (linkEnd then counts from the start of path), a path too long.
    static KeyWalk CreateKeyByPath(HKEY& key, std::wstring& path, LinkRule links = kRefuseLink);
    // Takes the open file as the output and clears the writer's state.
    void BeginExport(HANDLE file);
    // BeginExport, then the byte-order mark and the header line.
    bool StartExportFile(HANDLE file);
    void EmitChar(wchar_t ch);
    void EmitText(const wchar_t* text);
    void FlushExport();
    // Appends the key's block and those of every key below it; false when the
    // key could not be opened. An empty path exports HKLM and HKU whole.
    bool ExportKey(const std::wstring& fullPath);
    // A write failed: the file is cut short.
    bool ExportWriteFailed() const { return writeFailed; }
    // Keys and values that were there but could not be written (names the
    // format cannot hold, enumerations that failed part-way).
    unsigned long ExportOmissions() const { return omissions; }
    // The registry links written since BeginExport (full paths): the only
    // keys of the export that are links, not plain keys that hold a REG_LINK
    // value named SymbolicLinkValue.
    const std::vector<std::wstring>& ExportedLinks() const { return exportedLinks; }

    // Reads an export file (5.00, REGEDIT4 or REGEDIT) into the registry.
    // False when the file could not be found or opened. A relative path is
    // looked up along the system's search path.
    bool ImportFile(const std::wstring& path);
    // The same, telling what happened; with applyDeletions false, delete lines
    // are refused and counted, and only additions are applied.
    bool ImportFile(const std::wstring& path, RegImportReport& report, bool applyDeletions = true);
    // The same from an export's bytes in memory. A key is made a registry
    // link again only when linkKeys names it (the backup recorded that it
    // took a link there); a SymbolicLinkValue anywhere else is plain data.
    bool ImportBytes(const std::vector<unsigned char>& bytes, RegImportReport& report, bool applyDeletions,
                     const std::vector<std::wstring>& linkKeys);
    // Every key an import of the bytes would write to, in the order met
    // (delete lines are not keys it writes); false when the header is not
    // that of an export.
    static bool ListImportKeys(const std::vector<unsigned char>& bytes, std::vector<std::wstring>& keys);
    // Called by the imports of this object each time a key line is reached,
    // so that a long import can show how far it is.
    void OnImportKey(const std::function<void()>& call) { importKeyCall = call; }

private:
    void ExportTree(HKEY key, std::wstring& path);
    void EmitValue(const wchar_t* name, DWORD nameLength, DWORD type, const BYTE* data, DWORD size);
    void EmitQuoted(const wchar_t* text, size_t length);
    void EmitBytes(const BYTE* data, DWORD size);

    OwnedKey OpenCurrent(REGSAM access);
    // Runs the operation (returning a registry status) on the selected key:
    // the kept handle, or the path opened for this call. False when the key
    // cannot be opened.
    template <class Operation>
    bool OnCurrentKey(REGSAM access, Operation operation);
    static LPCWSTR ValueNameArg(const std::wstring& valueName);

    HKEY rootKey;
    OwnedKey selectedKey;       // opened by the last successful SetKey of a path
    REGSAM selectedAccess = 0;  // what selectedKey was opened with
    LONG lastSelectStatus = ERROR_SUCCESS;
    std::wstring currentPath;
    const std::wstring rootName;

    HANDLE outputFile = INVALID_HANDLE_VALUE;
    std::vector<wchar_t> outputBuffer;
    size_t fillCount = 0;
    size_t column = 0;
    bool writeFailed = false;
    unsigned long omissions = 0;
    std::vector<std::wstring> exportedLinks;
    std::function<void()> importKeyCall;
    EnumBuffers valueBuffers;  // the export's and ForEachValue's, reused key after key
};
