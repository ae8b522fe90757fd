#include "registry/RegParser.h"

namespace {

bool IsBlank(int c) { return c == ' ' || c == '\t'; }
bool IsBreak(int c) { return c == '\r' || c == '\n'; }
int HexDigit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
bool IsAlnum(int c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

const char kVersionHeader[] = "Windows Registry Editor Version";

}  // namespace

RegBytes RegTextBytes(const RegText& text, bool withNul) {
    RegBytes bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (char16_t u : text) {
        bytes.push_back(static_cast<uint8_t>(u & 0xff));
        bytes.push_back(static_cast<uint8_t>(u >> 8));
    }
    if (withNul) bytes.insert(bytes.end(), 2, 0);
    return bytes;
}

RegParser::RegParser(IRegTextSource& source, IRegImportSink& sink, bool applyDeletions)
    : source(source), sink(sink), buffer(kBlock), applyDeletions(applyDeletions) {}

int RegParser::Get() {
    if (putBack) {
        putBack = false;
        return last;
    }
    if (position == fill && !atEnd) {
        fill = source.Read(buffer.data(), buffer.size());
        position = 0;
        if (fill == 0) atEnd = true;
    }
    last = position < fill ? buffer[position++] : kEnd;
    if (last == '\n') ++lineBreaks;
    return last;
}

void RegParser::Unget() { putBack = true; }

void RegParser::SkipBlanks() {
    int c;
    while (IsBlank(c = Get())) {
    }
    Unget();
}

void RegParser::SkipLine() {
    int c;
    while ((c = Get()) != kEnd && !IsBreak(c)) {
    }
}

void RegParser::CountSkipped() { CountSkipped(lineStart); }

void RegParser::CountSkipped(unsigned long line) {
    if (counts.skippedLines++ == 0) counts.firstSkippedLine = line;
}

// Ends a void line: the unit that made it void may already be its line break.
void RegParser::VoidLine() {
    CountSkipped();
    if (last == kEnd || IsBreak(last)) return;
    SkipLine();
}

bool RegParser::Match(const char* keyword) {
    for (const char* p = keyword; *p; ++p)
        if (Get() != static_cast<unsigned char>(*p)) return false;
    return true;
}

RegFormat RegParser::Run() {
    RegFormat format = ReadHeader();
    if (format == kRegFormatNone) return format;
    sink.Begin(format);
    if (format == kRegFormatClasses) {
        while (Get() != kEnd) {
            Unget();
            lineStart = lineBreaks + 1;
            ParseClassLine();
        }
    } else {
        ParseMain();
    }
    return format;
}

RegFormat RegParser::ReadHeader() {
    SkipBlanks();
    int c = Get();
    if (c == 'W') {
        if (!Match(kVersionHeader + 1)) return kRegFormatNone;
        SkipBlanks();
        uint32_t version = 0;
        int digits = 0;
        while ((c = Get()) != '.') {
            if (!IsAlnum(c) || ++digits > 4) return kRegFormatNone;
            version = version * 16 + (HexDigit(c) >= 0 && c <= '9' ? c - '0' : 0);
        }
        for (int i = 0; i < 2; ++i) {
            c = Get();
            if (!IsAlnum(c)) return kRegFormatNone;
            version = version * 16 + (c <= '9' ? c - '0' : 0);
        }
        if (digits == 0 || version != kRegFormat5) return kRegFormatNone;
        SkipLine();
        return kRegFormat5;
    }
    if (c != 'R' || !Match("EGEDIT")) return kRegFormatNone;
    c = Get();
    RegFormat format = kRegFormatClasses;
    if (c == '4')
        format = kRegFormat4;
    else
        Unget();
    SkipBlanks();
    c = Get();
    if (!IsBreak(c)) return kRegFormatNone;
    return format;
}

void RegParser::ParseMain() {
    for (;;) {
        SkipBlanks();
        int c = Get();
        if (c == kEnd) break;
        if (IsBreak(c)) continue;
        lineStart = lineBreaks + 1;
        if (c == '[') {
            if (haveKey) sink.CloseKey();
            haveKey = false;
            ParseKeyLine();
            seenKeyLine = true;
        } else if (c == '"' || c == '@') {
            if (haveKey) {
                ParseValueLine(c);
            } else {
                if (seenKeyLine)
                    ++counts.valuesWithoutKey;
                else
                    CountSkipped();
                SkipLine();
            }
        } else {
            if (c != ';') CountSkipped();
            SkipLine();
        }
    }
    if (haveKey) sink.CloseKey();
    haveKey = false;
}

void RegParser::ParseKeyLine() {
    bool deleting = false;
    int c = Get();
    if (c == '-')
        deleting = true;
    else
        Unget();
    RegText line;
    while ((c = Get()) != kEnd && !IsBreak(c)) line.push_back(static_cast<char16_t>(c));
    size_t close = line.rfind(u']');
    if (close == RegText::npos) return CountSkipped();
    line.resize(close);
    if (!deleting) {
        haveKey = sink.OpenKey(line);
        return;
    }
    ++counts.deleteLines;
    if (applyDeletions)
        sink.DeleteKey(line);
    else
        ++counts.refusedDeletions;
}

bool RegParser::ParseQuoted(RegText& text) {
    for (;;) {
        int c = Get();
        if (c == '"') return true;
        if (c == kEnd || IsBreak(c)) return false;
        if (c == '\\') {
            c = Get();
            if (c != '"' && c != '\\') return false;
        }
        text.push_back(static_cast<char16_t>(c));
    }
}

bool RegParser::ParseHexNumber(uint32_t& number) {
    number = 0;
    int digits = 0;
    int c;
    while (digits < 8 && HexDigit(c = Get()) >= 0) {
        number = number * 16 + HexDigit(c);
        ++digits;
    }
    if (digits < 8) Unget();
    return digits > 0;
}

// False for a void line; voidNoSkip then tells that the unit that ended it
// starts a line of its own, which is left to the main loop. Continuation lines
// are read as the registry editor reads them: blank, whitespace-only and ";"
// comment lines between them are passed over, and the end of the text right
// after a "\" ends the data with the bytes read so far. A line holding only
// "\" continues the data too (the editor drops the value for it): it is
// counted as skipped, so that nothing a user wrote is lost unreported.
bool RegParser::ParseByteList(RegBytes& bytes, bool& voidNoSkip) {
    bool afterContinuation = false;
    for (;;) {
        SkipBlanks();
        int c = Get();
        if (c == '\\') {
            if (afterContinuation) CountSkipped(lineBreaks + 1);
            SkipBlanks();
            c = Get();
            if (c == ';') SkipLine(), c = last;
            if (c == kEnd) return true;
            if (c == '\r') {
                if (Get() != '\n') Unget();
            } else if (c != '\n') {
                return false;
            }
            afterContinuation = true;
            continue;
        }
        if (afterContinuation) {
            if (c == kEnd) return true;
            if (IsBreak(c)) continue;
            if (c == ';') {
                SkipLine();
                continue;
            }
        }
        int high = HexDigit(c);
        if (high < 0) {
            Unget();
            if (afterContinuation) {
                voidNoSkip = true;
                return false;
            }
            return true;
        }
        afterContinuation = false;
        int low = HexDigit(c = Get());
        if (low >= 0)
            high = high * 16 + low;
        else
            Unget();
        bytes.push_back(static_cast<uint8_t>(high));
        SkipBlanks();
        if (Get() != ',') {
            Unget();
            return true;
        }
    }
}

// Only blanks and a comment may follow the data.
bool RegParser::ParseLineEnd() {
    SkipBlanks();
    int c = Get();
    if (c == ';') {
        SkipLine();
        return true;
    }
    return c == kEnd || IsBreak(c);
}

void RegParser::ParseValueLine(int first) {
    RegText name;
    if (first == '"' && !ParseQuoted(name)) return VoidLine();
    SkipBlanks();
    if (Get() != '=') return VoidLine();
    SkipBlanks();
    int c = Get();
    if (c == '"') {
        RegText text;
        if (!ParseQuoted(text) || !ParseLineEnd()) return VoidLine();
        sink.SetValue(name, 1, RegTextBytes(text, true));
    } else if (c == '-') {
        if (!ParseLineEnd()) return VoidLine();
        ++counts.deleteLines;
        if (applyDeletions)
            sink.DeleteValue(name);
        else
            ++counts.refusedDeletions;
    } else if (c == 'd') {
        uint32_t number;
        if (!Match("word:")) return VoidLine();
        SkipBlanks();
        if (!ParseHexNumber(number) || !ParseLineEnd()) return VoidLine();
        RegBytes bytes(4);
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(number >> (8 * i));
        sink.SetValue(name, 4, bytes);
    } else if (c == 'h') {
        if (!Match("ex")) return VoidLine();
        uint32_t type = 3;
        c = Get();
        if (c == '(') {
            if (!ParseHexNumber(type) || Get() != ')') return VoidLine();
            c = Get();
        }
        if (c != ':') return VoidLine();
        RegBytes bytes;
        bool voidNoSkip = false;
        if (!ParseByteList(bytes, voidNoSkip)) {
            if (voidNoSkip)
                CountSkipped();
            else
                VoidLine();
            return;
        }
        if (!ParseLineEnd()) return VoidLine();
        sink.SetValue(name, type, bytes);
    } else {
        VoidLine();
    }
}

void RegParser::ParseClassLine() {
    RegText line;
    int c;
    while ((c = Get()) != kEnd && !IsBreak(c)) line.push_back(static_cast<char16_t>(c));
    static const RegText kRoot = u"HKEY_CLASSES_ROOT", kAlias = u"\\.classes";
    size_t at;
    if (line.empty()) return;
    if (line.compare(0, kRoot.size(), kRoot) == 0)
        at = kRoot.size();
    else if (line.compare(0, kAlias.size(), kAlias) == 0)
        at = kAlias.size();
    else
        return CountSkipped();
    if (at >= line.size() || line[at] != u'\\') return CountSkipped();
    size_t end = line.find(u' ', ++at);
    if (end == RegText::npos) end = line.size();
    RegText path = line.substr(at, end - at);
    while (end < line.size() && (line[end] == u' ' || line[end] == u'\t')) ++end;
    if (end < line.size() && line[end] == u'=') {
        ++end;
        if (end < line.size() && line[end] == u' ') ++end;
    }
    sink.SetClassDefault(path, line.substr(end));
}
