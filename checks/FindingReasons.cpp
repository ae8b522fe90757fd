/*
 * Turns a finding's error code into the sentence and the action text that a user reads.
 * FindingReason asks SituationReason first, because some codes are shared by situations that only
 * the finding's data, key path or kind can tell apart. Failing that, it looks the code up in
 * kReasons through ReasonForCode, and in the end it falls back to the code itself. FindingAction
 * does not use the table: it works from the finding's kind and its protected state. The finding is
 * only read, and the sentences are string literals.
 */
#include "checks/FindingReasons.h"

#include <windows.h>

namespace {

// One sentence per code, true for every check that records it.
const FindingReasonEntry kReasons[] = {
    {L"REGISTRY_ERROR_1", L"The program registration (AppID) that the COM class names does not exist"},
    {L"REGISTRY_ERROR_2", L"The key is empty or names nothing that is still registered"},
    {L"REGISTRY_ERROR_3", L"The icon file of the uninstall entry does not exist"},
    {L"REGISTRY_ERROR_4", L"The file type names an icon or a class that does not exist, or is left empty"},
    {L"REGISTRY_ERROR_5", L"The file type's icon entry is empty"},
    {L"REGISTRY_ERROR_6", L"A command of the file type has no program that can be found"},
    {L"REGISTRY_ERROR_7", L"None of the file type's commands has a program that can be found"},
    {L"REGISTRY_ERROR_8", L"The file type's \"New\" menu entry is empty"},
    {L"REGISTRY_ERROR_10", L"The installation source of the uninstall entry does not exist"},
    {L"REGISTRY_ERROR_11", L"A record of program use kept by Windows Explorer"},
    {L"REGISTRY_ERROR_12", L"The COM class names a type library that is not registered"},
    {L"REGISTRY_ERROR_13", L"The program file of the COM class does not exist"},  // a file is named
    {L"REGISTRY_ERROR_14", L"The interface names a proxy class that is not registered"},
    {L"REGISTRY_ERROR_15", L"The file extension key is empty"},
    {L"REGISTRY_ERROR_16", L"The file type's open command is empty"},
    {L"REGISTRY_ERROR_17", L"The multimedia driver entry is empty"},
    {L"REGISTRY_ERROR_18", L"An empty key in a user's settings"},
    {L"REGISTRY_ERROR_19", L"The \"Open with\" entry is empty or names a program that cannot be found"},
    {L"REGISTRY_ERROR_20", L"The program that the App Paths entry names does not exist"},
    {L"REGISTRY_ERROR_21", L"The extension or shell handler names a class that is not registered"},
    {L"REGISTRY_ERROR_22", L"It names a program or a folder that cannot be found"},
    {L"REGISTRY_ERROR_23", L"The multimedia driver file does not exist"},
    {L"REGISTRY_ERROR_24", L"The font file does not exist"},
    {L"REGISTRY_ERROR_25", L"The help file does not exist"},
    {L"REGISTRY_ERROR_26", L"The program file of the service does not exist"},
    {L"REGISTRY_ERROR_27", L"The recently used file or the sound of an event no longer exists"},
    {L"REGISTRY_ERROR_29", L"The file type names a class or handler that is not registered"},
    {L"REGISTRY_ERROR_30", L"The version pointer names a file class that does not exist"},
    {L"REGISTRY_ERROR_31", L"The shared DLL file does not exist"},
    {L"REGISTRY_ERROR_32", L"The uninstall entry has no uninstall command"},
    {L"REGISTRY_ERROR_33", L"The uninstall program does not exist"},
    {L"Empty win32 key", L"The type library's 32-bit file entry is empty"},
    {L"REGISTRY_PROTECTED",
     L"Protected by Windows: left alone (the program may read the key but not change it, so it is not repaired)"},
};

}  // namespace

const FindingReasonEntry* FindingReasonTable(size_t& count) {
    // Taken from the array's size, so a new row is counted without a change here.
    count = sizeof(kReasons) / sizeof(kReasons[0]);
    // Points at static storage: it stays valid for the program's run, and the caller must not free
    // it.
    return kReasons;
}

// Searches the table row by row for an exact, case-sensitive match. REGISTRY_ERROR_9, for example,
// has no row and gives nullptr.
const wchar_t* ReasonForCode(const std::wstring& errorCode) {
    for (const FindingReasonEntry& entry : kReasons)
        if (errorCode == entry.errorCode) return entry.reason;
    return nullptr;
}

namespace {

// Compares without regard to case by lowering copies of both texts, since the spelling of a
// registry path can vary in case.
bool Contains(const std::wstring& text, const wchar_t* part) {
    std::wstring lower = text, wanted = part;
    CharLowerBuffW(&lower[0], static_cast<DWORD>(lower.size()));
    CharLowerBuffW(&wanted[0], static_cast<DWORD>(wanted.size()));
    return lower.find(wanted) != std::wstring::npos;
}

// Codes that more than one situation shares: the sentence of the situation
// the finding is in, or nullptr for the code's own.
const wchar_t* SituationReason(const ScanResult& finding) {
    // With data present, this code and the next fall through to nullptr, and the table's sentence
    // about a missing file or library is used.
    if (finding.errorCode == L"REGISTRY_ERROR_13" && finding.valueData.empty())
        return L"The COM class's program file entry is empty";
    if (finding.errorCode == L"REGISTRY_ERROR_12" && finding.valueData.empty())
        return L"The COM class's type library entry is empty";
    // Three kinds of list share this code, so the key path decides. Kind 1 is a finding about a
    // value, other kinds are about the key: under \OpenSaveMRU\txt, kind 1 reads as a file that is
    // gone and kind 0 as an empty list.
    if (finding.errorCode == L"REGISTRY_ERROR_27") {
        if (Contains(finding.keyPath, L"\\AppEvents\\"))
            return L"The sound of the event names a file that does not exist";
        if (Contains(finding.keyPath, L"\\OpenSaveMRU"))
            return finding.kind == 1 ? L"The recently opened file no longer exists"
                                     : L"The list of recently opened files is empty";
        // The records Windows keeps of the programs it ran.
        return finding.kind == 1 ? L"The program that Windows recorded as used no longer exists"
                                 : L"The list of programs used is empty";
    }
    return nullptr;
}

}  // namespace

std::wstring FindingReason(const ScanResult& finding) {
    const wchar_t* reason = SituationReason(finding);
    // The table comes second: asked first, its general sentence would hide the more exact one.
    if (!reason) reason = ReasonForCode(finding.errorCode);
    return reason ? std::wstring(reason) : finding.errorCode;
}

std::wstring FindingAction(const ScanResult& finding, bool shortcut) {
    // The order matters: a shortcut is a file, so neither protection nor kind is looked at, and
    // protection must be tested before kind or a protected key would be announced as deleted.
    if (shortcut) return L"Deletes the file";
    if (IsProtectedFinding(finding)) return L"Leaves it alone";
    return finding.kind == 1 ? L"Deletes the value" : L"Deletes the key";
}
