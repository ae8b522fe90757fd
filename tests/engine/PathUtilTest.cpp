/*
 * Tests how paths taken from settings and the registry are cleaned, resolved, looked up on the
 * search path and split into parts. NormalizePath is checked with a table of inputs and results,
 * the lookups with real files in temporary folders. Environment variables are replaced for the
 * length of a scope, so an inner block can try another search path and the outer one returns after
 * it.
 */
#include <gtest/gtest.h>

#include "EnvironmentOverride.h"
#include "TestSupport.h"
#include "scan/PathUtil.h"

namespace {

TEST(NormalizePath, Steps) {
    EnvironmentOverride env(L"VELTRANE_DIR", L"C:\\Tools");
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    };
    const Case cases[] = {
        {L"  \"C:\\Program Files\\a.exe\"  ", L"C:\\Program Files\\a.exe"},
        {L"\" C:\\a.exe \"", L"C:\\a.exe"},
        {L"\"", L""},
        {L"", L""},
        {L"\t\r\n", L""},
        {L"\"C:\\a.exe\" -arg", L"\"C:\\a.exe\" -arg"},  // quoted in part: unchanged
        {L"%velTrane_dir%\\x.dll", L"C:\\Tools\\x.dll"},
        {L"%NO_SUCH_VARIABLE_HERE%\\x.dll", L"%NO_SUCH_VARIABLE_HERE%\\x.dll"},
        {L"C:\\a\\.\\b\\..\\c.dll", L"C:\\a\\c.dll"},
        {L"C:\\a\\b..\\c.dll", L"C:\\a\\b..\\c.dll"},
        {L"\\\\?\\C:\\x.dll", L"C:\\x.dll"},
        {L"\\\\?\\unc\\srv\\sh\\x.dll", L"\\\\srv\\sh\\x.dll"},
        {L"\\\\?\\C", L"\\\\?\\C"},  // fewer than 6 characters
        {L"\\\\?\\C:", L"C:"},
        {L"\\\\?\\Volume{1}\\x", L"\\\\?\\Volume{1}\\x"},
        {L"\"%VELTRANE_DIR%\\.\\y.dll\"", L"C:\\Tools\\y.dll"},
    };
    for (const Case& c : cases) EXPECT_EQ(NormalizePath(c.in), c.out) << Narrow(c.in);

    NormalizedPath path(L" \"%VELTRANE_DIR%\" ");
    EXPECT_EQ(path.str(), L"C:\\Tools");
    path = path.str();  // assigning its own text leaves it as it is
    EXPECT_EQ(path.str(), L"C:\\Tools");
    path = L"";
    EXPECT_TRUE(path.empty());
}

TEST(FileExists, FilesFoldersAndEmptyText) {
    TempFolder folder;
    std::wstring file = folder.MakeFile(L"sub\\f.dll");
    EXPECT_TRUE(FileExists(file));
    // A folder counts as existing too, so a true answer does not mean that the path can be opened
    // as a file.
    EXPECT_TRUE(FileExists(folder.Path(L"sub")));
    EXPECT_FALSE(FileExists(folder.Path(L"sub\\missing.dll")));
    EXPECT_FALSE(FileExists(L""));
    std::wstring resolved;
    // The reference is normalised before the lookup, and resolved receives the cleaned path
    // without blanks and quotes.
    EXPECT_TRUE(ResolveFileReference(L" \"" + file + L"\" ", resolved));
    EXPECT_EQ(resolved, file);
    EXPECT_FALSE(ResolveFileReference(L"\"", resolved));
    // A lone quote normalises to nothing. The path from the call before must be overwritten, or a
    // caller could go on with a stale result.
    EXPECT_EQ(resolved, L"");
}

TEST(FindOnSearchPath, TriesEveryEntryInOrder) {
    TempFolder first, second;
    // The file is in the second folder only, so a hit proves that the search goes on after a miss
    // in the first.
    second.MakeFile(L"only-here.dll");
    EnvironmentOverride var(L"VELTRANE_SECOND", second.Path(L""));
    // The second entry is a variable and has to be expanded before it names a folder. The override
    // may write "path" in lower case because Windows ignores case in variable names.
    EnvironmentOverride path(L"path", first.Path(L"") + L";%VELTRANE_SECOND%");
    EXPECT_TRUE(FindOnSearchPath(L"only-here.dll"));
    EXPECT_TRUE(FindOnSearchPath(L"ONLY-HERE.DLL"));  // the file system ignores case
    EXPECT_FALSE(FindOnSearchPath(L"only-here"));     // no extension is added
    EXPECT_FALSE(FindOnSearchPath(L""));
    {
        EnvironmentOverride quoted(L"path", L"\"" + second.Path(L"") + L"\"");
        EXPECT_TRUE(FindOnSearchPath(L"only-here.dll"));
    }
    // The empty last entry stands for the root of the current drive.
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    // The first two characters are the drive, such as "C:", so the current folder has to lie on a
    // drive letter whose root can be written to.
    std::wstring drive(current, 2);
    std::wstring rootFile = drive + L"\\veltrane-root-probe.txt";
    HANDLE h = CreateFileW(rootFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    {
        EnvironmentOverride trailing(L"path", first.Path(L"") + L";");
        EXPECT_TRUE(FindOnSearchPath(L"veltrane-root-probe.txt"));
    }
    {
        EnvironmentOverride none(L"path", first.Path(L""));
        // The same folder without the closing semicolon finds nothing, so the hit above came from
        // the empty entry.
        EXPECT_FALSE(FindOnSearchPath(L"veltrane-root-probe.txt"));
    }
    // The probe lies outside the temporary folders and has to be deleted by hand.
    DeleteFileW(rootFile.c_str());
}

TEST(PathParts, ExtensionsAndSplitting) {
    EXPECT_EQ(AddDefaultExtension(L"C:\\x\\prog", L"exe"), L"C:\\x\\prog.exe");
    EXPECT_EQ(AddDefaultExtension(L"C:\\x\\prog", L".exe"), L"C:\\x\\prog.exe");
    EXPECT_EQ(AddDefaultExtension(L"C:\\x\\prog.com", L".exe"), L"C:\\x\\prog.com");
    // The dot in the folder name x.d is not an extension; only the part after the last backslash
    // counts.
    EXPECT_EQ(AddDefaultExtension(L"C:\\x.d\\prog", L"exe"), L"C:\\x.d\\prog.exe");
    EXPECT_EQ(AddDefaultExtension(L"C:\\x\\prog", L""), L"C:\\x\\prog");
    EXPECT_EQ(FolderPart(L"C:\\a\\b.zip").str(), L"C:\\a\\");
    EXPECT_EQ(FileNamePart(L"C:\\a\\b.zip"), L"b.zip");
    EXPECT_EQ(FileNamePart(L"C:\\a\\"), L"");
    // Only the last extension is cut off, so b.tar.zip gives b.tar.
    EXPECT_EQ(FileTitlePart(L"C:\\a\\b.tar.zip"), L"b.tar");
    EXPECT_EQ(FileTitlePart(L"C:\\a\\noext"), L"noext");
}

}  // namespace
