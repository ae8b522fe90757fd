#include "scan/RegistryText.h"

#include <cwctype>

#include "scan/PathUtil.h"

namespace {

// ",-123" or ",-123;v2" at the end of the text: where the resource id starts
// (at the comma), or npos.
size_t ResourceIdStart(const std::wstring& text) {
    const size_t comma = text.rfind(L",-");
    if (comma == std::wstring::npos) return std::wstring::npos;
    size_t at = comma + 2;
    const size_t digits = at;
    while (at < text.size() && iswdigit(text[at])) ++at;
    if (at == digits) return std::wstring::npos;
    if (at < text.size() && text[at] != L';') return std::wstring::npos;
    return comma;
}

std::wstring WithoutQuotes(const std::wstring& text) {
    std::wstring path = TrimSpaces(text);
    if (!path.empty() && path.front() == L'"') {
        path.erase(0, 1);
        if (!path.empty() && path.back() == L'"') path.pop_back();
    }
    return TrimSpaces(path);
}

// "file,index" gives file, cut at the last comma as PathParseIconLocationW
// cuts; a comma inside a quoted file name does not count.
std::wstring WithoutIconIndex(const std::wstring& text) {
    const std::wstring file = TrimSpaces(text);
    const size_t comma = file.rfind(L',');
    if (comma == std::wstring::npos) return file;
    const size_t closingQuote = file.rfind(L'"');
    if (file.front() == L'"' && closingQuote != std::wstring::npos && closingQuote > comma) return file;
    return TrimSpaces(file.substr(0, comma));
}

}  // namespace

NamedFile FileNamedBy(const std::wstring& registryText) {
    NamedFile named;
    const std::wstring text = TrimSpaces(registryText);
    if (text.empty() || text.front() != L'@') {
        named.text = registryText;
        return named;
    }
    if (text.size() > 1 && text[1] == L'{') {
        named.kind = RegistryTextKind::kPackageResource;
        return named;
    }
    named.kind = RegistryTextKind::kModuleResource;
    const size_t id = ResourceIdStart(text);
    named.text = TrimSpaces(text.substr(1, id == std::wstring::npos ? std::wstring::npos : id - 1));
    return named;
}

NamedFile FilePathNamedBy(const std::wstring& registryText) {
    NamedFile named = FileNamedBy(registryText);
    if (named.NamesFile()) named.text = NormalizePath(WithoutQuotes(NormalizePath(named.text)));
    return named;
}

NamedFile IconFileNamedBy(const std::wstring& registryText) {
    NamedFile named = FileNamedBy(registryText);
    if (!named.NamesFile()) return named;
    // Expanded first: a variable may hold the quotes or the index. Quotes
    // around the whole text go before the index is cut, as they always have
    // here; then those around the file, or a lone leading one.
    std::wstring file = ExpandPathReferences(TrimSpaces(named.text));
    if (named.kind == RegistryTextKind::kPath) file = WithoutIconIndex(NormalizePath(file));
    named.text = NormalizePath(WithoutQuotes(file));
    return named;
}
