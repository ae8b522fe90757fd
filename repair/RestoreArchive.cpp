/*
 * Puts the registry exports and shortcut files of a backup archive back and words the outcome for
 * the user. RestoreArchive takes the repair lock and starts a RestoreRun, which sorts the members,
 * compares their sizes with the limits, and vets the seal and the keys the exports name. Only then
 * does it create a working folder, import the exports from memory, and copy the extracted
 * shortcuts to their places. Problems met after the vetting are collected in the shared report
 * while the run goes on, and a single one turns the outcome into kRestoreIncomplete.
 * RestoreMessage and UnsealedArchiveText turn that report into text.
 */
#include "repair/RestoreArchive.h"

#include <windows.h>

#include <cwctype>

#include "base/OwnedHandle.h"
#include "base/TextFileReader.h"
#include "registry/NtRegistry.h"
#include "repair/BackupArchive.h"
#include "repair/BackupFolder.h"
#include "repair/BackupSeal.h"
#include "repair/BackupSummary.h"
#include "repair/LeftoverJournal.h"
#include "repair/RepairLock.h"
#include "scan/PathUtil.h"

namespace {

const wchar_t kShortcutList[] = L"ShortCuts.txt";

bool EndsWithNoCase(const std::wstring& text, const wchar_t* tail) {
    size_t n = wcslen(tail);
    return text.size() >= n && _wcsicmp(text.c_str() + text.size() - n, tail) == 0;
}

std::wstring WithoutTrailingSlash(const std::wstring& folder) {
    return !folder.empty() && folder.back() == L'\\' ? folder.substr(0, folder.size() - 1) : folder;
}

DWORD AttributesOf(const std::wstring& path) { return GetFileAttributesW(FileApiPath(path).c_str()); }

bool IsFolder(const std::wstring& path) {
    DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring Number(unsigned long long n) { return std::to_wstring(n); }

// "1 line", "2 lines".
std::wstring Counted(unsigned long long n, const wchar_t* one, const wchar_t* many) {
    return Number(n) + L" " + (n == 1 ? one : many);
}

// Windows takes these names for devices, in either case. A three-letter port prefix counts only
// with exactly one digit after it: "com1" matches, while "COM10" has five characters and passes as
// an ordinary name.
bool IsDeviceName(const std::wstring& name) {
    static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* device : kDevices)
        if (_wcsicmp(name.c_str(), device) == 0) return true;
    if (name.size() == 4 && (_wcsnicmp(name.c_str(), L"COM", 3) == 0 || _wcsnicmp(name.c_str(), L"LPT", 3) == 0))
        return iswdigit(name[3]) != 0;
    return false;
}

// Creates a folder that did not exist before: the restore folder, or the same
// name with "_2", "_3", ... when something of that name is already there.
std::wstring CreateFreshFolder(const std::wstring& wanted) {
    // CreateDirectoryW is itself the test for a free name, so nothing can slip in between looking
    // and creating. With "Jan" and "Jan_2" taken the result is "Jan_3\"; after "Jan_100", or on an
    // error other than an existing name, it is empty.
    std::wstring base = WithoutTrailingSlash(wanted);
    for (int n = 1; n <= 100; ++n) {
        std::wstring candidate = n == 1 ? base : base + L"_" + Number(n);
        if (CreateDirectoryW(FileApiPath(candidate).c_str(), nullptr)) return candidate + L"\\";
        if (GetLastError() != ERROR_ALREADY_EXISTS) return std::wstring();
    }
    return std::wstring();
}

// The folder is one plain part directly below the Backup folder.
bool IsDirectlyInside(const std::wstring& folder, const std::wstring& parent) {
    // The closing backslash on the parent keeps "C:\D\Backup2\x" from passing as a folder inside
    // "C:\D\Backup". What is left after the parent must hold no further backslash: "Jan" passes,
    // "Jan\x" does not.
    std::wstring full = FullPathOf(WithoutTrailingSlash(folder)), within = FullPathOf(parent);
    if (within.empty() || within.back() != L'\\') within += L'\\';
    if (full.size() <= within.size() || _wcsnicmp(full.c_str(), within.c_str(), within.size()) != 0) return false;
    std::wstring part = full.substr(within.size());
    return part.find(L'\\') == std::wstring::npos && part != L"." && part != L"..";
}

// One archive member chosen by Plan. For an export, ok means that its bytes were read in Vet; for
// a shortcut or the list, that Extract wrote the file named by extracted, which stays empty for
// exports.
struct PlannedMember {
    size_t index;
    std::wstring name, extracted;
    bool ok = false;
    std::vector<unsigned char> bytes;  // an export's, read and checked before anything is written
};

// The keys an export names that are not below any other key it names: what
// an archive made before backups were sealed says it took.
std::vector<std::wstring> TopKeys(const std::vector<std::wstring>& keys) {
    // Two passes are needed. The first finds a shorter key above this one wherever it stands in
    // the list; the second drops repeats, which have equal length and so escape the first. From
    // A\B, A, A only one A remains.
    std::vector<std::wstring> top;
    for (const std::wstring& key : keys) {
        bool below = false;
        for (const std::wstring& other : keys)
            if (other.size() < key.size() && IsAtOrBelowKey(key, other)) below = true;
        for (const std::wstring& seen : top)
            if (IsAtOrBelowKey(key, seen)) below = true;
        if (!below) top.push_back(key);
    }
    return top;
}

bool IsBelowAny(const std::wstring& path, const std::vector<std::wstring>& keys) {
    for (const std::wstring& key : keys)
        if (IsAtOrBelowKey(path, key)) return true;
    return false;
}

// A shortcut path that the backup could have copied a file from: a full,
// already normalised path on a drive or a share, naming a file that ends in
// ".lnk" and whose file name is the member name it was stored under.
bool IsShortcutSource(const std::wstring& line, const std::wstring& memberName) {
    // Eight characters is the shortest full path, as in "C:\a.lnk", and the length also covers the
    // fixed positions read below.
    if (!EndsWithNoCase(line, L".lnk") || line.size() < 8) return false;
    bool onDrive = iswalpha(line[0]) && line[1] == L':' && line[2] == L'\\';
    bool onShare = line[0] == L'\\' && line[1] == L'\\' && line[2] != L'?' && line[2] != L'.';
    if (!onDrive && !onShare) return false;
    // The search starts at position 2 to pass over the drive's own colon. Another colon would name
    // a stream within a file: "C:\a.txt:b.lnk" ends in ".lnk" but is refused here.
    if (line.find(L':', 2) != std::wstring::npos || line.find_first_of(L"*?\"<>|/") != std::wstring::npos) return false;
    for (wchar_t ch : line)
        if (ch < 0x20) return false;
    // "..", ".", doubled backslashes, trailing dots or spaces: the system would
    // turn the text into another path.
    if (FullPathOf(line) != line) return false;
    // The comparison is exact, upper and lower case included.
    return FileNamePart(line) == memberName;
}

class RestoreRun {
public:
    RestoreRun(const std::wstring& dataFolder, const std::wstring& archivePath, RestoreReport& report,
               IRestoreProgress* progress, const std::vector<std::wstring>* agreedKeys)
        : dataFolder(dataFolder),
          archivePath(archivePath),
          report(report),
          progress(progress),
          agreedKeys(agreedKeys),
          journal(BackupFolderOf(dataFolder)) {}

    // The order matters: up to and including Vet nothing is written, so each return there leaves
    // the registry and the disk as they were. Once the folder is journaled there is no early
    // return, so its removal at the end is reached whatever the single members did.
    RestoreOutcome Run() {
        DWORD attributes = AttributesOf(archivePath);
        if (archivePath.empty() || attributes == INVALID_FILE_ATTRIBUTES) return kRestoreArchiveMissing;
        if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return kRestoreNotAnArchive;
        std::vector<ArchiveMember> members;
        if (!archive.Open(archivePath) || !archive.List(members)) return kRestoreArchiveUnreadable;
        Plan(members);
        // Shortcut copies alone do not get past this point: without the list nothing says where
        // they belong.
        if (exports.empty() && shortcutList.name.empty()) {
            Problem(L"The archive holds no registry export.");
            return kRestoreIncomplete;
        }
        if (!SizesFit(members)) return kRestoreIncomplete;
        RestoreOutcome vetted = Vet(members);
        if (vetted != kRestoreDone) return vetted;

        std::wstring backupFolder = BackupFolderOf(dataFolder);
        // The result is not looked at, because a Backup folder that is still missing makes
        // CreateFreshFolder fail next, and that is reported.
        if (!IsFolder(backupFolder)) CreateDirectoryW(FileApiPath(WithoutTrailingSlash(backupFolder)).c_str(), nullptr);
        restoreFolder = CreateFreshFolder(RestoreFolderOf(dataFolder, archivePath));
        // The folder is tested after it was made, when its real place can be worked out. One in
        // the wrong place is removed while still empty, before any member goes in.
        if (restoreFolder.empty() || !IsDirectlyInside(restoreFolder, backupFolder)) {
            if (!restoreFolder.empty()) RemoveDirectoryW(FileApiPath(WithoutTrailingSlash(restoreFolder)).c_str());
            Problem(L"The restore folder could not be created in " + backupFolder + L".");
            return kRestoreIncomplete;
        }
        // Journaled before anything goes in: a cut-off restore's folder is known by name.
        std::wstring folderName = WithoutTrailingSlash(restoreFolder).substr(backupFolder.size());
        if (!journal.Names(folderName, true)) {
            RemoveDirectoryW(FileApiPath(WithoutTrailingSlash(restoreFolder)).c_str());
            Problem(L"The restore's journal could not be written in " + backupFolder + L".");
            return kRestoreIncomplete;
        }
        // Files are named by member index, so member 7 becomes "7.lnk". No name from the archive
        // is used in the restore folder, and two members called "Game.lnk" do not overwrite each
        // other.
        for (PlannedMember& m : shortcuts) Extract(m, Number(m.index) + L".lnk");
        if (!shortcutList.name.empty()) Extract(shortcutList, L"list.txt");
        // The total serves only the progress display and its step; what gets imported does not
        // depend on it.
        unsigned long total = 0, values = 0, keys = 0;
        for (const PlannedMember& m : exports) {
            CountExportText(m.bytes, keys, values);
            if (m.ok) total += keys;
        }
        done = 0;
        Report(total);
        for (const PlannedMember& m : exports)
            if (m.ok) Import(m, total);
        PutShortcutsBack();
        // This has to follow PutShortcutsBack, which copies out of the folder. A folder that
        // cannot be removed counts as a problem, so the outcome is then incomplete even if
        // everything was put back.
        if (!DeleteFolderTree(restoreFolder))
            Problem(L"The restore folder " + restoreFolder + L" could not be removed.");
        // Only problems decide here. Notes, such as keys left out below a volatile key, still
        // allow kRestoreDone.
        return report.problems.empty() ? kRestoreDone : kRestoreIncomplete;
    }

private:
    void Problem(const std::wstring& text) { report.problems.push_back(text); }

    // Before anything is written: the seal must verify and every key the
    // exports write must lie below a key the manifest names; an archive
    // without seal (made by an earlier version) needs the user's word for
    // the keys it names. The exports are read here, once, and imported from
    // what was checked.
    RestoreOutcome Vet(const std::vector<ArchiveMember>& members) {
        BackupManifest manifest;
        std::wstring why;
        SealCheck seal = CheckArchiveSeal(archive, members, manifest, why);
        if (seal == kSealBroken) {
            Problem(why);
            return kRestoreRefused;
        }
        sealed = seal == kSealGood;
        std::vector<std::wstring> named;
        // An export that cannot be read is reported and left with ok false, and the others go on.
        // An export that names a key outside the permitted ones is treated differently: it refuses
        // the whole archive.
        for (PlannedMember& m : exports) {
            BackupArchiveReader::ExtractResult result = archive.Read(m.index, m.bytes, LimitFor(m));
            if (result != BackupArchiveReader::kExtracted) {
                SayNotRead(m, result, std::wstring());
                continue;
            }
            std::vector<std::wstring> keys;
            if (!CNtRegistry::ListImportKeys(m.bytes, keys)) {
                m.ok = true;  // the import says it is no export
                continue;
            }
            m.ok = true;
            for (const std::wstring& key : keys) {
                if (sealed && !IsBelowAny(key, manifest.keys)) {
                    Problem(L"The export " + m.name + L" writes to " + key +
                            L", which is not among the keys the backup took.");
                    return kRestoreRefused;
                }
                named.push_back(key);
            }
        }
        if (sealed) {
            // Only a sealed archive fills linkKeys. Without a seal it stays empty, and the import
            // is given no recorded links.
            linkKeys = manifest.links;
            return kRestoreDone;
        }
        // An unsealed archive takes two calls. The first, without agreedKeys, stops with
        // kRestoreUnsealed and leaves the top keys and the shortcut count in the report for the
        // question to the user. The second brings the agreed keys, reads the archive anew and
        // compares every named key with them, so an archive that changed in between cannot add a
        // key outside that list.
        report.unsealedKeys = TopKeys(named);
        report.unsealedShortcuts = static_cast<unsigned long>(shortcuts.size());
        if (!agreedKeys) return kRestoreUnsealed;
        for (const std::wstring& key : named)
            if (!IsBelowAny(key, *agreedKeys)) {
                Problem(L"The archive writes to " + key + L", which is not among the keys agreed to.");
                return kRestoreRefused;
            }
        return kRestoreDone;
    }

    // Called for success too, which says nothing, so Extract need not test first. An empty target
    // means that the member was being read into memory, and the text for kWriteFailed changes
    // accordingly.
    void SayNotRead(const PlannedMember& m, BackupArchiveReader::ExtractResult result, const std::wstring& target) {
        switch (result) {
            case BackupArchiveReader::kExtracted:
                return;
            case BackupArchiveReader::kTooLarge:
                Problem(L"The member " + m.name + L" is larger than a backup can hold.");
                return;
            case BackupArchiveReader::kNoRoom:
                Problem(L"There is not enough free space to extract " + m.name + L".");
                return;
            case BackupArchiveReader::kDamaged:
                Problem(L"The member " + m.name + L" is damaged (read error or checksum mismatch); it was not used.");
                return;
            case BackupArchiveReader::kWriteFailed:
                Problem(target.empty() ? L"The member " + m.name + L" could not be read into memory."
                                       : L"The member " + m.name + L" could not be written to " + target + L".");
                return;
        }
    }

    // Export members, shortcut members and the shortcut list, in archive
    // order; members with folder parts and other members are left alone.
    void Plan(const std::vector<ArchiveMember>& members) {
        // The position in the full member list is kept as index, because Read and Extract take it.
        // Archive order is kept too: PutShortcutsBack pairs list lines with shortcuts by their
        // order. Of several shortcut lists the first one counts.
        for (size_t i = 0; i < members.size(); ++i) {
            const std::wstring& name = members[i].name;
            if (!IsPlainMemberName(name)) continue;
            PlannedMember m;
            m.index = i;
            m.name = name;
            if (EndsWithNoCase(name, L".reg"))
                exports.push_back(m);
            else if (EndsWithNoCase(name, L".lnk"))
                shortcuts.push_back(m);
            else if (_wcsicmp(name.c_str(), kShortcutList) == 0 && shortcutList.name.empty())
                shortcutList = m;
        }
    }

    // The limit is used twice: against the size the archive states, in SizesFit, and again when
    // the member is really unpacked, where the answer can still be kTooLarge.
    unsigned long long LimitFor(const PlannedMember& m) const {
        return EndsWithNoCase(m.name, L".reg") ? kLargestExportMember : kLargestShortcutMember;
    }

    // Refuses the whole archive before anything is written.
    bool SizesFit(const std::vector<ArchiveMember>& members) {
        std::vector<const PlannedMember*> all;
        for (const PlannedMember& m : exports) all.push_back(&m);
        for (const PlannedMember& m : shortcuts) all.push_back(&m);
        if (!shortcutList.name.empty()) all.push_back(&shortcutList);
        // Exports are counted although they are read into memory and not extracted, so the space
        // asked for is more than the restore folder takes. A total equal to the free space passes.
        // The shift by 20 in the message above the limit turns bytes into megabytes: 67108864
        // becomes 64.
        unsigned long long total = 0;
        bool fit = true;
        for (const PlannedMember* m : all) {
            unsigned long long size = members[m->index].size;
            if (size > LimitFor(*m)) {
                Problem(L"The member " + m->name + L" states a size of " + Number(size) +
                        L" bytes, more than a backup can hold (" + Number(LimitFor(*m) >> 20) + L" MB).");
                fit = false;
            }
            total += size;
        }
        unsigned long long free = FreeSpaceOf(dataFolder);
        if (fit && total > free) {
            Problem(L"The archive needs " + Number(total) + L" bytes of free space; the drive has " + Number(free) +
                    L".");
            fit = false;
        }
        return fit;
    }

    void Extract(PlannedMember& m, const std::wstring& fileName) {
        m.extracted = restoreFolder + fileName;
        BackupArchiveReader::ExtractResult result = archive.Extract(m.index, m.extracted, LimitFor(m));
        m.ok = result == BackupArchiveReader::kExtracted;
        SayNotRead(m, result, m.extracted);
    }

    void Report(unsigned long total) {
        // Capped, because done counts the import's callbacks while total was counted beforehand,
        // and the two need not agree.
        if (progress) progress->RestoreProgress(done < total ? done : total, total);
    }

    void Import(const PlannedMember& m, unsigned long total) {
        CNtRegistry registry;
        // About every 1/200 of the keys, so that a large export does not
        // wait on the window for each key.
        unsigned long step = total / 200 + 1;
        // For 1000 keys the step is 6, for 150 it is 1; the added 1 keeps it from being zero,
        // which the remainder below could not take. The count in done runs on from one export to
        // the next.
        registry.OnImportKey([&] {
            if (++done % step == 0) Report(total);
        });
        RegImportReport imported;
        registry.ImportBytes(m.bytes, imported, false, linkKeys);
        // Shows the keys since the last full step: with 1000 keys and a step of 6, the callback
        // last reported at 996.
        Report(total);
        // Added before the failures are looked at, so that what was written ahead of a read error
        // still shows in the counts. RestoreMessage needs them to tell "incomplete" from "failed".
        report.keysWritten += imported.keysWritten;
        report.valuesWritten += imported.valuesWritten;
        if (imported.readFailed) Problem(L"Reading the extracted " + m.name + L" failed.");
        if (!imported.format) {
            Problem(L"The member " + m.name + L" is not a registry export file.");
            return;
        }
        if (imported.skippedLines)
            Problem(L"Skipped " + Counted(imported.skippedLines, L"malformed line", L"malformed lines") + L" of " +
                    m.name + L" (the first is line " + Number(imported.firstSkippedLine) + L").");
        if (imported.refusedDeletions)
            Problem(L"Refused " + Counted(imported.refusedDeletions, L"delete line", L"delete lines") + L" of " +
                    m.name + L": a restore only adds keys and values.");
        // These go to the notes, not the problems: leaving such keys out does not make the restore
        // incomplete.
        if (!imported.keysUnderVolatile.empty()) {
            std::wstring note = L"Not put back from " + m.name + L" (" +
                                Counted(imported.keysUnderVolatile.size(), L"key", L"keys") + L" and " +
                                Counted(imported.valuesUnderVolatile, L"value", L"values") +
                                L" below a key that the system keeps only while it runs):";
            for (const std::wstring& key : imported.keysUnderVolatile) note += L"\n  " + key;
            report.notes.push_back(note);
        }
        // The two lists run in parallel: entry i of linksInTheWay is the link that stopped entry i
        // of keysBehindLinks.
        for (size_t i = 0; i < imported.keysBehindLinks.size(); ++i)
            Problem(L"Did not write " + imported.keysBehindLinks[i] + L" of " + m.name + L": the registry link " +
                    imported.linksInTheWay[i] + L" stands on its path, and nothing is written through a link.");
        for (const std::wstring& key : imported.keysTooLong)
            Problem(L"Did not write a key of " + m.name + L" whose path is longer than the registry allows (" +
                    Number(key.size()) + L" characters): " + key.substr(0, 120) + L"...");
        if (imported.keysFailed || imported.valuesFailed || imported.valuesWithoutKey)
            Problem(L"Could not write " + Counted(imported.keysFailed, L"key", L"keys") + L" and " +
                    Counted(imported.valuesFailed + imported.valuesWithoutKey, L"value", L"values") + L" of " + m.name +
                    L".");
    }

    // The n-th line of the list names the place of the n-th shortcut member
    // whose name matches it; a line whose file was missing at backup time has
    // no member.
    void PutShortcutsBack() {
        // A missing list is reported only when there are copies that needed it. A list that is
        // there but could not be extracted was already reported by Extract.
        if (!shortcutList.ok) {
            if (!shortcuts.empty() && shortcutList.name.empty())
                Problem(L"Did not put back " + Counted(shortcuts.size(), L"shortcut copy", L"shortcut copies") +
                        L": the archive has no " + kShortcutList + L".");
            return;
        }
        TextFileReader reader;
        if (!reader.Open(FileApiPath(shortcutList.extracted))) {
            Problem(std::wstring(L"The extracted ") + kShortcutList + L" could not be read.");
            return;
        }
        // Moves on only when a line's file name matches the waiting member. With members a.lnk and
        // c.lnk and lines for a, b and c, the line for b is compared with c.lnk, uses up nothing,
        // and c still finds its line.
        size_t next = 0;
        unsigned long refused = 0;
        std::wstring line, firstRefused;
        while (reader.ReadLine(line)) {
            if (line.empty()) continue;
            bool matches = next < shortcuts.size() && FileNamePart(NormalizedPath(line)) == shortcuts[next].name;
            const PlannedMember* member = matches ? &shortcuts[next++] : nullptr;
            // A line without a member is held against its own file name, so only the form of its
            // path is tested; if that is sound, it is passed over silently. A line that matched
            // but is refused has already used up its member, which keeps the later pairs in step.
            if (!IsShortcutSource(line, member ? member->name : FileNamePart(line))) {
                if (refused++ == 0) firstRefused = line;
                continue;
            }
            if (member && member->ok) CopyBack(*member, line);
        }
        reader.Close();
        if (refused)
            Problem(L"Refused " + Counted(refused, L"line", L"lines") + L" of " + kShortcutList +
                    L" naming no shortcut file; the first: " + firstRefused);
        // Counts from the first member that found no line to the last, because no later member is
        // tried before it. With members a, b, c and lines for a and c only, two copies are
        // reported.
        if (next < shortcuts.size())
            Problem(L"Found no line in " + std::wstring(kShortcutList) + L" for " +
                    Counted(shortcuts.size() - next, L"shortcut copy", L"shortcut copies") + L".");
    }

    void CopyBack(const PlannedMember& member, const std::wstring& target) {
        std::wstring folder = FolderPart(target).str();
        // Creates just the last folder of the path. If its parent is missing too, the copy below
        // fails and is reported.
        if (!folder.empty() && !IsFolder(folder)) CreateDirectoryW(FileApiPath(folder).c_str(), nullptr);
        DWORD attributes = AttributesOf(target);
        // An ordinary file already there is overwritten. A link is refused because CopyFileW would
        // write to the file it points at.
        if (attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))) {
            Problem(L"The shortcut " + target + L" was not put back: something else stands there.");
            return;
        }
        if (CopyFileW(FileApiPath(member.extracted).c_str(), FileApiPath(target).c_str(), FALSE))
            ++report.shortcutsRestored;
        else
            Problem(L"The shortcut " + target + L" could not be written.");
    }

    // The references and pointers belong to the caller and must outlive the run; RestoreArchive
    // creates the run and uses it up within one statement.
    const std::wstring& dataFolder;
    const std::wstring& archivePath;
    RestoreReport& report;
    IRestoreProgress* progress;
    const std::vector<std::wstring>* agreedKeys;
    bool sealed = false;
    std::vector<std::wstring> linkKeys;  // where the backup recorded that it took a link
    LeftoverJournal journal;
    unsigned long done = 0;
    BackupArchiveReader archive;
    std::vector<PlannedMember> exports, shortcuts;
    // An empty name means that the archive has no list.
    PlannedMember shortcutList{};
    std::wstring restoreFolder;
};

// Removes a junction or symbolic link itself. Windows removes a folder link
// with RemoveDirectoryW; Wine shows a Unix symbolic link as one and removes
// it with DeleteFileW. Neither follows the link.
bool RemoveLink(const std::wstring& path) {
    std::wstring api = FileApiPath(path);
    return RemoveDirectoryW(api.c_str()) || DeleteFileW(api.c_str());
}

}  // namespace

// Everything but letters, digits, "-" and "_" becomes "_", so no dot or backslash can lead out of
// the Backup folder: the title "My backup (1)" gives "My_backup__1_". An empty title becomes
// "Restore", and a device name such as "con" gets a "_" so that it can be a folder.
std::wstring RestoreFolderOf(const std::wstring& dataFolder, const std::wstring& archivePath) {
    std::wstring name = FileTitlePart(archivePath);
    for (wchar_t& ch : name)
        if (!(iswalnum(ch) || ch == L'-' || ch == L'_')) ch = L'_';
    if (name.empty()) name = L"Restore";
    if (IsDeviceName(name)) name += L"_";
    return BackupFolderOf(dataFolder) + name + L"\\";
}

RestoreOutcome RestoreArchive(const std::wstring& dataFolder, const std::wstring& archivePath, RestoreReport& report,
                              IRestoreProgress* progress, const std::vector<std::wstring>* agreedKeys) {
    report = RestoreReport();
    // Held until the function returns, so that it also covers the removal of the restore folder. A
    // process that already holds this lock for a repair is let through.
    RepairLock lock(dataFolder);
    if (!lock.Held()) {
        report.problems.push_back(lock.GetState() == RepairLock::kBusy
                                      ? kRestoreBusyText
                                      : L"The repair lock file could not be created. Nothing was restored.");
        return report.outcome = kRestoreLocked;
    }
    report.outcome = RestoreRun(dataFolder, archivePath, report, progress, agreedKeys).Run();
    return report.outcome;
}

// Drops the report, so the caller learns the outcome but not the reasons.
RestoreOutcome RestoreArchive(const std::wstring& dataFolder, const std::wstring& archivePath) {
    RestoreReport report;
    return RestoreArchive(dataFolder, archivePath, report);
}

std::wstring RestoreMessage(const std::wstring& archivePath, const RestoreReport& report) {
    std::wstring counts =
        L"Keys written: " + Number(report.keysWritten) + L", values written: " + Number(report.valuesWritten) + L".";
    if (report.shortcutsRestored) counts += L" Shortcuts put back: " + Number(report.shortcutsRestored) + L".";
    switch (report.outcome) {
        case kRestoreDone: {
            std::wstring text = L"Restore OK!\n" + counts;
            for (const std::wstring& note : report.notes) text += L"\n" + note;
            return text;
        }
        case kRestoreArchiveMissing:
            return archivePath + L" not Found.";
        case kRestoreNotAnArchive:
            return archivePath + L" is not a backup archive file. Nothing was restored.";
        case kRestoreArchiveUnreadable:
            return archivePath + L" is not a readable backup archive. Nothing was restored.";
        case kRestoreLocked:
            return report.problems.empty() ? kRestoreBusyText : report.problems.front();
        // No counts are given here, since a refusal comes from Vet, before anything is written.
        case kRestoreRefused: {
            std::wstring text = L"Restore refused.";
            for (const std::wstring& problem : report.problems) text += L"\n" + problem;
            return text + L"\nNothing was restored.";
        }
        case kRestoreUnsealed:
            return UnsealedArchiveText(archivePath, report) + L"\nNothing was restored.";
        default:
            break;
    }
    // Only what happened: "failed" when nothing was put back.
    bool wroteSome = report.keysWritten || report.valuesWritten || report.shortcutsRestored;
    // Three keys written and one problem give "incomplete"; all counts at zero give "failed".
    std::wstring text = wroteSome ? L"Restore incomplete." : L"Restore failed.";
    for (const std::wstring& problem : report.problems) text += L"\n" + problem;
    text += L"\n" + counts;
    for (const std::wstring& note : report.notes) text += L"\n" + note;
    return text;
}

std::wstring UnsealedArchiveText(const std::wstring& archivePath, const RestoreReport& report) {
    std::wstring text = FileNamePart(archivePath) +
                        L" carries no seal: it was made by an earlier version of Veltrane, or by someone else. "
                        L"It would write to these keys and all below them:";
    size_t shown = 0;
    for (const std::wstring& key : report.unsealedKeys) {
        // Tested before the key is added, so exactly kLongestKeyList keys are listed; with five
        // more than that, the last line reads "... and 5 more".
        if (++shown > kLongestKeyList) {
            text += L"\n  ... and " + Number(report.unsealedKeys.size() - kLongestKeyList) + L" more";
            break;
        }
        text += L"\n  " + key;
    }
    if (report.unsealedKeys.empty()) text += L"\n  (none)";
    if (report.unsealedShortcuts)
        text += L"\nand put back " + Counted(report.unsealedShortcuts, L"shortcut file", L"shortcut files") + L".";
    return text;
}

// Works depth first, since Windows removes only empty folders. Single failures inside are not
// reported: whatever stays behind makes the final RemoveDirectoryW fail, and that is the result. A
// missing path or a plain file gives false.
bool DeleteFolderTree(const std::wstring& folder) {
    std::wstring base = WithoutTrailingSlash(folder);
    DWORD attributes = AttributesOf(base);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    // A link is removed itself; what it points at is left alone.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return RemoveLink(base);
    WIN32_FIND_DATAW entry;
    OwnedFind find(FindFirstFileW(FileApiPath(base + L"\\*").c_str(), &entry));
    if (find) {
        do {
            if (wcscmp(entry.cFileName, L".") == 0 || wcscmp(entry.cFileName, L"..") == 0) continue;
            std::wstring path = base + L"\\" + entry.cFileName;
            bool folderEntry = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            // Asked before the folder test, because a link to a folder carries the directory
            // attribute as well.
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                RemoveLink(path);
            } else if (folderEntry) {
                DeleteFolderTree(path);
            } else {
                DeleteFileW(FileApiPath(path).c_str());
            }
        } while (FindNextFileW(find.Get(), &entry));
        // The open search would keep the folder in use, so it is closed before the folder is
        // removed.
        find.Reset();
    }
    return RemoveDirectoryW(FileApiPath(base).c_str()) != 0;
}
