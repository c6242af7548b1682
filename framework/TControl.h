#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/Bitmap.h"
#include "framework/Colors.h"
#include "framework/TObject.h"
#include "framework/Text.h"

namespace fw {

class TForm;

// A visual component: a place in its parent, visibility, colour, font and children.
// Graphic controls (images, labels) paint below the windowed controls (panels) of the
// same parent; within each sort, later-created controls paint above earlier ones.
class TControl : public TObject {
  public:
    explicit TControl(TControl* parent);
    ~TControl() override;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    TControl* Parent() const { return parent_; }

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    virtual void SetLeft(int v);
    virtual void SetTop(int v);
    virtual void SetWidth(int v);
    virtual void SetHeight(int v);
    void SetBounds(int left, int top, int width, int height);

    bool Visible() const { return visible_; }
    void SetVisible(bool v);

    TColor Color() const { return color_; }
    void SetColor(TColor c);

    const TFont& Font() const { return font_; }
    void SetFont(const TFont& f);
    void SetFontName(const std::string& name);
    void SetFontSize(int points);
    void SetFontStyle(TFontStyles style);

    // Marks the window as needing to be composed and presented again.
    void Invalidate();

    // Paints this control and its children onto `target`, whose clip rectangle bounds the
    // parent's area; (x, y) is this control's top-left corner on `target`.
    virtual void PaintAt(Bitmap& target, int x, int y) const = 0;

  protected:
    virtual bool IsWindowed() const { return false; }
    virtual void FontChanged() {}
    // Called on the topmost control (the form) whenever anything below it changed.
    virtual void RootInvalidated() {}
    void PaintChildren(Bitmap& target, int x, int y) const;

  private:
    TControl* parent_;
    std::vector<TControl*> children_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    TColor color_ = clBtnFace;
    TFont font_;
};

// Narrows the clip rectangle of `target` to an area for its lifetime, then restores it.
class ClipScope {
  public:
    ClipScope(Bitmap& target, int x, int y, int w, int h);
    ~ClipScope();
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;
    // True when the area lies wholly outside the clip rectangle: nothing can be painted.
    bool Empty() const { return empty_; }

  private:
    Bitmap& target_;
    PixelRect saved_;
    bool empty_;
};

}  // namespace fw
