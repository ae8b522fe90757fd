// The text stage of the registry import: turns the decoded units of an export
// file into registry operations. It knows nothing of the registry or of files,
// so it also builds natively for fuzzing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef std::u16string RegText;
typedef std::vector<uint8_t> RegBytes;

enum RegFormat { kRegFormatNone = 0, kRegFormatClasses = 0x310, kRegFormat4 = 0x400, kRegFormat5 = 0x500 };

// Hands out the decoded text block by block; 0 at the end.
class IRegTextSource {
public:
    virtual ~IRegTextSource() {}
    virtual size_t Read(char16_t* units, size_t capacity) = 0;
};

// What the text asks for. An empty value name is the key's default value.
class IRegImportSink {
public:
    virtual ~IRegImportSink() {}
    virtual void Begin(RegFormat format) = 0;
    // True when the key is open for the values that follow.
    virtual bool OpenKey(const RegText& path) = 0;
    virtual void CloseKey() = 0;
    virtual void DeleteKey(const RegText& path) = 0;
    virtual void SetValue(const RegText& name, uint32_t type, const RegBytes& data) = 0;
    virtual void DeleteValue(const RegText& name) = 0;
    // "REGEDIT" files: the default value of a key below HKEY_CLASSES_ROOT.
    virtual void SetClassDefault(const RegText& path, const RegText& text) = 0;
};

// What the parser did not hand to the sink, line by line.
struct RegParseCounts {
    // Malformed lines, lines of no known kind (comments and empty lines are
    // not counted), value lines before the first key line, and lines holding
    // only "\" inside a value's continuation (the value is kept).
    unsigned long skippedLines = 0;
    unsigned long firstSkippedLine = 0;  // 1-based; 0 when none was skipped
    // Value lines after a key line whose key could not be opened (or whose
    // deletion was refused).
    unsigned long valuesWithoutKey = 0;
    // Delete lines ("[-KEY]" and "name"=-) that were seen, and those of them
    // that were refused because deletions are off.
    unsigned long deleteLines = 0, refusedDeletions = 0;
};

class RegParser {
public:
    // With applyDeletions false the delete lines are counted and refused,
    // never handed to the sink: only additions are applied.
    RegParser(IRegTextSource& source, IRegImportSink& sink, bool applyDeletions = true);
    // Reads the whole text; returns the format, or kRegFormatNone when the
    // header was not accepted (and nothing was handed to the sink).
    RegFormat Run();
    const RegParseCounts& Counts() const { return counts; }

private:
    static const int kEnd = -1;
    static const size_t kBlock = 65536;

    int Get();
    void Unget();
    void SkipBlanks();
    void SkipLine();
    bool Match(const char* keyword);
    RegFormat ReadHeader();
    void ParseMain();
    void ParseKeyLine();
    void ParseValueLine(int first);
    bool ParseQuoted(RegText& text);
    bool ParseHexNumber(uint32_t& number);
    bool ParseByteList(RegBytes& bytes, bool& voidNoSkip);
    bool ParseLineEnd();
    void ParseClassLine();
    void VoidLine();
    void CountSkipped();
    void CountSkipped(unsigned long line);

    IRegTextSource& source;
    IRegImportSink& sink;
    std::vector<char16_t> buffer;
    size_t position = 0, fill = 0;
    bool atEnd = false;
    int last = kEnd;
    bool putBack = false;
    bool haveKey = false, seenKeyLine = false;
    bool applyDeletions;
    unsigned long lineBreaks = 0, lineStart = 1;
    RegParseCounts counts;
};

// Bytes of a UTF-16 text as the registry stores it (little-endian).
RegBytes RegTextBytes(const RegText& text, bool withNul);
