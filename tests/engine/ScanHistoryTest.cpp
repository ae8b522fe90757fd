/*
 * Checks how a scan stamp becomes display text, and how the stamp, group counters and cleaned
 * counts pass through the ScanLog section of an ini file. LoadScanHistory is given only the path,
 * so a ScanSession must already tie a model to the session for the loaded counters to land in.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "repair/ScanHistory.h"
#include "scan/ScanResult.h"

namespace {

std::wstring ReadKey(const std::wstring& ini, const wchar_t* key) {
    wchar_t text[64];
    GetPrivateProfileStringW(L"ScanLog", key, L"<none>", text, 64, ini.c_str());
    return text;
}

// The stamp 20100203090507 splits into 2010, 02, 03, 09, 05 and 07. Month 13 yields an empty name,
// and fields beyond a short stamp stay empty. With ten digits the functions differ: LastScanText
// still shows 09 as seconds, the stamp's last two characters, while BackupDateText shows none.
TEST(ScanHistoryTest, DateTextsCutFieldsByPosition) {
    struct Case {
        const wchar_t* stamp;
        const wchar_t* history;
        const wchar_t* backupRow;
    } cases[] = {
        {L"20100203090507", L"February 03, 2010 (09:05:07)", L"February 03, 2010 (09:05:07)"},
        {L"20091231235959", L"December 31, 2009 (23:59:59)", L"December 31, 2009 (23:59:59)"},
        {L"20101303090507", L" 03, 2010 (09:05:07)", L" 03, 2010 (09:05:07)"},
        {L"2010020309", L"February 03, 2010 (09::09)", L"February 03, 2010 (09::)"},
        {L"", L" ,  (::)", L" ,  (::)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LastScanText(c.stamp), c.history) << Narrow(c.stamp);
        EXPECT_EQ(BackupDateText(c.stamp), c.backupRow) << Narrow(c.stamp);
    }
}

TEST(ScanHistoryTest, WritesStampAndCountersAndReadsThemBack) {
    TempFolder folder;
    std::wstring ini = folder.Path(L"Veltrane.ini");
    ScanModel model;
    ScanSession session(model);
    // As after "Fix Errors Now": group counters zeroed, nothing in the file yet.
    model.groupCounts[0] = model.groupCounts[1] = model.groupCounts[2] = 0;
    LoadScanHistory(ini);
    const int cleaned[3] = {0, 0, 0};
    WriteScanHistory(ini, model, L"20100203090507", cleaned);
    EXPECT_EQ(ReadKey(ini, L"LastScanTime"), L"20100203090507");
    for (const wchar_t* key : {L"Error1", L"Error2", L"Error3", L"Cleaned1", L"Cleaned2", L"Cleaned3"})
        EXPECT_EQ(ReadKey(ini, key), L"0") << Narrow(key);

    // Planted straight into the file, so the 7 expected in the model can only come from loading.
    WritePrivateProfileStringW(L"ScanLog", L"Error2", L"7", ini.c_str());
    WritePrivateProfileStringW(L"ScanLog", L"Cleaned3", L"4", ini.c_str());
    EXPECT_EQ(LoadScanHistory(ini), L"February 03, 2010 (09:05:07)");
    EXPECT_EQ(model.groupCounts[1], 7);

    const int cleanedNow[3] = {0, 2, 0};
    // Error2 stays 7 because it is written from the loaded model, while the cleaned counts come
    // from the argument and replace the old ones: Cleaned3 goes from 4 to 0.
    WriteScanHistory(ini, model, L"20100204101112", cleanedNow);
    EXPECT_EQ(ReadKey(ini, L"LastScanTime"), L"20100204101112");
    EXPECT_EQ(ReadKey(ini, L"Error2"), L"7");
    EXPECT_EQ(ReadKey(ini, L"Cleaned2"), L"2");
    EXPECT_EQ(ReadKey(ini, L"Cleaned3"), L"0");
}

TEST(ScanHistoryTest, MissingStampDefaultsToNow) {
    TempFolder folder;
    ScanModel model;
    ScanSession session(model);
    // The clock may tick during the load, so the text may match the second before or after it.
    std::wstring before = LastScanText(CurrentStamp());
    std::wstring text = LoadScanHistory(folder.Path(L"none.ini"));
    std::wstring after = LastScanText(CurrentStamp());
    EXPECT_TRUE(text == before || text == after) << Narrow(text);
    EXPECT_EQ(CurrentStamp().size(), 14u);
}

}  // namespace
