// What a backup archive says it holds (the manifest) and the seal that shows
// the archive was made by a backup of this machine: an HMAC-SHA256, keyed
// with a SealSecret, over every member but the seal itself in archive order
// (each as its UTF-8 name, a NUL, its bytes and their count as 8 bytes,
// least significant first). A restore writes only below the manifest's keys.
#pragma once

#include <string>
#include <vector>

#include "repair/BackupArchive.h"
#include "repair/SealSecret.h"

const wchar_t kManifestMember[] = L"Manifest.txt";
const wchar_t kSealMember[] = L"Seal.txt";

struct BackupManifest {
    std::vector<std::wstring> keys;  // full key paths, each taken with all below it
    // Findings that were one value of a key (the key is in keys): "path\tname".
    std::vector<std::wstring> values;
    // Keys of the export that were registry links when they were taken: the
    // only keys a restore makes links again.
    std::vector<std::wstring> links;
    std::vector<std::wstring> shortcuts;  // full paths of the shortcut files taken
};

// UTF-8 lines "key PATH", "value PATH<TAB>NAME", "link PATH", "shortcut PATH"
// after a first line "Veltrane backup manifest 1"; '%', tab, CR and LF in a
// field are written as %25, %09, %0D and %0A.
std::string ManifestText(const BackupManifest& manifest);
// False when the text is not a manifest; unknown lines are passed over.
bool ParseManifestText(const std::string& text, BackupManifest& manifest);

// Whose secret seals the archive: the user's for only keys of the signed-in
// user's own hives (HKEY_CURRENT_USER, HKEY_USERS\<own SID> and its _Classes)
// and no shortcut files, the machine's for anything else.
SealScope ScopeOf(const BackupManifest& manifest);

// The path lies at or below the key (registry names ignore case).
bool IsAtOrBelowKey(const std::wstring& path, const std::wstring& key);

// Computes the HMAC (Windows CNG).
class SealHmac {
public:
    SealHmac() {}
    ~SealHmac();
    SealHmac(const SealHmac&) = delete;
    SealHmac& operator=(const SealHmac&) = delete;

    bool Start(const std::vector<unsigned char>& secret);
    // One member, given in pieces: its name, its bytes, its end.
    void BeginMember(const std::wstring& name);
    void Add(const void* data, size_t size);
    void EndMember();
    // Lower-case hex; empty when anything failed.
    std::string Finish();

private:
    void* algorithm = nullptr;
    void* hash = nullptr;
    unsigned long long memberBytes = 0;
    bool failed = false;
};

// "Veltrane seal 1\r\nScope=user|machine\r\nHMAC-SHA256=<hex>\r\n".
std::string SealText(SealScope scope, const std::string& hmacHex);

enum SealCheck {
    kSealGood,    // the seal verifies; manifest is the archive's
    kSealAbsent,  // neither seal nor manifest: an archive of an earlier version
    kSealBroken,  // anything else; problem says why
};
// Checks the seal of the open archive over its listed members.
SealCheck CheckArchiveSeal(BackupArchiveReader& reader, const std::vector<ArchiveMember>& members,
                           BackupManifest& manifest, std::wstring& problem);
