/*
 * Writes and parses the manifest and seal texts of a backup, computes the HMAC over an archive's
 * members, and decides whether an archive's seal holds. CheckArchiveSeal finds the two members,
 * parses the manifest, derives from it whose secret applies, streams the other members through
 * SealHmac and compares the result with the stated one. The HMAC depends on member order and on
 * the sequence BeginMember, Add, EndMember, so writing and checking must follow the same one. A
 * failure inside SealHmac sticks and shows up as an empty text from Finish.
 */
#include "repair/BackupSeal.h"

#include <windows.h>
// After windows.h.
#include <bcrypt.h>

#include "base/Utf8Text.h"
#include "repair/MachinePart.h"

namespace {

const char kManifestHeader[] = "Veltrane backup manifest 1";
const char kSealHeader[] = "Veltrane seal 1";
const unsigned long long kLargestTextMember = 16ull << 20;
// No member of a backup is larger than its export may be (RestoreArchive.h):
// a larger one is not read just to find that the seal does not match.
const unsigned long long kLargestSealedMember = 512ull << 20;

// Works on UTF-8 bytes. The bytes of a multi-byte character are all 0x80 or above, so none of them
// is mistaken for one of the four escaped characters. '%' is escaped too, which keeps the text
// reversible: "50%09" becomes "50%2509", and Unescaped turns %25 back into '%' and leaves "09"
// alone.
std::string Escaped(const std::wstring& field) {
    std::string out;
    for (char ch : Utf8(field)) {
        if (ch == '%' || ch == '\t' || ch == '\r' || ch == '\n') {
            char code[4];
            wsprintfA(code, "%%%02X", static_cast<unsigned char>(ch));
            out += code;
        } else {
            out += ch;
        }
    }
    return out;
}

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

std::wstring Unescaped(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // A '%' without two hex digits after it is kept as it stands. For "%25" the test i + 2 <
        // size is 2 < 3, so an escape at the very end still counts.
        if (field[i] == '%' && i + 2 < field.size() && HexDigit(field[i + 1]) >= 0 && HexDigit(field[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(field[i + 1]) * 16 + HexDigit(field[i + 2]));
            i += 2;
        } else {
            out += field[i];
        }
    }
    // Converted only once all bytes are together, since escapes may spell out parts of one
    // multi-byte character.
    return FromUtf8(out);
}

// Accepts LF and CRLF. Empty lines in between are kept, but a line end at the close of the text
// adds no empty last line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// Feeds a member's bytes to the HMAC as it is read.
class HmacSink : public BackupArchiveReader::MemberSink {
public:
    explicit HmacSink(SealHmac& hmac) : hmac(hmac) {}
    // The stated size is ignored: SealHmac counts the bytes that really arrive.
    BackupArchiveReader::ExtractResult Begin(unsigned long long) override { return BackupArchiveReader::kExtracted; }
    BackupArchiveReader::ExtractResult Put(const char* data, int size) override {
        hmac.Add(data, static_cast<size_t>(size));
        return BackupArchiveReader::kExtracted;
    }
    BackupArchiveReader::ExtractResult End(BackupArchiveReader::ExtractResult result) override { return result; }

private:
    SealHmac& hmac;
};

// Compares all of both texts, however early they differ.
bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    // A bit once set in difference stays set: '3' against '5' gives 0x33 ^ 0x35 = 0x06, and later
    // equal characters cannot clear it. The time taken therefore does not tell where the texts
    // part.
    for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace

std::string ManifestText(const BackupManifest& manifest) {
    std::string text = std::string(kManifestHeader) + "\r\n";
    for (const std::wstring& key : manifest.keys) text += "key " + Escaped(key) + "\r\n";
    for (const std::wstring& value : manifest.values) {
        // Splits at the first tab, so a tab inside the value's name belongs to the name and is
        // escaped as %09. The one raw tab left in the line is the separator ParseManifestText
        // looks for.
        size_t tab = value.find(L'\t');
        text += "value " + Escaped(value.substr(0, tab)) + "\t" +
                Escaped(tab == std::wstring::npos ? std::wstring() : value.substr(tab + 1)) + "\r\n";
    }
    for (const std::wstring& link : manifest.links) text += "link " + Escaped(link) + "\r\n";
    for (const std::wstring& shortcut : manifest.shortcuts) text += "shortcut " + Escaped(shortcut) + "\r\n";
    return text;
}

// The first line must match the header exactly. On false the manifest is left empty, not as the
// caller passed it.
bool ParseManifestText(const std::string& text, BackupManifest& manifest) {
    manifest = BackupManifest();
    std::vector<std::string> lines = Lines(text);
    if (lines.empty() || lines[0] != kManifestHeader) return false;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Only the first space separates, so paths with spaces stay whole: "key
        // HKEY_CURRENT_USER\My App" gives the kind "key" and the rest "HKEY_CURRENT_USER\My App".
        size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        std::string kind = line.substr(0, space), rest = line.substr(space + 1);
        if (kind == "key") {
            manifest.keys.push_back(Unescaped(rest));
        } else if (kind == "value") {
            size_t tab = rest.find('\t');
            if (tab == std::string::npos) continue;
            manifest.values.push_back(Unescaped(rest.substr(0, tab)) + L"\t" + Unescaped(rest.substr(tab + 1)));
        } else if (kind == "link") {
            manifest.links.push_back(Unescaped(rest));
        } else if (kind == "shortcut") {
            manifest.shortcuts.push_back(Unescaped(rest));
        }
    }
    return true;
}

// One key outside the user's hives is enough for the machine's scope; a manifest with no keys and
// no shortcuts gives the user's. CheckArchiveSeal derives the scope anew from the manifest, so a
// change here also changes which secret existing archives are checked with.
SealScope ScopeOf(const BackupManifest& manifest) {
    if (!manifest.shortcuts.empty()) return kSealMachine;
    for (const std::wstring& key : manifest.keys)
        if (!IsSignedInUserKeyPath(key)) return kSealMachine;
    return kSealUser;
}

bool IsAtOrBelowKey(const std::wstring& path, const std::wstring& key) {
    if (key.empty() || path.size() < key.size() || _wcsnicmp(path.c_str(), key.c_str(), key.size()) != 0) return false;
    // The character after the prefix must be a backslash, or a key ...\Foo would also cover
    // ...\FooBar. The key itself must therefore not end in a backslash.
    return path.size() == key.size() || path[key.size()] == L'\\';
}

SealHmac::~SealHmac() {
    // The hash goes before the provider it was created from. Finish sets it to nullptr, so it is
    // not destroyed twice.
    if (hash) BCryptDestroyHash(static_cast<BCRYPT_HASH_HANDLE>(hash));
    if (algorithm) BCryptCloseAlgorithmProvider(static_cast<BCRYPT_ALG_HANDLE>(algorithm), 0);
}

bool SealHmac::Start(const std::vector<unsigned char>& secret) {
    BCRYPT_ALG_HANDLE alg = nullptr;
    BCRYPT_HASH_HANDLE h = nullptr;
    // An empty secret counts as a failure, since an HMAC without a key proves nothing about who
    // made it.
    failed = secret.empty() || !BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                                           BCRYPT_ALG_HANDLE_HMAC_FLAG));
    // Both handles are stored even after a failure, so that the destructor releases whatever was
    // opened.
    algorithm = alg;
    if (!failed)
        failed = !BCRYPT_SUCCESS(BCryptCreateHash(alg, &h, nullptr, 0, const_cast<PUCHAR>(secret.data()),
                                                  static_cast<ULONG>(secret.size()), 0));
    hash = h;
    return !failed;
}

// The NUL marks where the name ends; without it, name "ab" with data "c" would begin like name "a"
// with data "bc". The count is reset after the name because Add counts every byte it is given.
void SealHmac::BeginMember(const std::wstring& name) {
    std::string bytes = Utf8(name);
    bytes.push_back('\0');
    Add(bytes.data(), bytes.size());
    memberBytes = 0;
}

void SealHmac::Add(const void* data, size_t size) {
    if (failed || !hash || !size) return;
    memberBytes += size;
    failed = !BCRYPT_SUCCESS(BCryptHashData(static_cast<BCRYPT_HASH_HANDLE>(hash),
                                            static_cast<PUCHAR>(const_cast<void*>(data)), static_cast<ULONG>(size), 0));
}

void SealHmac::EndMember() {
    unsigned char count[8];
    // Shifting gives the same order on any machine: 258 bytes (0x0102) become 02 01 followed by
    // six zero bytes. The count is taken before Add below raises memberBytes by eight.
    for (int i = 0; i < 8; ++i) count[i] = static_cast<unsigned char>(memberBytes >> (8 * i));
    Add(count, sizeof count);
}

// Can give a result once: the handle is gone afterwards, and a second call returns an empty text.
// 32 bytes make 64 characters, the length CheckArchiveSeal demands, and its comparison is
// case-sensitive, so the digits must stay lower case.
std::string SealHmac::Finish() {
    unsigned char digest[32];
    if (failed || !hash ||
        !BCRYPT_SUCCESS(BCryptFinishHash(static_cast<BCRYPT_HASH_HANDLE>(hash), digest, sizeof digest, 0)))
        return std::string();
    BCryptDestroyHash(static_cast<BCRYPT_HASH_HANDLE>(hash));
    hash = nullptr;
    std::string hex;
    for (unsigned char byte : digest) {
        hex += "0123456789abcdef"[byte >> 4];
        hex += "0123456789abcdef"[byte & 15];
    }
    return hex;
}

std::string SealText(SealScope scope, const std::string& hmacHex) {
    return std::string(kSealHeader) + "\r\nScope=" + (scope == kSealUser ? "user" : "machine") +
           "\r\nHMAC-SHA256=" + hmacHex + "\r\n";
}

namespace {

// The HMAC over every member but the seal, with the secret; empty, with the
// problem, when a member cannot be read whole.
std::string MembersHmac(BackupArchiveReader& reader, const std::vector<ArchiveMember>& members, size_t sealAt,
                        const std::vector<unsigned char>& secret, std::wstring& problem) {
    SealHmac hmac;
    if (!hmac.Start(secret)) {
        problem = L"The archive's seal cannot be checked: the system's HMAC is not available.";
        return std::string();
    }
    for (size_t i = 0; i < members.size(); ++i) {
        // The seal holds the result, so it cannot be part of what is computed.
        if (i == sealAt) continue;
        hmac.BeginMember(members[i].name);
        HmacSink sink(hmac);
        BackupArchiveReader::ExtractResult result = reader.Stream(i, sink, kLargestSealedMember);
        if (result != BackupArchiveReader::kExtracted) {
            problem = L"The member " + members[i].name +
                      (result == BackupArchiveReader::kTooLarge ? L" is larger than a backup can hold."
                                                                : L" is damaged (read error or checksum mismatch).");
            return std::string();
        }
        hmac.EndMember();
    }
    return hmac.Finish();
}

}  // namespace

// The manifest is filled in before the seal is verified, so callers may rely on it only after
// kSealGood. problem must come in empty, because any text in it after MembersHmac is taken as a
// failure.
SealCheck CheckArchiveSeal(BackupArchiveReader& reader, const std::vector<ArchiveMember>& members,
                           BackupManifest& manifest, std::wstring& problem) {
    manifest = BackupManifest();
    size_t sealAt = members.size(), manifestAt = members.size(), seals = 0, manifests = 0;
    for (size_t i = 0; i < members.size(); ++i) {
        // Names are compared without case, so "SEAL.TXT" next to "Seal.txt" makes two seals and
        // the archive counts as broken. An index equal to members.size() means not found.
        if (_wcsicmp(members[i].name.c_str(), kSealMember) == 0) sealAt = i, ++seals;
        if (_wcsicmp(members[i].name.c_str(), kManifestMember) == 0) manifestAt = i, ++manifests;
    }
    if (!seals && !manifests) return kSealAbsent;
    if (seals != 1 || manifests != 1) {
        problem = L"The archive does not hold exactly one seal and one manifest.";
        return kSealBroken;
    }
    std::vector<unsigned char> bytes;
    if (reader.Read(manifestAt, bytes, kLargestTextMember) != BackupArchiveReader::kExtracted ||
        !ParseManifestText(std::string(bytes.begin(), bytes.end()), manifest)) {
        problem = L"The archive's manifest cannot be read.";
        return kSealBroken;
    }
    std::string stated;
    if (reader.Read(sealAt, bytes, kLargestTextMember) == BackupArchiveReader::kExtracted)
        for (const std::string& line : Lines(std::string(bytes.begin(), bytes.end())))
            if (line.compare(0, 12, "HMAC-SHA256=") == 0) stated = line.substr(12);
    if (stated.size() != 64) {
        problem = L"The archive's seal cannot be read.";
        return kSealBroken;
    }
    // Taken from the manifest, not from the seal's Scope line, which is not read.
    SealScope scope = ScopeOf(manifest);
    SealSecret secret(scope);
    const bool loaded = secret.Load(false);
    std::string computed;
    if (loaded) {
        computed = MembersHmac(reader, members, sealAt, secret.Bytes(), problem);
        if (!problem.empty()) return kSealBroken;
    }
    // Earlier, only HKEY_CURRENT_USER counted as the user's: a backup of the
    // user's own HKEY_USERS\<SID> keys was sealed with the machine's secret,
    // which seals for any keys.
    SealSecret machine(kSealMachine);
    // If the user's secret could not be loaded, computed is still empty and differs from the 64
    // characters stated, so the machine's secret is tried in that case too. This reads all members
    // a second time.
    if (scope == kSealUser && !SameText(computed, stated) && machine.Load(false)) {
        computed = MembersHmac(reader, members, sealAt, machine.Bytes(), problem);
        if (!problem.empty()) return kSealBroken;
    } else if (!loaded) {
        // Reached when the scope's own secret did not load and the machine's offered no second
        // try.
        problem = L"The archive's seal cannot be checked: " + secret.Problem() +
                  L" Only archives made by a backup of this machine (for machine-wide keys) or of this user are "
                  L"restored.";
        return kSealBroken;
    }
    if (computed.empty() || !SameText(computed, stated)) {
        problem =
            L"The archive's seal does not match its contents: it was changed after the backup, or not made "
            L"by a backup of " +
            std::wstring(scope == kSealUser ? L"this user." : L"this machine.");
        return kSealBroken;
    }
    return kSealGood;
}
