#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/Keys.h"
#include "framework/Pad.h"
#include "framework/TControl.h"
#include "framework/TIcon.h"

namespace fw {

class Application;
class Backend;

enum TFormBorderStyle { bsSingle, bsSizeable };

// A top-level window. Its client area is composed off-screen from the form colour and the
// controls, and presented when something changed. Its outer size is the client size plus the
// frame of a single-border window with a title bar.
class TForm : public TControl {
  public:
    static constexpr int kFrameWidth = 8;
    static constexpr int kFrameHeight = 34;

    explicit TForm(Application& app);
    ~TForm() override;

    Application& App() const { return app_; }

    // Creates a component owned by the form; it is destroyed with the form.
    template <class T, class... Args>
    T* Own(Args&&... args) {
        auto p = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = p.get();
        owned_.push_back(std::move(p));
        return raw;
    }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& text);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle s) { borderStyle_ = s; }
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool on) { keyPreview_ = on; }
    bool DoubleBuffered() const { return doubleBuffered_; }
    void SetDoubleBuffered(bool on) { doubleBuffered_ = on; }
    void SetIcon(const TIcon& icon);
    const TIcon& Icon() const { return icon_; }
    // The window's words for assistive technology: what each `part` of it says, in the words it
    // paints there (empty when the part shows nothing).
    void SetSpokenText(const std::string& part, const std::string& text);
    // Passes to `backend` each part whose text differs from what was passed last. Called with
    // each frame presented, so the words go with the picture that shows them: a text shown and
    // replaced within one event is never passed, nor the same text twice.
    void PassSpokenText(Backend& backend);

    // Width() and Height() are the client size; these add the frame.
    int ClientWidth() const { return TControl::Width(); }
    int ClientHeight() const { return TControl::Height(); }
    void SetClientWidth(int w);
    void SetClientHeight(int h);
    int OuterWidth() const { return ClientWidth() + kFrameWidth; }
    int OuterHeight() const { return ClientHeight() + kFrameHeight; }
    void SetOuterWidth(int w) { SetClientWidth(w - kFrameWidth); }
    void SetOuterHeight(int h) { SetClientHeight(h - kFrameHeight); }
    // The platform gave the window a new client size (maximised or restored it): the form takes
    // it as its own, without laying anything out again. The form's colour fills what the
    // controls leave, and the outer size read from now on is the new one.
    void WindowResized(int clientWidth, int clientHeight);

    std::function<void(TObject* sender)> OnCreate;
    std::function<void(TObject* sender)> OnActivate;
    std::function<void(TObject* sender, std::uint16_t& key, TShiftState shift)> OnKeyDown;
    // A controller's press, repeat, release or cancel (Pads), and a controller gone away,
    // after the cancels of what it held.
    std::function<void(TObject* sender, const PadPress& press)> OnPadButton;
    std::function<void(TObject* sender, int pad)> OnPadRemoved;

    // Composition: whether anything changed since the last frame, and the frame itself: in a
    // picture of the form's own, or in place in `target` (of FrameWidth x FrameHeight), whose
    // every pixel it paints.
    bool NeedsPaint() const { return dirty_; }
    int FrameWidth() const;
    int FrameHeight() const;
    const Bitmap& ComposeFrame();
    void ComposeInto(Bitmap& target);
    void PaintAt(Bitmap& target, int x, int y) const override;

    // Events delivered by the application.
    void DoCreate();
    void DoActivate();
    void DoKeyDown(std::uint16_t key, TShiftState shift);
    void DoPadButton(const PadPress& press);
    void DoPadRemoved(int pad);

  protected:
    void RootInvalidated() override { dirty_ = true; }

  private:
    Application& app_;
    std::vector<std::unique_ptr<TObject>> owned_;
    std::string caption_;
    TFormBorderStyle borderStyle_ = bsSizeable;
    bool keyPreview_ = false;
    bool doubleBuffered_ = false;
    TIcon icon_;
    struct Spoken {
        std::string part, text, passed;
        bool everPassed = false;
    };
    std::vector<Spoken> spoken_;
    bool dirty_ = true;
    Bitmap frame_;
};

}  // namespace fw
