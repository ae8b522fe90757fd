// The secret a backup's seal is made with. Each user's own archives are
// sealed with a secret only that user can unprotect (CryptProtectData),
// kept in %LOCALAPPDATA%\Veltrane; archives that hold machine-wide keys or
// shortcut files with one that only administrators can read: a file in
// %ProgramData%\Veltrane that grants access to Administrators and SYSTEM
// alone, protected for the machine. Either is made at its first use.
#pragma once

#include <string>
#include <vector>

enum SealScope { kSealUser, kSealMachine };

class SealSecret {
public:
    explicit SealSecret(SealScope scope) : scope(scope) {}

    // Reads the secret; when there is none yet and make is true, makes it.
    // False, with Problem() telling why, when it cannot be had.
    bool Load(bool make);
    const std::vector<unsigned char>& Bytes() const { return secret; }
    const std::wstring& Problem() const { return problem; }
    // Where the secret lives.
    std::wstring FilePath() const;

private:
    bool Read(const std::wstring& path);
    bool Make(const std::wstring& path);

    SealScope scope;
    std::vector<unsigned char> secret;
    std::wstring problem;
};
