/*
 * Answers WM_GETOBJECT for a window's client area by wrapping the system's standard accessible
 * object in AccessibleControl. The wrapper passes nearly every call through to that object. It
 * overrides the window's own name and role, and adds a panel's windowless clickable children as
 * simple children numbered after the system's children. The oleacc and oleaut32 entry points are
 * looked up once through Library, and nothing is answered unless all three were found. Child ids
 * are turned into graphics by subtracting FirstGraphicId, and both the graphics list and the
 * system count are recomputed on every call, so ids follow the panel's current children.
 */
#include "ui/Accessible.h"

#include <oleacc.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "system/DllSearch.h"
#include "ui/Caption.h"
#include "ui/Control.h"
#include "ui/Panel.h"

namespace vel::ui {
namespace {

using CreateStdAccessibleObjectCall = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
using LresultFromObjectCall = LRESULT(WINAPI*)(REFIID, WPARAM, IUnknown*);

using SysAllocStringLenCall = BSTR(WINAPI*)(const OLECHAR*, UINT);

// Function pointers into the two libraries; any of them stays null when its library or export is
// missing, which AnswerAccessibleObject checks before a wrapper is ever made.
struct Oleacc {
    CreateStdAccessibleObjectCall createStd = nullptr;
    LresultFromObjectCall lresultFromObject = nullptr;
    SysAllocStringLenCall allocString = nullptr;  // oleaut32's: screen readers free what we give
};

template <typename Call>
Call Lookup(HMODULE module, const char* name) {
    // A null module yields null without calling GetProcAddress; the cast goes through void* to
    // turn the generic FARPROC into the wanted function type.
    return module ? reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// Loaded once, from the system folder only, when a screen reader first asks; kept for the
// program's life.
const Oleacc& Library() {
    // A function-local static is initialized once, on the first call, even with several threads; a
    // failed load is kept as null pointers and is not retried.
    static const Oleacc library = [] {
        HMODULE oleacc = LoadSystemLibrary(L"oleacc.dll");
        HMODULE oleaut = LoadSystemLibrary(L"oleaut32.dll");
        return Oleacc{Lookup<CreateStdAccessibleObjectCall>(oleacc, "CreateStdAccessibleObject"),
                      Lookup<LresultFromObjectCall>(oleacc, "LresultFromObject"),
                      Lookup<SysAllocStringLenCall>(oleaut, "SysAllocStringLen")};
    }();
    return library;
}

// The length is passed explicitly, so the string needs no terminator and embedded nulls survive.
// allocString is non-null here because wrappers exist only after AnswerAccessibleObject checked
// it.
BSTR MakeBstr(const std::wstring& text) { return Library().allocString(text.data(), UINT(text.size())); }

// True only for a VT_I4 variant holding CHILDID_SELF; a variant of any other type counts neither
// as self nor as a graphic.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The system's object for the window, with our name and role laid over it, and the panel's
// clickable graphic controls as simple children after the system's own children.
class AccessibleControl final : public IAccessible {
public:
    // Takes over the caller's single reference to standard, which the destructor releases; the own
    // count starts at 1 for the creator.
    AccessibleControl(HWND window, IAccessible* standard) : window_(window), standard_(standard) {}
    ~AccessibleControl() { standard_->Release(); }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (!object) return E_POINTER;
        // Only these three interfaces resolve to the wrapper, so a client asking for IAccessible
        // reaches the overrides rather than the system's object.
        if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        // Anything else the system's object offers (IEnumVARIANT of its children, ...) stays its own.
        return standard_->QueryInterface(id, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The value after the decrement is used, so exactly one caller sees 0 and deletes the
        // object.
        const ULONG left = --references_;
        // The last reference gone, the object ends itself, as every COM object does.
        if (left == 0) std::unique_ptr<AccessibleControl> last(this);
        return left;
    }

    // IDispatch: the system's object answers.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return standard_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override {
        return standard_->GetIDsOfNames(id, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argument) override {
        return standard_->Invoke(member, id, locale, flags, params, result, exception, argument);
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
    // Graphics are counted after the system's children: with 3 system children and 2 clickable
    // graphics the count is 5, and the graphics get ids 4 and 5.
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        if (!count) return E_POINTER;
        const HRESULT result = standard_->get_accChildCount(count);
        if (FAILED(result)) return result;
        *count += LONG(Graphics().size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        // S_FALSE with a null object is how IAccessible marks a simple child, whose properties are
        // then asked of this object with its id.
        if (Graphic(child)) {
            if (object) *object = nullptr;
            return S_FALSE;  // a simple child: asked about through this object
        }
        return standard_->get_accChild(child, object);
    }
    // A graphic is always named here. The window itself is named here only when its accessible
    // name is non-empty; otherwise the system's name stands.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!name) return E_POINTER;
        if (const Control* graphic = Graphic(child)) return Named(graphic, name);
        if (IsSelf(child)) {
            if (const Control* control = Self(); control && !control->AccessibleName().empty()) {
                return Named(control, name);
            }
        }
        return standard_->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        // DISP_E_MEMBERNOTFOUND tells the client that a graphic child does not support this
        // property.
        if (Graphic(child)) return DISP_E_MEMBERNOTFOUND;
        return standard_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        if (Graphic(child)) return DISP_E_MEMBERNOTFOUND;
        return standard_->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!role) return E_POINTER;
        const Control* control = Graphic(child);
        if (!control && IsSelf(child)) control = Self();
        // A role of 0 means the control has no role of its own, so the system's role stands.
        if (control && control->AccessibleRole()) {
            role->vt = VT_I4;
            role->lVal = control->AccessibleRole();
            return S_OK;
        }
        return standard_->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (!state) return E_POINTER;
        if (const Control* graphic = Graphic(child)) {
            state->vt = VT_I4;
            // Only these two bits are reported, so an enabled, showing graphic has state 0.
            state->lVal =
                (graphic->Enabled() ? 0 : STATE_SYSTEM_UNAVAILABLE) | (graphic->Showing() ? 0 : STATE_SYSTEM_INVISIBLE);
            return S_OK;
        }
        return standard_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        if (Graphic(child)) return DISP_E_MEMBERNOTFOUND;
        return standard_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        if (Graphic(child)) return DISP_E_MEMBERNOTFOUND;
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        if (Graphic(child)) return DISP_E_MEMBERNOTFOUND;
        return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override { return standard_->get_accFocus(focus); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        return standard_->get_accSelection(selection);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        if (!action) return E_POINTER;
        // Every graphic offers the same default action text, taken from the caption table.
        if (Graphic(child)) {
            *action = MakeBstr(Caption(TextId::PressAction));
            return S_OK;
        }
        return standard_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        if (Graphic(child)) return DISP_E_MEMBERNOTFOUND;
        return standard_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
        if (const Control* graphic = Graphic(child)) {
            if (!left || !top || !width || !height) return E_POINTER;
            // Bounds are in the window's client coordinates and are converted to screen
            // coordinates: with the client origin at screen (100,200) and a box at (10,20), the
            // result is left 110, top 220.
            const Box box = graphic->Bounds();
            POINT corner{box.left, box.top};
            ClientToScreen(window_, &corner);
            *left = corner.x;
            *top = corner.y;
            *width = box.width;
            *height = box.height;
            return S_OK;
        }
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        if (Graphic(start)) return DISP_E_MEMBERNOTFOUND;
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
        if (!child) return E_POINTER;
        POINT point{x, y};
        // The screen point is converted to client coordinates, graphics are tested in child order,
        // and the first visible one containing the point wins; the system's object is asked only
        // when none does.
        ScreenToClient(window_, &point);
        const std::vector<Control*> graphics = Graphics();
        for (size_t i = 0; i < graphics.size(); ++i) {
            RECT area = graphics[i]->Bounds().Rect();
            if (graphics[i]->Visible() && PtInRect(&area, point)) {
                child->vt = VT_I4;
                // This is the same numbering that Graphic reverses, so a hit id can be passed
                // straight back to the other methods.
                child->lVal = FirstGraphicId() + LONG(i);
                return S_OK;
            }
        }
        return standard_->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        // Click's boolean result becomes S_OK or E_FAIL.
        if (Control* graphic = Graphic(child)) return graphic->Click() ? S_OK : E_FAIL;
        return standard_->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return standard_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return standard_->put_accValue(child, value);
    }

private:
    // The control is looked up anew on each call: a screen reader may keep this object
    // longer than the window lives.
    Control* Self() const { return WinControl::FromHandle(window_); }

    // Only a Panel has graphics. Among its children, those without a window handle and with an
    // onClick handler count, in the panel's child order, and that order fixes their ids.
    std::vector<Control*> Graphics() const {
        std::vector<Control*> graphics;
        const auto* panel = dynamic_cast<const Panel*>(Self());
        if (!panel) return graphics;
        for (const auto& child : panel->Children()) {
            if (!child->Handle() && child->onClick) graphics.push_back(child.get());
        }
        return graphics;
    }

    LONG FirstGraphicId() const {
        LONG standardCount = 0;
        // If the system's count fails it is taken as 0, so the graphics then start at id 1.
        if (FAILED(standard_->get_accChildCount(&standardCount))) standardCount = 0;
        return standardCount + 1;
    }

    Control* Graphic(const VARIANT& child) const {
        if (child.vt != VT_I4 || child.lVal == CHILDID_SELF) return nullptr;
        const std::vector<Control*> graphics = Graphics();
        // With 3 system children, id 5 gives index 5 - 4 = 1, the second graphic. Ids 1 to 3 give
        // a negative index and go to the system's object.
        const LONG index = child.lVal - FirstGraphicId();
        return index >= 0 && index < LONG(graphics.size()) ? graphics[size_t(index)] : nullptr;
    }

    static HRESULT Named(const Control* control, BSTR* name) {
        // Falls back to the control's text when no accessible name is set.
        const std::wstring& text = control->AccessibleName().empty() ? control->Text() : control->AccessibleName();
        *name = MakeBstr(text);
        // An empty text may come back as a null BSTR and still counts as success; a null result
        // for non-empty text means the allocation failed.
        return *name || text.empty() ? S_OK : E_OUTOFMEMORY;
    }

    std::atomic<ULONG> references_{1};
    HWND window_;
    IAccessible* standard_;
};

}  // namespace

// The object id arrives in lParam, and OBJID_CLIENT is negative, so the low 32 bits are compared
// as a signed LONG. Any other request, a missing function, or a failed standard object returns 0.
LRESULT AnswerAccessibleObject(HWND window, WPARAM wParam, LPARAM lParam) {
    if (LONG(lParam) != OBJID_CLIENT) return 0;
    const Oleacc& library = Library();
    if (!library.createStd || !library.lresultFromObject || !library.allocString) return 0;
    IAccessible* standard = nullptr;
    if (FAILED(library.createStd(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&standard))) ||
        !standard) {
        return 0;
    }
    // A COM object: from here on it lives by its references and ends itself on the last Release.
    auto* object = std::make_unique<AccessibleControl>(window, standard).release();
    // LresultFromObject takes its own reference for the client, so releasing ours leaves the
    // object alive as long as the client holds it. If that call failed, this Release drops the
    // count to zero and deletes the object.
    const LRESULT result = library.lresultFromObject(__uuidof(IAccessible), wParam, object);
    object->Release();
    return result;
}

}  // namespace vel::ui
