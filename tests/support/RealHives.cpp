/*
 * Unpacks a gzipped registry export into memory, optionally moves its keys below another root,
 * writes it into the test's folder and hands that file to the importer. Each step that reports a
 * failure ends the work with a message, and an empty string means success.
 */
#include "RealHives.h"

#include <windows.h>
#include <zlib.h>

#include <cstring>

#include "registry/NtRegistry.h"

std::string ImportRealHive(const char* name, const TempFolder& folder, const std::string& from,
                           const std::string& to) {
    const std::string source = std::string(VELTRANE_TEST_DATA) + "/real-hives/" + name + ".reg.gz";
    gzFile in = gzopen(source.c_str(), "rb");
    if (!in) return "cannot read " + source;
    std::string text;
    char buffer[65536];
    for (int got; (got = gzread(in, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    gzclose(in);
    if (!from.empty()) {
        // Matched byte for byte, case included. With from "A" and to "B", "[A\x]" becomes "[B\x]";
        // the bracket leaves the same text inside values alone.
        const std::string key = "[" + from, moved = "[" + to;
        std::string out;
        size_t at = 0;
        for (size_t next; (next = text.find(key, at)) != std::string::npos; at = next + key.size())
            out.append(text, at, next - at).append(moved);
        out.append(text, at, std::string::npos);
        text.swap(out);
    }
    // Widens name character by character, which is right only for ASCII names.
    const std::wstring path = folder.Path(std::wstring(name, name + strlen(name)) + L".reg");
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "cannot write the export file";
    DWORD written = 0;
    const bool whole = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                       written == text.size();
    // The file was opened without sharing, so it must be closed before the importer can read it.
    CloseHandle(file);
    if (!whole) return "cannot write the export file";
    CNtRegistry importer;
    return importer.ImportFile(path) ? "" : std::string("the import of ") + name + " failed";
}
