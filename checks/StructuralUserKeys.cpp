#include "checks/StructuralUserKeys.h"

#include <windows.h>

namespace {

const StructuralSubtree kSubtrees[] = {
    {L"Software\\Microsoft\\SystemCertificates",
     L"certificate stores: an empty Certificates, CRLs or CTLs folder is an empty store that crypto code opens"},
    {L"Software\\Policies",
     L"policy folders that Group Policy and applications create and read; empty means no policy"},
    {L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies", L"Explorer's and the system's per-user policy folders"},
    {L"Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppContainer",
     L"packaged apps' container storage and SID mappings, made by Windows for each app"},
    {L"Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel",
     L"the package repository and packaged apps' system data, kept by the deployment service"},
    {L"Software\\Classes\\ActivatableClasses",
     L"packaged apps' activation registrations, kept by the deployment service"},
    {L"Software\\Microsoft\\Windows\\CurrentVersion\\BackgroundAccessApplications",
     L"per-app background-access settings: an app's key is its entry in the settings page"},
};

const wchar_t kClassesHiveSuffix[] = L"_Classes";
const wchar_t kClassesBelowHive[] = L"Software\\Classes\\";

bool EndsWithText(const std::wstring& text, const wchar_t* suffix) {
    const size_t length = wcslen(suffix);
    return text.size() >= length && CompareStringOrdinal(text.c_str() + text.size() - length, static_cast<int>(length),
                                                         suffix, static_cast<int>(length), TRUE) == CSTR_EQUAL;
}

// path equals prefix or lies below it (case-insensitive, whole names only).
bool AtOrBelow(const std::wstring& path, const wchar_t* prefix) {
    const size_t length = wcslen(prefix);
    if (path.size() < length) return false;
    if (path.size() > length && path[length] != L'\\') return false;
    return CompareStringOrdinal(path.c_str(), static_cast<int>(length), prefix, static_cast<int>(length), TRUE) ==
           CSTR_EQUAL;
}

}  // namespace

const StructuralSubtree* StructuralSubtrees(size_t& count) {
    count = sizeof kSubtrees / sizeof kSubtrees[0];
    return kSubtrees;
}

bool IsInStructuralSubtree(const std::wstring& account, const std::wstring& pathInHive) {
    const std::wstring path = EndsWithText(account, kClassesHiveSuffix) ? kClassesBelowHive + pathInHive : pathInHive;
    for (const StructuralSubtree& subtree : kSubtrees)
        if (AtOrBelow(path, subtree.path)) return true;
    return false;
}
