/*
 * Gives a control the name that accessibility clients such as screen readers are told, either a
 * fixed text or one built from a caption window. Both public functions hang a heap-allocated
 * Naming on the control through a window subclass and a window property. When a client asks for
 * the control's client object, the subclass wraps the system's standard object in one that answers
 * the name itself and forwards the rest. The name is worked out at each such request, so it
 * follows changes of the caption and of the control's own text. The Naming lives until the control
 * is destroyed.
 */
#include "ui/AccessibleName.h"

#include <commctrl.h>
#include <oleacc.h>

namespace {
// Together with NamedProc this id identifies the subclass, so setting and removing it must use the
// same pair.
const UINT_PTR kSubclassId = 0x4E414D45;
const wchar_t kNamingProperty[] = L"Veltrane.AccessibleName";

// A caption, when set, takes precedence over name. Its window is only referred to, not owned.
struct Naming {
    std::wstring name;
    HWND caption = nullptr;
};

// The buffer has one character more than the text for the terminating null, and is then cut to
// what was really copied. A window without text gives an empty string.
std::wstring TextOf(HWND window) {
    int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, &text[0], length + 1)));
    return text;
}

// A caption "Folder: " and a control showing "C:\Temp" give "Folder: C:\Temp"; an empty control
// gives just "Folder". Trailing colons and spaces are stripped first so that the separator is not
// doubled.
std::wstring NameFor(HWND control, const Naming& naming) {
    if (!naming.caption) return naming.name;
    std::wstring caption = TextOf(naming.caption);
    while (!caption.empty() && (caption.back() == L':' || caption.back() == L' ')) caption.pop_back();
    std::wstring own = TextOf(control);
    return own.empty() ? caption : caption + L": " + own;
}

using CreateStdObject = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
using ResultFromObject = LRESULT(WINAPI*)(REFIID, WPARAM, IUnknown*);

struct Oleacc {
    CreateStdObject createStd = nullptr;
    ResultFromObject resultFrom = nullptr;
};

// The functions are looked up once, at the first request, and the library stays loaded because the
// pointers are kept for good. A pointer that was not found stays null, which NamedProc checks.
const Oleacc& LoadOleacc() {
    static Oleacc functions = [] {
        Oleacc found;
        if (HMODULE module = LoadLibraryW(L"oleacc.dll")) {
            found.createStd = reinterpret_cast<CreateStdObject>(
                reinterpret_cast<void*>(GetProcAddress(module, "CreateStdAccessibleObject")));
            found.resultFrom = reinterpret_cast<ResultFromObject>(
                reinterpret_cast<void*>(GetProcAddress(module, "LresultFromObject")));
        }
        return found;
    }();
    return functions;
}

// The system's accessible object with another name; everything else is its answer.
class CNamedAccessible : public IAccessible {
public:
    // Takes over the caller's reference to inner without an AddRef; the last Release gives it
    // back.
    CNamedAccessible(IAccessible* inner, std::wstring name) : inner(inner), name(std::move(name)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        // Other interfaces are refused rather than asked of inner, whose pointer would lead the
        // client past this wrapper to the object with the old name.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references); }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = InterlockedDecrement(&references);
        if (left == 0) {
            inner->Release();
            delete this;
        }
        return left;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return inner->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return inner->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return inner->GetIDsOfNames(riid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argument) override {
        return inner->Invoke(id, riid, locale, flags, params, result, exception, argument);
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
        // Only the control itself is renamed; its child elements, such as list items, keep the
        // names inner gives them.
        if (child.vt != VT_I4 || child.lVal != CHILDID_SELF) return inner->get_accName(child, out);
        if (!out) return E_POINTER;
        *out = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
        // An empty name still yields a valid empty BSTR, so null here means that the allocation
        // failed.
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override { return inner->get_accParent(out); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* out) override { return inner->get_accChildCount(out); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        return inner->get_accChild(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override {
        return inner->get_accValue(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
        return inner->get_accDescription(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
        return inner->get_accRole(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
        return inner->get_accState(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override { return inner->get_accHelp(child, out); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return inner->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
        return inner->get_accKeyboardShortcut(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override { return inner->get_accFocus(out); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override { return inner->get_accSelection(out); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override {
        return inner->get_accDefaultAction(child, out);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override { return inner->accSelect(flags, child); }
    HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT child) override {
        return inner->accLocation(x, y, w, h, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* out) override {
        return inner->accNavigate(direction, start, out);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override { return inner->accHitTest(x, y, out); }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return inner->accDoDefaultAction(child); }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR value) override {
        return inner->put_accName(child, value);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return inner->put_accValue(child, value);
    }

private:
    // Private, so that the object can only end through Release.
    virtual ~CNamedAccessible() = default;
    IAccessible* inner;
    std::wstring name;
    // Starts at 1 for the creator: NamedProc drops that reference once the object is handed over.
    LONG references = 1;
};

LRESULT CALLBACK NamedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* naming = reinterpret_cast<Naming*>(data);
    // Object ids are 32-bit negative numbers, so only the low 32 bits of lParam are compared; the
    // upper half may differ in a 64-bit process.
    if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
        const Oleacc& oleacc = LoadOleacc();
        IAccessible* inner = nullptr;
        // If the library or the standard object is unavailable, the message falls through to the
        // default handling and the control keeps its ordinary name.
        if (oleacc.createStd && oleacc.resultFrom &&
            SUCCEEDED(oleacc.createStd(window, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&inner)))) {
            auto* named = new CNamedAccessible(inner, NameFor(window, *naming));
            LRESULT result = oleacc.resultFrom(IID_IAccessible, wParam, static_cast<IAccessible*>(named));
            // LresultFromObject holds what the client needs by itself, so the creation reference
            // must go here or the wrapper would leak.
            named->Release();
            return result;
        }
    } else if (message == WM_NCDESTROY) {
        // The last message a window gets, hence the place to free the Naming. The subclass and
        // property go first so that neither refers to freed memory, and the message still travels
        // on below.
        RemoveWindowSubclass(window, NamedProc, kSubclassId);
        RemovePropW(window, kNamingProperty);
        delete naming;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

void Name(HWND control, Naming naming) {
    if (!control) return;
    // Named before: the subclass stays, the name changes.
    if (auto* held = static_cast<Naming*>(GetPropW(control, kNamingProperty))) {
        *held = std::move(naming);
        return;
    }
    auto* kept = new Naming(std::move(naming));
    // Without the subclass no WM_NCDESTROY would reach NamedProc to free the Naming, so it is
    // freed here.
    if (!SetWindowSubclass(control, NamedProc, kSubclassId, reinterpret_cast<DWORD_PTR>(kept))) {
        delete kept;
        return;
    }
    // Set only once the subclass is in place: finding the property later means that NamedProc is
    // attached and reads this same Naming.
    SetPropW(control, kNamingProperty, kept);
}
}  // namespace

// Also replaces an earlier naming by caption, since the held Naming is overwritten as a whole.
void NameControl(HWND control, const std::wstring& name) {
    Naming naming;
    naming.name = name;
    Name(control, std::move(naming));
}

// The caption's text is not read here but at each request, so it may still change afterwards.
void NameControlByCaption(HWND control, HWND caption) {
    Naming naming;
    naming.caption = caption;
    Name(control, std::move(naming));
}
