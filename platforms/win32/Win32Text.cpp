// Text on Windows: GDI with the platform's own fonts, drawn straight onto the pictures' pixels.
#include "platforms/win32/Win32Text.h"

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <tuple>

#include "framework/Bitmap.h"
#include "framework/Errors.h"
#include "framework/Text.h"

// After our own headers: <windows.h> defines macros (RGB, GetRValue) that our names share.
#include <windows.h>

namespace fw {

std::wstring WideFromUtf8(std::string_view text) {
    if (text.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::string NarrowFromWide(std::wstring_view text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

namespace {

// Font sizes are points at 96 dots per inch, the density a program that is not aware of
// scaling always sees.
constexpr int kDpi = 96;

struct FontDeleter {
    void operator()(HFONT f) const { DeleteObject(f); }
};
using FontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

struct BitmapDeleter {
    void operator()(HBITMAP b) const { DeleteObject(b); }
};
using BitmapHandle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>;

// A memory device context shared by measuring and drawing, on the one UI thread.
HDC MemoryDc() {
    static const HDC dc = [] {
        HDC d = CreateCompatibleDC(nullptr);
        if (!d) throw FatalError("no usable font: GDI has no device context for text");
        SetBkMode(d, TRANSPARENT);
        SetTextAlign(d, TA_TOP | TA_LEFT | TA_NOUPDATECP);
        return d;
    }();
    return dc;
}

// A line drawn by GDI. Drawing copies the target's pixels under the line into a DIB section,
// lets GDI draw the text over them (smoothed against the real background), and copies the
// result back within the target's clip rectangle.
class GdiLine final : public RenderedLine {
  public:
    GdiLine(HFONT font, std::wstring text, COLORREF colour, int width, int height)
        : font_(font), text_(std::move(text)), colour_(colour), width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width_;
        info.bmiHeader.biHeight = -height_;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        dib_.reset(CreateDIBSection(MemoryDc(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (!dib_ || !bits) throw std::bad_alloc();
        bits_ = static_cast<std::uint32_t*>(bits);
    }

    int Width() const override { return width_; }
    int Height() const override { return height_; }

    void DrawOnto(Bitmap& target, int x, int y) const override {
        const PixelRect part = Intersect(PixelRect{x, y, width_, height_}, target.Clip());
        if (part.Empty()) return;
        for (int row = 0; row < part.height; ++row) {
            std::copy_n(
                target.Row(part.top + row) + part.left, part.width,
                bits_ + static_cast<std::size_t>(part.top - y + row) * width_ + (part.left - x));
        }
        HDC dc = MemoryDc();
        HGDIOBJ oldBitmap = SelectObject(dc, dib_.get());
        HGDIOBJ oldFont = SelectObject(dc, font_);
        SetTextColor(dc, colour_);
        TextOutW(dc, 0, 0, text_.data(), static_cast<int>(text_.size()));
        GdiFlush();
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
        for (int row = 0; row < part.height; ++row) {
            const std::uint32_t* from =
                bits_ + static_cast<std::size_t>(part.top - y + row) * width_ + (part.left - x);
            std::uint32_t* to = target.Row(part.top + row) + part.left;
            // GDI clears the unused top byte of the pixels it draws; ours stays 0.
            for (int i = 0; i < part.width; ++i) to[i] = from[i] & 0x00FFFFFFu;
        }
    }

  private:
    HFONT font_;  // owned by the engine, which outlives every line
    std::wstring text_;
    COLORREF colour_;
    int width_, height_;
    BitmapHandle dib_;
    std::uint32_t* bits_ = nullptr;
};

class GdiText final : public TextEngine {
  public:
    int LineHeight(const TFont& font) override {
        HDC dc = MemoryDc();
        HGDIOBJ old = SelectObject(dc, Open(font));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        return metrics.tmHeight;
    }

    int TextWidth(const TFont& font, std::string_view line) override {
        if (line.empty()) return 0;
        return Extent(Open(font), WideFromUtf8(line)).cx;
    }

    std::unique_ptr<RenderedLine> RenderLine(const TFont& font, std::string_view line) override {
        if (line.empty()) return nullptr;
        HFONT f = Open(font);
        std::wstring text = WideFromUtf8(line);
        const SIZE size = Extent(f, text);
        if (size.cx <= 0 || size.cy <= 0) return nullptr;
        // TColor and COLORREF share their layout: red in the low byte.
        return std::make_unique<GdiLine>(f, std::move(text), static_cast<COLORREF>(font.Color),
                                         size.cx, size.cy);
    }

  private:
    using Key = std::tuple<std::string, int, bool>;

    static SIZE Extent(HFONT font, const std::wstring& text) {
        HDC dc = MemoryDc();
        HGDIOBJ old = SelectObject(dc, font);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
        SelectObject(dc, old);
        return size;
    }

    HFONT Open(const TFont& font) {
        const bool bold = (font.Style & fsBold) != 0;
        Key key{font.Name, font.Size, bold};
        if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
        // A negative height asks for the character height, as a point size means.
        HFONT f = CreateFontW(-MulDiv(font.Size, kDpi, 72), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL,
                              FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                              WideFromUtf8(font.Name).c_str());
        if (!f) throw FatalError("no usable font: GDI cannot create \"" + font.Name + "\"");
        fonts_.emplace(key, FontHandle(f));
        return f;
    }

    std::map<Key, FontHandle> fonts_;
};

}  // namespace

TextEngine& PlatformText() {
    static GdiText engine;
    return engine;
}

}  // namespace fw
