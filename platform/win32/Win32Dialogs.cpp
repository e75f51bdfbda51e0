// Win32 common controls as the views of dialog controls, the dialog window's
// focus and keys, and ChooseColorA as the colour chooser. Child windows send
// their notifications to their parent: the form's window (subclassed here) or
// a container window of our own class (tab pages, panels); both hand them to
// the control's view, which only queues a notification for the neutral loop.
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/Colors.h"
#include "platform/Resources.h"
#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32Dialogs.h"
// Last: <windows.h> defines macros (WM_USER, CreateWindow) that our headers must not see.
#include "platform/win32/WinApi.h"
#include <commctrl.h>
#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>
// Our member of that name, not the ANSI macro.
#undef ChooseColor

namespace vantorel::win32 {

namespace {

// Gives dialog controls system windows and carries changes both ways. From the model, Update
// writes one property into the window. From the window, a message reaches the parent's procedure,
// FormProc or ContainerProc, whose Route finds the sender's view in the views map and calls its
// handler, which posts a notification to the backend's queue; ControlProc sits on the controls'
// own windows for focus and dialog keys. The views enter themselves in Impl's maps and borrow its
// fonts and brushes, so they must be destroyed before the Win32Dialogs that made them. A parent's
// view has to be made before its children's, because a child window needs its parent's handle.
constexpr const wchar_t* kContainerClass = L"TVantorel02Container";
// Together with the procedure's address this identifies a subclass, so removing one must pass the
// same pair as setting it.
constexpr UINT_PTR kSubclassId = 0x5602;

// The first call measures, the second converts. The length is passed explicitly, so no terminating
// zero is counted among the characters. If measuring fails, the result is an empty string.
std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// The same two steps the other way. Lengths differ between the encodings: one UTF-16 unit can
// become up to three UTF-8 bytes, so the buffer is sized by the measuring call and not by
// text.size().
std::string Narrow(const std::wstring& text) {
    if (text.empty()) return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(std::max(length, 0)), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr,
                            nullptr);
    return narrow;
}

// A TColor as the system paints it; system colours are the system's own.
COLORREF ToColorRef(TColor color) {
    const auto value = static_cast<std::uint32_t>(color);
    // A top byte of 0x80 marks a system colour with its index in the low byte: 0x8000000F asks for
    // GetSysColor(15), the button face.
    if ((value & 0xFF000000u) == 0x80000000u) return GetSysColor(static_cast<int>(value & 0xFF));
    return static_cast<COLORREF>(static_cast<std::uint32_t>(ColorToRGB(color)) & 0xFFFFFF);
}

// One GDI object, deleted with its owner.
template <class Handle>
class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(Handle handle) : handle_(handle) {}
    // The object must not be selected into a device context any more at this point, or GDI will
    // not delete it.
    ~GdiObject() {
        if (handle_) DeleteObject(handle_);
    }
    // The source is left empty, so that a handle has one owner. Declaring the moves also rules out
    // copies.
    GdiObject(GdiObject&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    GdiObject& operator=(GdiObject&& other) noexcept {
        // Without this test a move onto itself would delete the object it is about to keep.
        if (this != &other) {
            if (handle_) DeleteObject(handle_);
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Handle Get() const { return handle_; }

private:
    Handle handle_ = nullptr;
};

// A memory device context with one object selected, for the length of a paint.
class MemoryDc {
public:
    // The object must outlive this one, and a bitmap can be selected into just one memory device
    // context at a time.
    MemoryDc(HDC like, HGDIOBJ object) : dc_(CreateCompatibleDC(like)) {
        if (dc_) old_ = SelectObject(dc_, object);
    }
    ~MemoryDc() {
        // Putting the former object back frees the caller's bitmap for deletion or for another
        // device context.
        if (dc_ && old_) SelectObject(dc_, old_);
        if (dc_) DeleteDC(dc_);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    HDC Get() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

// A glyph picture of the built-in resources (a BMP file): `count` states side
// by side, its bottom-left pixel's colour transparent, laid on the button face.
struct Glyph {
    GdiObject<HBITMAP> Bitmap;
    int Width = 0;  // of one state
    int Height = 0;
    int Count = 0;
};

// Has GDI convert the picture to 32 bits and then recolours its transparent pixels in memory. Data
// that fails a check gives an empty Glyph with a null Bitmap and a Width of 0, which DrawItem
// treats as no picture.
Glyph LoadGlyph(const std::string& name, int count) {
    Glyph glyph;
    const auto bytes = FindResource(name);
    // A BMP file starts with a 14-byte file header that begins with BM, followed by the info
    // header. Anything shorter is refused before the headers are read.
    if (bytes.size() < 14 + sizeof(BITMAPINFOHEADER) || bytes[0] != 'B' || bytes[1] != 'M') return glyph;
    BITMAPINFOHEADER header;
    // Copied out, because offset 14 need not be aligned for direct access to the header's fields.
    std::memcpy(&header, bytes.data() + 14, sizeof header);
    std::uint32_t offset = 0;
    // Bytes 10 to 13 of the file header hold the distance from the start of the file to the
    // pixels.
    std::memcpy(&offset, bytes.data() + 10, sizeof offset);
    // A negative height marks rows stored from the top down. Only the size matters here;
    // SetDIBitsToDevice takes the direction from the header itself.
    const int width = header.biWidth, height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    if (width <= 0 || height <= 0 || offset >= bytes.size()) return glyph;

    BITMAPINFO info = win32::TopDownDib(width, height);
    void* bits = nullptr;
    GdiObject<HBITMAP> bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap.Get() || !bits) return glyph;
    {
        MemoryDc dc(nullptr, bitmap.Get());
        // GDI converts from the file's own colour depth. The colour table follows the info header
        // in the file, just as BITMAPINFO expects it.
        SetDIBitsToDevice(dc.Get(), 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                          static_cast<UINT>(height), bytes.data() + offset,
                          reinterpret_cast<const BITMAPINFO*>(bytes.data() + 14), DIB_RGB_COLORS);
        // GDI may hold drawing calls back in a batch; without the flush the loop below could read
        // pixels that are not drawn yet.
        GdiFlush();
    }
    auto* pixels = static_cast<std::uint32_t*>(bits);
    // The target runs from the top down, so the bottom-left pixel begins the last row: for a
    // picture of 36 by 16 that is index 15 * 36 = 540. The mask drops the unused top byte.
    const std::uint32_t transparent = pixels[static_cast<std::size_t>(height - 1) * width] & 0xFFFFFF;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // A COLORREF has red in its lowest byte, a DIB pixel has blue there. RGB(212, 208, 200) is
    // 0x00C8D0D4 as a COLORREF and must become 0x00D4D0C8 here.
    const std::uint32_t facePixel = (static_cast<std::uint32_t>(GetRValue(face)) << 16) |
                                    (static_cast<std::uint32_t>(GetGValue(face)) << 8) | GetBValue(face);
    // With the face colour written into the picture a plain BitBlt is enough to draw it. The glyph
    // keeps the face colour of the moment it was loaded.
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i)
        if ((pixels[i] & 0xFFFFFF) == transparent) pixels[i] = facePixel;
    glyph.Bitmap = std::move(bitmap);
    glyph.Count = std::max(1, count);
    // A picture 36 wide with two states gives 18 for one. The max above turns a count below 1 into
    // 1, so this does not divide by zero.
    glyph.Width = width / glyph.Count;
    glyph.Height = height;
    return glyph;
}

class FormView;
class ControlView;

}  // namespace

// ---- the backend's state -----------------------------------------------------------

struct Win32Dialogs::Impl {
    explicit Impl(Win32Backend& owner);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Called from inside window procedures. Since it only queues, the control's reaction runs
    // later from the neutral loop and not in the middle of a system message.
    void Post(const TWinControl& control, TNotifyCode code, std::int32_t value = 0) {
        backend.Enqueue(NotificationEvent(control, code, value));
    }
    // Enter or Escape typed into a control: the form's key, as if typed on its window.
    void PostKey(const TDialogForm& form, std::uint16_t key) {
        TEvent event;
        event.Kind = TEventKind::KeyDown;
        event.Window = form.Id();
        event.Key = key;
        backend.Enqueue(event);
    }

    HWND FormWindow(TDialogForm& form) const {
        return reinterpret_cast<HWND>(backend.NativeHandle(form.Handle()));
    }
    HWND ParentOf(const TWinControl& control) const;
    // Null for a null control as well as for one without a window, so that FocusActive can pass
    // ActiveControl() on untested.
    HWND WindowOf(const TWinControl* control) const {
        auto it = control ? windows.find(control) : windows.end();
        return it == windows.end() ? nullptr : it->second;
    }
    void FocusActive(const TDialogForm& form) const {
        if (HWND window = WindowOf(form.ActiveControl())) SetFocus(window);
    }
    // Tab and Shift+Tab: the next control of the form's tab chain.
    void MoveFocus(const TWinControl& from, bool back) const;

    // Fonts and brushes are made once and kept as long as Impl lives. Callers borrow the handles
    // and must not delete them.
    HFONT Font(const TFont& font);
    HBRUSH Brush(COLORREF color);
    // The colour a control stands on: its panel's, else the form's.
    static TColor BackgroundOf(const TWinControl& control);

    // Notifications and colour requests of the children of `parent`; true when served.
    bool Route(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

    static LRESULT CALLBACK ContainerProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK FormProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR data);
    static LRESULT CALLBACK ControlProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                        DWORD_PTR data);

    Win32Backend& backend;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    ATOM containerClass = 0;
    std::map<const TWinControl*, HWND> windows;  // control -> its window (a sheet: its page)
    std::map<HWND, ControlView*> views;          // a control's window (and a list's edit field) -> its view
    // The key is what Font uses of a TFont: name, height and boldness. The colour is not part of
    // it, as it is set when drawing.
    std::map<std::tuple<std::string, std::int32_t, bool>, GdiObject<HFONT>> fonts;
    std::map<COLORREF, GdiObject<HBRUSH>> brushes;
    // The colour chooser reads and writes these sixteen, so custom colours last from one opening
    // to the next.
    std::array<COLORREF, 16> customColours{};
};

namespace {

// The window of a dialog form: the form's own window from the backend,
// subclassed for its children's notifications and for the focus.
class FormView final : public IControlView {
public:
    FormView(Win32Dialogs::Impl& impl, TDialogForm& form) : impl_(impl), form_(form) {
        window_ = impl.FormWindow(form);
        if (!window_) return;
        // The view's address comes back to FormProc as its data argument, so the view must stay in
        // place while the subclass is set.
        SetWindowSubclass(window_, &Win32Dialogs::Impl::FormProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
        for (TControlProperty p : {TControlProperty::Caption, TControlProperty::Enabled}) Update(p);
    }
    ~FormView() override {
        // The backend owns the window and may have destroyed it before the view goes, hence the
        // IsWindow test.
        if (window_ && IsWindow(window_)) RemoveWindowSubclass(window_, &Win32Dialogs::Impl::FormProc, kSubclassId);
    }
    FormView(const FormView&) = delete;
    FormView& operator=(const FormView&) = delete;

    TDialogForm& Form() const { return form_; }
    Win32Dialogs::Impl& Owner() const { return impl_; }

    void Update(TControlProperty property) override {
        if (!window_) return;
        switch (property) {
            case TControlProperty::Caption: SetWindowTextW(window_, Wide(form_.Caption()).c_str()); break;
            case TControlProperty::Enabled: EnableWindow(window_, form_.Enabled() ? TRUE : FALSE); break;
            case TControlProperty::Color: InvalidateRect(window_, nullptr, TRUE); break;
            case TControlProperty::Focus:
                // The window comes to the front before the keyboard goes to the active control, so
                // the control gets the focus inside an active window.
                SetForegroundWindow(window_);
                SetActiveWindow(window_);
                impl_.FocusActive(form_);
                break;
            default: break;
        }
    }

private:
    Win32Dialogs::Impl& impl_;
    TDialogForm& form_;
    HWND window_ = nullptr;
};

// What every control's window does: it is made inside its parent's window,
// registered with the backend under its control and subclassed for the dialog
// keys and the focus; it is placed, shown or hidden, enabled, given its font
// and repainted for a new colour. One class below a control kind adds what
// that kind shows and what its notifications mean.
class ControlView : public IControlView {
public:
    ~ControlView() override {
        if (!window_) return;
        // The derived part of the view is gone already, so nothing may reach it any more: the
        // maps, the subclass and the user data are cleared before DestroyWindow, which still sends
        // messages.
        impl_.windows.erase(&control_);
        impl_.views.erase(window_);
        RemoveWindowSubclass(window_, &Win32Dialogs::Impl::ControlProc, kSubclassId);
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    ControlView(const ControlView&) = delete;
    ControlView& operator=(const ControlView&) = delete;

    TWinControl& Control() const { return control_; }
    Win32Dialogs::Impl& Owner() const { return impl_; }

    void Update(TControlProperty property) override {
        if (!window_) return;
        switch (property) {
            case TControlProperty::Bounds: Place(); break;
            // SW_SHOWNA shows the control without activating it, so one that appears does not draw
            // the focus to itself.
            case TControlProperty::Visible: ShowWindow(window_, control_.Visible() ? SW_SHOWNA : SW_HIDE); break;
            case TControlProperty::Enabled: EnableWindow(window_, control_.Enabled() ? TRUE : FALSE); break;
            case TControlProperty::Font:
                // The control keeps the font handle without owning it; the cache in Impl keeps the
                // font alive.
                SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(impl_.Font(control_.Font())), TRUE);
                break;
            case TControlProperty::Color:
                // The children are included because labels and check boxes on a panel paint the
                // panel's colour behind their text.
                RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
                break;
            default: break;
        }
    }

    // WM_COMMAND, WM_HSCROLL and WM_NOTIFY from the control's window.
    virtual void Command(UINT code) { (void)code; }
    virtual void Scroll(UINT request) { (void)request; }
    virtual void Notified(const NMHDR& header) { (void)header; }
    // WM_CTLCOLORSTATIC or WM_CTLCOLOREDIT: the brush behind the control, or nullptr for the system's.
    virtual HBRUSH ControlColour(HDC dc) {
        (void)dc;
        return nullptr;
    }
    // WM_DRAWITEM of an owner-drawn control.
    virtual void DrawItem(const DRAWITEMSTRUCT& item) { (void)item; }
    // WM_PAINT of a container window of our own class (tab pages, panels).
    virtual void PaintContainer(HDC dc) { (void)dc; }
    // Whether keys typed into the control are its own now (an open list takes Enter and Escape).
    virtual bool OwnsDialogKeys() const { return false; }

protected:
    // `height` is the window's height when it differs from the control's.
    ControlView(Win32Dialogs::Impl& impl, TWinControl& control, DWORD exStyle, const wchar_t* cls, DWORD style,
                std::optional<int> height = std::nullopt)
        : impl_(impl), control_(control) {
        const TRect& b = control.BoundsRect();
        // There is no WS_VISIBLE, so the window stays hidden until it is shown by an update. A
        // null parent makes the creation of a child window fail; window_ then stays null and
        // updates do nothing.
        window_ = CreateWindowExW(exStyle, cls, L"", WS_CHILD | WS_CLIPSIBLINGS | style, b.Left, b.Top, b.Width(),
                                  height.value_or(b.Height()), impl.ParentOf(control), nullptr, impl.instance, nullptr);
        if (!window_) return;
        impl.windows[&control] = window_;
        // From here on Route finds the view. What the parent was told during the creation found no
        // entry and was not routed.
        impl.views[window_] = this;
        // In this constructor the pointer has the type ControlView, the one ControlProc casts its
        // data back to.
        SetWindowSubclass(window_, &Win32Dialogs::Impl::ControlProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    }
    // A window of our own container class finds its view through its user data.
    void BecomeContainer() {
        // Until this is set, ContainerProc leaves the window's messages to DefWindowProcW.
        if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    // The bounds count from the parent window's client area. Tab controls, pages and drop-down
    // lists override this, as they have more to place or fill another rectangle.
    virtual void Place() {
        const TRect& b = control_.BoundsRect();
        SetWindowPos(window_, nullptr, b.Left, b.Top, b.Width(), b.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void ShowText(const std::string& text) const { SetWindowTextW(window_, Wide(text).c_str()); }
    // Static text on the colour of what the control stands on.
    HBRUSH StaticColour(HDC dc) const {
        // The text's background and the returned brush must have the same colour, or the text
        // would stand in a visible box.
        const COLORREF back = ToColorRef(Win32Dialogs::Impl::BackgroundOf(control_));
        SetTextColor(dc, ToColorRef(control_.Font().Color));
        SetBkColor(dc, back);
        return impl_.Brush(back);
    }

    Win32Dialogs::Impl& impl_;
    TWinControl& control_;
    HWND window_ = nullptr;
};

// The view of one control class `M`.
template <class M>
class KindView : public ControlView {
public:
    using Model = M;

protected:
    KindView(Win32Dialogs::Impl& impl, M& model, DWORD exStyle, const wchar_t* cls, DWORD style,
             std::optional<int> height = std::nullopt)
        : ControlView(impl, model, exStyle, cls, style, height), model_(model) {}
    // The same object as control_ but under its own type, so a view reaches what is special to its
    // kind without a cast.
    M& model_;
};

// The display area of a tab control, where its pages lie.
RECT PageArea(HWND tabs) {
    RECT area;
    GetClientRect(tabs, &area);
    // FALSE asks for the step from the window's rectangle to the display area, which cuts off the
    // row of tabs and the border.
    SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    return area;
}

// The page is a child window of the tab control, so the area's client coordinates serve directly
// as its position.
void PlacePage(HWND page, HWND tabs) {
    const RECT area = PageArea(tabs);
    SetWindowPos(page, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// A tab control; its pages fill its display area and only the page in front shows.
class PageControlView final : public KindView<TPageControl> {
public:
    PageControlView(Win32Dialogs::Impl& impl, TPageControl& pages)
        : KindView(impl, pages, 0, WC_TABCONTROLW, WS_CLIPCHILDREN | WS_TABSTOP) {}
    void Update(TControlProperty property) override {
        if (!window_) return;
        switch (property) {
            case TControlProperty::Font:
                ControlView::Update(property);
                // A new font changes the height of the tabs, and with it the area left for the
                // pages.
                LayoutPages();
                break;
            case TControlProperty::ActivePage:
                // This message sends no TCN_SELCHANGE, so a page set by the model does not come
                // back as a notification.
                SendMessageW(window_, TCM_SETCURSEL, static_cast<WPARAM>(model_.ActivePageIndex()), 0);
                for (const TTabSheet* page : model_.Pages())
                    if (HWND pageWindow = impl_.WindowOf(page))
                        ShowWindow(pageWindow, page == model_.ActivePage() ? SW_SHOWNA : SW_HIDE);
                break;
            default: ControlView::Update(property);
        }
    }
    void Notified(const NMHDR& header) override {
        // The control has switched its tab by now, but the pages have not moved: they are shown
        // and hidden by the ActivePage update.
        if (header.code == TCN_SELCHANGE)
            impl_.Post(control_, TNotifyCode::PageChange,
                       static_cast<std::int32_t>(SendMessageW(window_, TCM_GETCURSEL, 0, 0)));
    }

private:
    void Place() override {
        ControlView::Place();
        // The page windows do not follow a new size of the tab control by themselves.
        LayoutPages();
    }
    void LayoutPages() const {
        for (const TTabSheet* page : model_.Pages())
            if (HWND pageWindow = impl_.WindowOf(page)) PlacePage(pageWindow, window_);
    }
};

// A page: a container window inside the tab control, placed and shown by it.
class TabSheetView final : public KindView<TTabSheet> {
public:
    // The last argument gives the window a height of 0 to begin with; Place later fits it into the
    // tab control.
    TabSheetView(Win32Dialogs::Impl& impl, TTabSheet& sheet)
        : KindView(impl, sheet, 0, kContainerClass, WS_CLIPCHILDREN, 0) {
        BecomeContainer();
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        // The tab has no text until the caption is updated. The field wants a non-const pointer
        // although an insertion only reads it.
        item.pszText = const_cast<wchar_t*>(L"");
        // Tabs are addressed by PageIndex here and below, so their order in the control has to
        // match the order of the model's pages.
        if (HWND tabs = impl.ParentOf(sheet))
            SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(sheet.PageIndex()), reinterpret_cast<LPARAM>(&item));
    }
    // Runs before the base's destructor, while the page is still registered. Its PageIndex must
    // still be that of its tab, and a tab control whose window is gone is skipped.
    ~TabSheetView() override {
        if (HWND tabs = window_ ? impl_.ParentOf(control_) : nullptr)
            SendMessageW(tabs, TCM_DELETEITEM, static_cast<WPARAM>(model_.PageIndex()), 0);
    }
    void Update(TControlProperty property) override {
        if (!window_) return;
        switch (property) {
            case TControlProperty::Visible: break;  // the page control shows the page in front
            case TControlProperty::Caption: {
                // A local copy, because the item needs a writable buffer; SendMessageW returns
                // after the control has read it.
                std::wstring caption = Wide(model_.Caption());
                TCITEMW item{};
                item.mask = TCIF_TEXT;
                item.pszText = caption.data();
                if (HWND tabs = impl_.ParentOf(control_))
                    SendMessageW(tabs, TCM_SETITEMW, static_cast<WPARAM>(model_.PageIndex()),
                                 reinterpret_cast<LPARAM>(&item));
                break;
            }
            default: ControlView::Update(property);
        }
    }
    void PaintContainer(HDC dc) override {
        RECT r;
        GetClientRect(window_, &r);
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    }

private:
    void Place() override {
        // The sheet's own bounds are not used: the tab control's display area decides.
        if (HWND tabs = impl_.ParentOf(control_)) PlacePage(window_, tabs);
    }
};

// A horizontal scroll bar. The widget moves at once; the bar follows from the loop.
class ScrollBarView final : public KindView<TScrollBar> {
public:
    ScrollBarView(Win32Dialogs::Impl& impl, TScrollBar& bar)
        : KindView(impl, bar, 0, L"SCROLLBAR", SBS_HORZ | WS_TABSTOP) {}
    void Update(TControlProperty property) override {
        if (!window_) return;
        switch (property) {
            // Range and position are written together whichever of them changed, so a new position
            // is not cut off at the old limits when both change.
            case TControlProperty::Range:
            case TControlProperty::Position: {
                SCROLLINFO info{};
                info.cbSize = sizeof info;
                info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
                info.nMin = model_.Min();
                info.nMax = model_.Max();
                // With a page size of 0 the thumb reaches nMax itself; a page of n would stop it
                // at nMax - n + 1.
                info.nPage = 0;
                info.nPos = model_.Position();
                SetScrollInfo(window_, SB_CTL, &info, TRUE);
                break;
            }
            default: ControlView::Update(property);
        }
    }
    void Scroll(UINT request) override {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        // This includes nTrackPos, the thumb's position in 32 bits during a drag; the one that
        // comes with the message has only 16.
        info.fMask = SIF_ALL;
        GetScrollInfo(window_, SB_CTL, &info);
        int position = info.nPos;
        switch (request) {
            case SB_LINELEFT: position -= model_.SmallChange(); break;
            case SB_LINERIGHT: position += model_.SmallChange(); break;
            case SB_PAGELEFT: position -= model_.LargeChange(); break;
            case SB_PAGERIGHT: position += model_.LargeChange(); break;
            case SB_THUMBTRACK:
            case SB_THUMBPOSITION: position = info.nTrackPos; break;
            case SB_LEFT: position = info.nMin; break;
            case SB_RIGHT: position = info.nMax; break;
            // The end of a scroll moves nothing, and returning here keeps the last position from
            // being posted once more.
            default: return;  // SB_ENDSCROLL
        }
        // At 95 in a range of 0 to 100, a page of 10 to the right gives 105, which is cut to 100.
        // The clamped value is both shown and posted.
        position = std::clamp(position, info.nMin, info.nMax);
        SetScrollPos(window_, SB_CTL, position, TRUE);
        impl_.Post(control_, TNotifyCode::Scroll, position);
    }
};

class EditView final : public KindView<TEdit> {
public:
    EditView(Win32Dialogs::Impl& impl, TEdit& edit)
        : KindView(impl, edit, WS_EX_CLIENTEDGE, L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP) {}
    std::string EditText() const override {
        const int length = GetWindowTextLengthW(window_);
        // One place more than the length, for the terminating zero that GetWindowTextW writes. The
        // resize below cuts the string to what was really copied.
        std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
        const int got = GetWindowTextW(window_, text.data(), length + 1);
        text.resize(static_cast<std::size_t>(std::max(got, 0)));
        return Narrow(text);
    }
    void Update(TControlProperty property) override {
        if (!window_) return;
        switch (property) {
            case TControlProperty::Caption:
                // When the model follows the user's own typing the text is already there. Setting
                // it again would throw the caret back to the start.
                if (EditText() == model_.Text()) return;
                // EN_CHANGE is sent from within the text setting, so the flag is up just while a
                // change does not come from the user.
                settingText_ = true;
                ShowText(model_.Text());
                settingText_ = false;
                break;
            case TControlProperty::ReadOnly:
                SendMessageW(window_, EM_SETREADONLY, model_.ReadOnly() ? TRUE : FALSE, 0);
                break;
            default: ControlView::Update(property);
        }
    }
    void Command(UINT code) override {
        if (code == EN_CHANGE && !settingText_) impl_.Post(control_, TNotifyCode::TextEdit);
    }
    // An edit field asks with WM_CTLCOLOREDIT, but a read-only or disabled one with
    // WM_CTLCOLORSTATIC; Route brings both here.
    HBRUSH ControlColour(HDC dc) override {
        // Read-only boxes stay white, as editable ones.
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return GetSysColorBrush(COLOR_WINDOW);
    }

private:
    bool settingText_ = false;
};

// A drop-down list whose text field takes the keys and the focus for it.
class ComboBoxView final : public KindView<TComboBox> {
public:
    ComboBoxView(Win32Dialogs::Impl& impl, TComboBox& list)
        : KindView(impl, list, 0, L"COMBOBOX", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP) {
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        // The text field is a window of its own inside the list and gets the keys. Without the
        // subclass on it, Tab, Enter and Escape typed there would not reach ControlProc.
        if (window_ && GetComboBoxInfo(window_, &info) && info.hwndItem) {
            field_ = info.hwndItem;
            impl.views[field_] = this;
            // The cast to ControlView comes first, because ControlProc turns the data back into
            // exactly that type.
            SetWindowSubclass(field_, &Win32Dialogs::Impl::ControlProc, kSubclassId,
                              reinterpret_cast<DWORD_PTR>(static_cast<ControlView*>(this)));
        }
    }
    ~ComboBoxView() override {
        if (!field_) return;
        // The base removes just the entry of window_, so the field's entry and subclass are taken
        // away here, before the base destroys the list with the field in it.
        impl_.views.erase(field_);
        RemoveWindowSubclass(field_, &Win32Dialogs::Impl::ControlProc, kSubclassId);
    }
    void Update(TControlProperty property) override {
        if (!window_) return;
        switch (property) {
            case TControlProperty::Font:
                ControlView::Update(property);
                // The control works its heights out anew from the font, so the design's heights
                // are put back.
                Place();
                break;
            case TControlProperty::Items:
                // The reset also drops the selection, which ShowItemIndex restores from the model
                // once the items are in.
                SendMessageW(window_, CB_RESETCONTENT, 0, 0);
                for (const std::string& item : model_.Items())
                    SendMessageW(window_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
                // Index 0 sets the height of the items in the open list, which Place counts on;
                // the field's height goes under -1.
                SendMessageW(window_, CB_SETITEMHEIGHT, 0, model_.ItemHeight);
                ShowItemIndex();
                break;
            case TControlProperty::ItemIndex: ShowItemIndex(); break;
            default: ControlView::Update(property);
        }
    }
    void Command(UINT code) override {
        if (code != CBN_SELCHANGE) return;
        // CB_SETCURSEL sends no CBN_SELCHANGE, so this comes from the user. A negative index means
        // that nothing is selected and is not posted.
        const auto index = static_cast<std::int32_t>(SendMessageW(window_, CB_GETCURSEL, 0, 0));
        if (index >= 0) impl_.Post(control_, TNotifyCode::Select, index);
    }
    bool OwnsDialogKeys() const override { return SendMessageW(window_, CB_GETDROPPEDSTATE, 0, 0); }

private:
    void Place() override {
        // The window's height includes the open list (eight items); the field keeps the design's height.
        const TRect& b = control_.BoundsRect();
        // An index of -1 addresses the field. With bounds 21 high and items of 16, the field gets
        // 15 and the window 21 + 8 * 16 + 2 = 151.
        SendMessageW(window_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(1, b.Height() - 6));
        SetWindowPos(window_, nullptr, b.Left, b.Top, b.Width(), b.Height() + 8 * model_.ItemHeight + 2,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void ShowItemIndex() const {
        // The text is set after the selection, because CB_SETCURSEL writes the selected item's
        // text into the field itself.
        SendMessageW(window_, CB_SETCURSEL, static_cast<WPARAM>(model_.ItemIndex()), 0);
        ShowText(model_.Text());
    }

    HWND field_ = nullptr;
};

class CheckBoxView final : public KindView<TCheckBox> {
public:
    CheckBoxView(Win32Dialogs::Impl& impl, TCheckBox& box)
        : KindView(impl, box, 0, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP) {}
    void Update(TControlProperty property) override {
        if (!window_) return;
        switch (property) {
            case TControlProperty::Caption: ShowText(model_.Caption()); break;
            case TControlProperty::Checked:
                // This sends no BN_CLICKED, so a change made by the model is not posted back to
                // it.
                SendMessageW(window_, BM_SETCHECK, model_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
                break;
            default: ControlView::Update(property);
        }
    }
    void Command(UINT code) override {
        // BS_AUTOCHECKBOX has flipped the mark before this notification, so the state read here is
        // the new one.
        if (code == BN_CLICKED)
            impl_.Post(control_, TNotifyCode::Toggle, SendMessageW(window_, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
    }
    HBRUSH ControlColour(HDC dc) override { return StaticColour(dc); }
};

// A container window of our own class: colour, bevel and caption under its children.
class PanelView final : public KindView<TPanel> {
public:
    PanelView(Win32Dialogs::Impl& impl, TPanel& panel) : KindView(impl, panel, 0, kContainerClass, WS_CLIPCHILDREN) {
        BecomeContainer();
    }
    void Update(TControlProperty property) override {
        // The caption is painted by PaintContainer and not kept as window text, so a new one needs
        // a repaint.
        if (property == TControlProperty::Caption && window_)
            InvalidateRect(window_, nullptr, TRUE);
        else
            ControlView::Update(property);
    }
    void PaintContainer(HDC dc) override {
        RECT r;
        GetClientRect(window_, &r);
        // Must cover the whole client area, since ContainerProc answers the erase request without
        // erasing.
        FillRect(dc, &r, impl_.Brush(ToColorRef(model_.Color())));
        DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
        HGDIOBJ oldFont = SelectObject(dc, impl_.Font(model_.Font()));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ToColorRef(model_.Font().Color));
        const std::wstring caption = Wide(model_.Caption());
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &r,
                  DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
        // The cached font must not stay selected in a device context that goes back to the system.
        SelectObject(dc, oldFont);
    }
};

// A push button, and the base of the bitmap button.
template <class M>
class PushButtonView : public KindView<M> {
public:
    PushButtonView(Win32Dialogs::Impl& impl, M& button, DWORD style = BS_PUSHBUTTON)
        : KindView<M>(impl, button, 0, L"BUTTON", style | WS_TABSTOP) {}
    void Update(TControlProperty property) override {
        // The base depends on M, so its members are found only through this.
        if (!this->window_) return;
        switch (property) {
            case TControlProperty::Caption: this->ShowText(this->model_.Caption()); break;
            case TControlProperty::Default:
                SendMessageW(this->window_, BM_SETSTYLE, this->model_.Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON,
                             TRUE);
                break;
            default: ControlView::Update(property);
        }
    }
    void Command(UINT code) override {
        // An owner-drawn button reports the second of two quick clicks as BN_DOUBLECLICKED;
        // counted as a click, it is not lost.
        if (code == BN_CLICKED || code == BN_DOUBLECLICKED) this->impl_.Post(this->control_, TNotifyCode::Click);
    }
};

using ButtonView = PushButtonView<TButton>;

// An owner-drawn button: the face, the glyph and the caption side by side, the frames.
class BitBtnView final : public PushButtonView<TBitBtn> {
public:
    BitBtnView(Win32Dialogs::Impl& impl, TBitBtn& button) : PushButtonView(impl, button, BS_OWNERDRAW) {}
    void Update(TControlProperty property) override {
        if (!window_) return;
        switch (property) {
            case TControlProperty::Glyph:
                // The assignment deletes the former bitmap.
                glyph_ = LoadGlyph(model_.Glyph(), model_.NumGlyphs());
                InvalidateRect(window_, nullptr, TRUE);
                break;
            // The base's BM_SETSTYLE would replace BS_OWNERDRAW and end the drawing here, so the
            // new frame comes from a repaint instead.
            case TControlProperty::Default: InvalidateRect(window_, nullptr, TRUE); break;
            default: PushButtonView::Update(property);
        }
    }
    void DrawItem(const DRAWITEMSTRUCT& item) override {
        HDC dc = item.hDC;
        RECT r = item.rcItem;
        const bool pushed = item.itemState & ODS_SELECTED;
        const bool focused = item.itemState & ODS_FOCUS;
        const bool disabled = item.itemState & ODS_DISABLED;
        // The thick frame: the focused button, else the default one while no other button has the focus.
        const TWinControl* active = model_.Form().ActiveControl();
        // An edit field or a check box with the focus leaves the default button its thick frame;
        // another push button or bitmap button takes it away.
        const bool otherButton = active && active != &model_ &&
                                 (active->Kind() == TControlKind::Button || active->Kind() == TControlKind::BitBtn);
        if (focused || (model_.Default() && !otherButton)) {
            FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            // The inset is equal on the four sides, so the centre worked out below stays the same
            // with or without the frame.
            InflateRect(&r, -1, -1);
        }
        DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));

        HGDIOBJ oldFont = SelectObject(dc, impl_.Font(model_.Font()));
        const std::wstring caption = Wide(model_.Caption());
        SIZE text{};
        GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
        const int spacing = glyph_.Bitmap.Get() && !caption.empty() ? 4 : 0;
        // In a button 75 wide, a glyph of 18, the spacing of 4 and a text of 30 make 52; x is (75
        // - 52) / 2 = 11 and the caption starts at 11 + 18 + 4 = 33. Without a glyph its width and
        // the spacing are 0, and the caption is centred alone.
        const int total = glyph_.Width + spacing + text.cx;
        // The contents of a pushed button move one pixel right and down.
        const int shift = pushed ? 1 : 0;
        int x = (r.left + r.right - total) / 2 + shift;
        const int middle = (r.top + r.bottom) / 2 + shift;
        if (glyph_.Bitmap.Get()) {
            // The second state is the picture of a disabled button; a glyph with a single state
            // shows that one in both cases.
            const int state = disabled && glyph_.Count > 1 ? 1 : 0;
            MemoryDc source(dc, glyph_.Bitmap.Get());
            BitBlt(dc, x, middle - glyph_.Height / 2, glyph_.Width, glyph_.Height, source.Get(), state * glyph_.Width, 0,
                   SRCCOPY);
            x += glyph_.Width + spacing;
        }
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        RECT textRect{x, middle - text.cy / 2, x + text.cx, middle - text.cy / 2 + text.cy};
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &textRect, DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, oldFont);
        if (focused) {
            // DrawFocusRect inverts pixels, so a second call would remove it; the face drawn anew
            // above gives it a clean ground in each pass.
            RECT focus = r;
            InflateRect(&focus, -4, -4);
            DrawFocusRect(dc, &focus);
        }
    }

private:
    Glyph glyph_;
};

// A STATIC text at its bounds, aligned or word-wrapped.
class LabelView final : public KindView<TDialogLabel> {
public:
    LabelView(Win32Dialogs::Impl& impl, TDialogLabel& label)
        : KindView(impl, label, 0, L"STATIC", SS_NOPREFIX | LabelStyle(label)) {}
    void Update(TControlProperty property) override {
        if (!window_) return;
        switch (property) {
            case TControlProperty::Caption: ShowText(model_.Caption()); break;
            case TControlProperty::WordWrap:
            case TControlProperty::Alignment: {
                LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
                // The old type bits are cleared first, because adding SS_LEFT, which is 0, would
                // leave a former SS_RIGHT in force.
                style &= ~static_cast<LONG_PTR>(SS_TYPEMASK);
                SetWindowLongPtrW(window_, GWL_STYLE, style | static_cast<LONG_PTR>(LabelStyle(model_)));
                InvalidateRect(window_, nullptr, TRUE);
                break;
            }
            default: ControlView::Update(property);
        }
    }
    HBRUSH ControlColour(HDC dc) override { return StaticColour(dc); }

private:
    // WordWrap counts for left-aligned text alone: SS_CENTER and SS_RIGHT wrap long lines by
    // themselves.
    static DWORD LabelStyle(const TDialogLabel& label) {
        switch (label.Alignment()) {
            case taCenter: return SS_CENTER;
            case taRightJustify: return SS_RIGHT;
            case taLeftJustify: break;
        }
        return label.WordWrap() ? SS_LEFT : SS_LEFTNOWORDWRAP;
    }
};

// The view class of each control kind, in TControlKind's order.
using Views = std::tuple<PageControlView, TabSheetView, ScrollBarView, EditView, ComboBoxView, CheckBoxView,
                         PanelView, ButtonView, BitBtnView, LabelView>;

}  // namespace

Win32Dialogs::Impl::Impl(Win32Backend& owner) : backend(owner) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    // The classes of the tab control and of the standard controls, which must be registered before
    // a view creates its window.
    controls.dwICC = ICC_TAB_CLASSES | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);
    customColours.fill(RGB(255, 255, 255));

    // No background brush is set, since pages and panels fill themselves in WM_PAINT; erasing
    // before that would flicker.
    WNDCLASSEXW container{};
    container.cbSize = sizeof container;
    container.lpfnWndProc = &ContainerProc;
    container.hInstance = instance;
    container.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    container.lpszClassName = kContainerClass;
    containerClass = RegisterClassExW(&container);
}

Win32Dialogs::Impl::~Impl() {
    // The system refuses this while a window of the class exists, so pages and panels have to be
    // gone by now.
    if (containerClass) UnregisterClassW(kContainerClass, instance);
}

// A control on a page or panel lies inside that one's window, the others directly in the form's.
// Null when the parent has no window.
HWND Win32Dialogs::Impl::ParentOf(const TWinControl& control) const {
    if (control.Parent()) return WindowOf(control.Parent());
    return FormWindow(control.Form());
}

void Win32Dialogs::Impl::MoveFocus(const TWinControl& from, bool back) const {
    const std::vector<TWinControl*> chain = from.Form().TabChain();
    if (chain.empty()) return;
    const auto count = static_cast<std::ptrdiff_t>(chain.size());
    auto it = std::find(chain.begin(), chain.end(), &from);
    // From outside the chain the start is set so that the first step lands on the first control
    // going forward, -1 + 1 = 0, and on the last one going back.
    std::ptrdiff_t index = it == chain.end() ? (back ? 0 : -1) : it - chain.begin();
    for (std::ptrdiff_t step = 0; step < count; ++step) {
        // C++ keeps the sign in a remainder, so count is added and the remainder taken again: with
        // 4 controls, one back from 0 is -1, and (-1 + 4) % 4 = 3.
        index = ((back ? index - 1 : index + 1) % count + count) % count;
        TWinControl* next = chain[static_cast<std::size_t>(index)];
        // At most count steps are made, so a chain in which nothing can take the focus ends the
        // loop and leaves the focus where it is.
        if (!next->CanFocus()) continue;
        if (HWND window = WindowOf(next)) SetFocus(window);
        return;
    }
}

HFONT Win32Dialogs::Impl::Font(const TFont& font) {
    const auto key = std::make_tuple(font.Name, font.Height, font.Bold);
    auto it = fonts.find(key);
    if (it == fonts.end()) {
        // A negative height asks for the character height (em), which is what a
        // dialog font's height gives; the cell with its leading is taller.
        const std::wstring face = Wide(font.Name.substr(0, LF_FACESIZE - 1));
        // A height of 0 would let the system pick its own default size, so the height is at least
        // 1 before it is negated.
        HFONT made = CreateFontW(-std::max(1, font.Height), 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                                 FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH | FF_SWISS, face.c_str());
        // A failed creation is kept as null too and not tried again; the stock font below stands
        // in for it.
        it = fonts.emplace(key, GdiObject<HFONT>(made)).first;
    }
    return it->second.Get() ? it->second.Get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

HBRUSH Win32Dialogs::Impl::Brush(COLORREF color) {
    auto it = brushes.find(color);
    if (it == brushes.end()) it = brushes.emplace(color, GdiObject<HBRUSH>(CreateSolidBrush(color))).first;
    return it->second.Get();
}

TColor Win32Dialogs::Impl::BackgroundOf(const TWinControl& control) {
    for (const TWinControl* parent = control.Parent(); parent; parent = parent->Parent()) {
        if (parent->Kind() == TControlKind::Panel) return static_cast<const TPanel*>(parent)->Color();
        // The nearest panel or page around the control decides. TabSheetView fills its page with
        // the button face, so the same colour is named here.
        if (parent->Kind() == TControlKind::TabSheet) return clBtnFace;
    }
    return control.Form().Color();
}

// False means that no known control sent the message, or that its view left the colours to the
// system; the calling procedure then goes on with its own handling.
bool Win32Dialogs::Impl::Route(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    auto viewOf = [this](HWND window) -> ControlView* {
        auto it = views.find(window);
        return it == views.end() ? nullptr : it->second;
    };
    switch (msg) {
        case WM_COMMAND:
            // Menu commands come with a null lParam, which is not in the map and so is not served
            // here.
            if (ControlView* view = viewOf(reinterpret_cast<HWND>(lParam))) {
                view->Command(HIWORD(wParam));
                result = 0;
                return true;
            }
            return false;
        case WM_HSCROLL:
            if (ControlView* view = viewOf(reinterpret_cast<HWND>(lParam))) {
                view->Scroll(LOWORD(wParam));
                result = 0;
                return true;
            }
            return false;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (ControlView* view = header ? viewOf(header->hwndFrom) : nullptr) {
                view->Notified(*header);
                result = 0;
                return true;
            }
            return false;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
            if (ControlView* view = viewOf(reinterpret_cast<HWND>(lParam))) {
                // The result of these messages is the brush itself. The system does not delete it,
                // so views return cached or system brushes; null lets the default colours stand.
                if (HBRUSH brush = view->ControlColour(reinterpret_cast<HDC>(wParam))) {
                    result = reinterpret_cast<LRESULT>(brush);
                    return true;
                }
            }
            return false;
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (ControlView* view = item ? viewOf(item->hwndItem) : nullptr) {
                view->DrawItem(*item);
                result = TRUE;
                return true;
            }
            return false;
        }
        default: return false;
    }
}

LRESULT CALLBACK Win32Dialogs::Impl::ContainerProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* view = reinterpret_cast<ControlView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!view) return DefWindowProcW(window, msg, wParam, lParam);
    LRESULT result = 0;
    // Comes before the container's own messages, because the controls on a page or panel send
    // their notifications to it and not to the form.
    if (view->Owner().Route(msg, wParam, lParam, result)) return result;
    switch (msg) {
        case WM_ERASEBKGND: return 1;  // WM_PAINT fills it all
        case WM_PAINT: {
            PAINTSTRUCT paint;
            if (HDC dc = BeginPaint(window, &paint)) view->PaintContainer(dc);
            EndPaint(window, &paint);
            return 0;
        }
        default: return DefWindowProcW(window, msg, wParam, lParam);
    }
}

LRESULT CALLBACK Win32Dialogs::Impl::FormProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                              DWORD_PTR data) {
    auto* view = reinterpret_cast<FormView*>(data);
    LRESULT result = 0;
    if (view->Owner().Route(msg, wParam, lParam, result)) return result;
    // Taken here before the backend's window procedure gets it, so a dialog form shows its plain
    // colour and no DIB is copied.
    if (msg == WM_PAINT) {
        // The form's background in the system's colours, as its controls paint theirs.
        PAINTSTRUCT paint;
        if (HDC dc = BeginPaint(window, &paint))
            FillRect(dc, &paint.rcPaint, view->Owner().Brush(ToColorRef(view->Form().Color())));
        EndPaint(window, &paint);
        return 0;
    }
    if (msg == WM_SETFOCUS) {
        // The form's window is activated: the focus goes on to its active control.
        DefSubclassProc(window, msg, wParam, lParam);
        // Runs after the default handling of this message, because it moves the focus away again
        // at once.
        view->Owner().FocusActive(view->Form());
        return 0;
    }
    // The remaining messages go on to the backend's window procedure, which queues the form's own
    // keys and mouse input.
    return DefSubclassProc(window, msg, wParam, lParam);
}

LRESULT CALLBACK Win32Dialogs::Impl::ControlProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                 DWORD_PTR data) {
    auto* view = reinterpret_cast<ControlView*>(data);
    Impl& impl = view->Owner();
    TWinControl& control = view->Control();
    const bool dialogKey = wParam == VK_TAB || wParam == VK_RETURN || wParam == VK_ESCAPE;
    switch (msg) {
        case WM_SETFOCUS:
            // Tells the model where the focus went, by a click or by MoveFocus. The message is
            // still passed on, as the control needs it for its caret.
            if (control.TabStop()) impl.Post(control, TNotifyCode::Focus);
            break;
        case WM_KEYDOWN:
            // An open list needs these keys to close or to choose, so they go on to it.
            if (!dialogKey || view->OwnsDialogKeys()) break;
            if (wParam == VK_TAB) {
                // Tab together with Ctrl or Alt is no move of the focus and is left to the
                // control.
                if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) break;
                impl.MoveFocus(control, GetKeyState(VK_SHIFT) < 0);
            } else {
                impl.PostKey(control.Form(), static_cast<std::uint16_t>(wParam));
            }
            return 0;
        // Pump calls TranslateMessage before it dispatches the key press, so the character is
        // already on its way when WM_KEYDOWN is swallowed and has to be stopped on its own.
        case WM_CHAR:
            // No beep and no tab character for the keys served above.
            if ((wParam == L'\t' || wParam == L'\r' || wParam == 0x1B) && !view->OwnsDialogKeys()) return 0;
            break;
        default: break;
    }
    return DefSubclassProc(window, msg, wParam, lParam);
}

// ---- the widget backend --------------------------------------------------------------

Win32Dialogs::Win32Dialogs(Win32Backend& backend) : impl_(std::make_unique<Impl>(backend)) {}

Win32Dialogs::~Win32Dialogs() = default;

// The view holds references to the form and to Impl, and both must outlive it.
std::unique_ptr<IControlView> Win32Dialogs::CreateFormView(TDialogForm& form) {
    return std::make_unique<FormView>(*impl_, form);
}

std::unique_ptr<IControlView> Win32Dialogs::CreateView(TWinControl& control) {
    return MakeControlView<Views>(*impl_, control);
}

std::optional<TColor> Win32Dialogs::ChooseColor(TColor start) {
    CHOOSECOLORA choose{};
    choose.lStructSize = sizeof choose;
    // The owner is disabled while the chooser is open, which makes the chooser modal to it.
    choose.hwndOwner = GetActiveWindow();
    choose.rgbResult = static_cast<COLORREF>(static_cast<std::uint32_t>(start) & 0xFFFFFF);
    choose.lpCustColors = impl_->customColours.data();
    choose.Flags = CC_RGBINIT;
    // A cancelled chooser and one that failed to open both give no colour.
    if (!ChooseColorA(&choose)) return std::nullopt;
    return static_cast<TColor>(choose.rgbResult & 0xFFFFFF);
}

namespace {

// Opens the shell's folder chooser at the folder given as its data.
int CALLBACK FolderChooserStarts(HWND window, UINT message, LPARAM, LPARAM data) {
    // This message comes once the chooser's window exists, the earliest moment a selection can be
    // set. TRUE says that the data is a path and not an item list.
    if (message == BFFM_INITIALIZED && data != 0) SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}

}  // namespace

std::optional<std::string> Win32Dialogs::ChooseFolder(const std::string& start) {
    // The new dialog style needs COM in a single-threaded apartment. The result is kept because a
    // success, S_FALSE for an apartment already initialised included, must be matched by
    // CoUninitialize, and a failure must not.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    char name[MAX_PATH] = {};
    BROWSEINFOA browse{};
    browse.hwndOwner = GetActiveWindow();
    browse.pszDisplayName = name;
    browse.lpszTitle = "Pictures";
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    browse.lpfn = FolderChooserStarts;
    // The string has to live as long as the chooser is open, which it does, since the call returns
    // only after that. With an empty start the callback selects nothing.
    browse.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
    std::optional<std::string> chosen;
    // Null when the user cancelled. Otherwise the item list belongs to the caller and is freed
    // with CoTaskMemFree.
    if (PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&browse)) {
        char path[MAX_PATH * 4] = {};
        // A choice that has no file system path leaves the result empty, the same as a cancelled
        // chooser.
        if (SHGetPathFromIDListA(list, path)) chosen = std::string(path);
        CoTaskMemFree(list);
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return chosen;
}

// Gives 0 for a control that has no window.
std::uintptr_t Win32Dialogs::WindowOf(const TWinControl& control) const {
    return reinterpret_cast<std::uintptr_t>(impl_->WindowOf(&control));
}

}  // namespace vantorel::win32
