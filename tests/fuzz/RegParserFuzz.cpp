// Native fuzz target for the import parser (libFuzzer, or the small random
// mutator below when built with -DREG_FUZZ_MAIN). Besides crashes it checks
// that every key the parser opens or deletes is named by a line of the input.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "registry/RegParser.h"

namespace {

// Decodes the whole input when constructed, because CheckingSink needs the full text to search
// while the parser is still reading blocks of it.
class BytesSource : public IRegTextSource {
public:
    BytesSource(const uint8_t* data, size_t size) {
        if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
            // Starts behind the two mark bytes and drops an odd last byte: FF FE 5B 00 5D gives
            // the single unit "[".
            for (size_t i = 2; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
        } else {
            for (size_t i = 0; i < size; ++i) text.push_back(data[i]);  // a one-byte code page
        }
    }
    // Returns 0 once everything has been handed out, and again on every later call.
    size_t Read(char16_t* units, size_t capacity) override {
        size_t n = std::min(capacity, text.size() - at);
        if (n > 4099) n = 4099;  // odd block sizes meet the block edges
        text.copy(units, n, at);
        at += n;
        return n;
    }
    std::u16string text;
    size_t at = 0;
};

class CheckingSink : public IRegImportSink {
public:
    // Keeps a reference, so the source that owns the text must outlive the sink.
    explicit CheckingSink(const std::u16string& text) : text(text) {}
    void Begin(RegFormat) override { begun = true; }
    bool OpenKey(const RegText& path) override {
        Expect(begun && text.find(u"[" + path) != RegText::npos, "opened a key no line names");
        // Refuses keys with an odd path length, so both answers are exercised: HKLM\A (6) opens
        // and HKLM\AB (7) does not. After a refusal the parser must not send values, or the open
        // checks below abort.
        open = path.size() % 2 == 0;
        return open;
    }
    void CloseKey() override { open = false; }
    void DeleteKey(const RegText& path) override {
        Expect(begun && text.find(u"[-" + path) != RegText::npos, "deleted a key no delete line names");
    }
    void SetValue(const RegText&, uint32_t, const RegBytes&) override { Expect(open, "value outside an open key"); }
    void DeleteValue(const RegText&) override { Expect(open, "value deleted outside an open key"); }
    void SetClassDefault(const RegText&, const RegText&) override { Expect(begun, "class line before the header"); }

private:
    // Aborts so that a broken rule ends the run like a crash and the fuzzer keeps the input.
    static void Expect(bool condition, const char* what) {
        if (!condition) {
            fprintf(stderr, "%s\n", what);
            abort();
        }
    }
    const std::u16string& text;
    bool begun = false, open = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BytesSource source(data, size);
    CheckingSink sink(source.text);
    RegParser parser(source, sink);
    parser.Run();
    return 0;
}

#ifdef REG_FUZZ_MAIN
// reg_fuzz ITERATIONS SEED_FILE...: mutates the seeds at random.
int main(int argc, char** argv) {
    // Needs a count and at least one seed file, since the modulo by seeds.size() below would
    // otherwise divide by zero.
    if (argc < 3) return 2;
    long iterations = atol(argv[1]);
    std::vector<std::string> seeds;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A fixed seed: the same arguments and files give the same inputs again.
    std::mt19937 random(12345);
    const char* tokens[] = {"[", "[-", "]", "\"", "\\", "\r\n", "\n", "=", "@", "hex:", "hex(", ")", ",", "dword:",
                            ";", "-", "\xff\xfe", "REGEDIT4\r\n", "Windows Registry Editor Version 5.00\r\n"};
    for (long n = 0; n < iterations; ++n) {
        std::string input = seeds[random() % seeds.size()];
        int edits = 1 + random() % 8;
        for (int e = 0; e < edits; ++e) {
            // May equal the size, which lets insertions append. The overwrite case has to test for
            // it, as no byte stands there.
            size_t at = input.empty() ? 0 : random() % (input.size() + 1);
            switch (random() % 4) {
                case 0: input.insert(at, tokens[random() % (sizeof tokens / sizeof *tokens)]); break;
                case 1: if (at < input.size()) input[at] = static_cast<char>(random()); break;
                case 2: input.erase(at, random() % 16); break;
                default: input.insert(at, input.substr(random() % (input.size() + 1), random() % 64)); break;
            }
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
    printf("%ld inputs\n", iterations);
    return 0;
}
#endif
