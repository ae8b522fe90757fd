// What a text read from the registry names on disk, decided in one place:
// every check that tests a file asks here first, so that the shell's
// indirect strings are read the way the shell reads them.
//   "@{Package?ms-resource://...}"  a packaged app's resource: names no file
//   "@path,-id", "@path,-id;v2"    a string or icon in a module: names path
//   anything else                   names itself
// The text keeps its notation (quotes, %VARS%): each check still reads that
// as its list has it.
#pragma once

#include <string>

enum class RegistryTextKind { kPath, kModuleResource, kPackageResource };

struct NamedFile {
    RegistryTextKind kind = RegistryTextKind::kPath;
    std::wstring text;  // the part that names the file; empty for a packaged app's resource

    // False for a packaged app's resource: there is no file to look for.
    bool NamesFile() const { return kind != RegistryTextKind::kPackageResource; }
};

NamedFile FileNamedBy(const std::wstring& registryText);

// The file a path names, normalised: quotes around it (or a lone leading
// one, which the shell reads past) removed, %VARS% expanded.
NamedFile FilePathNamedBy(const std::wstring& registryText);

// The file of an icon location ("file,index", "file,-id", a module resource
// above), normalised: quotes (a lone leading one too) removed, %VARS%
// expanded. NamesFile() false for a packaged app's resource.
NamedFile IconFileNamedBy(const std::wstring& registryText);
