/*
 * Ties the platform's window, the timers, the controllers and the forms together in one message
 * loop. Run repeats a cycle: present a changed frame if one is due, wait for input until the next
 * tick or frame, then pass each event through Step, which handles it and delivers the ticks due.
 * Start comes first, as it opens the window and sets the frame period. The pending timestamps link
 * an input event to the present that shows its effect, for the latency statistics.
 */
#include "framework/Application.h"

#include <algorithm>
#include <stdexcept>

#include "framework/Text.h"

namespace fw {

// The controller callbacks look up the main form at each call, so they can be set up before a form
// exists; a press that comes without one is dropped.
Application::Application(std::unique_ptr<Backend> backend, Clock& clock)
    : backend_(std::move(backend)),
      clock_(clock),
      timers_(clock),
      pads_(
          timers_, [this] { return backend_->PadRepeat(); },
          [this](const PadPress& press) {
              if (TForm* form = MainForm()) form->DoPadButton(press);
          },
          [this](int pad) {
              if (TForm* form = MainForm()) form->DoPadRemoved(pad);
          }) {}

Application::~Application() {
    // Forms go in reverse order of creation, the main form last. Each is destroyed before its
    // reference is cleared, so the reference still holds the form's address while the destructor
    // runs.
    while (!forms_.empty()) {
        forms_.back().form.reset();
        forms_.back().clearRef();
        forms_.pop_back();
    }
}

void Application::Initialize() {
    LineHeight(TFont{});
}

void Application::ShowMainForm() {
    TForm* form = MainForm();
    if (!form || shown_ == form) return;
    WindowSpec window;
    window.caption = form->Caption();
    window.left = form->Left();
    window.top = form->Top();
    window.clientWidth = form->ClientWidth();
    window.clientHeight = form->ClientHeight();
    window.frameWidth = form->OuterWidth() - form->ClientWidth();
    window.frameHeight = form->OuterHeight() - form->ClientHeight();
    window.icon = form->Icon().Width > 0 ? &form->Icon() : nullptr;
    backend_->OpenWindow(window);
    // Set before the activation, so that IsShown already holds for code the activation runs.
    shown_ = form;
    form->DoActivate();
}

void Application::DispatchKey(std::uint16_t key, TShiftState shift) {
    if (TForm* form = MainForm()) {
        ++stats_.keysDelivered;
        form->DoKeyDown(key, shift);
    }
}

void Application::ProcessTimers() {
    stats_.ticksDelivered += timers_.fireDue();
}

void Application::AdvanceMs(std::int64_t ms) {
    auto* manual = dynamic_cast<ManualClock*>(&clock_);
    if (!manual) throw std::logic_error("AdvanceMs needs a ManualClock");
    const std::int64_t target = manual->nowUs() + ms * 1000;
    // The next due time is read afresh on each pass, so a timer started by an earlier tick counts
    // too. Advancing 1000 ms from 0 with ticks due at 400 and 800 ms stops the clock at each, then
    // leaves it at 1,000,000 us.
    while (auto due = timers_.nextDueUs()) {
        if (*due > target) break;
        // A tick already overdue must not turn the clock back.
        manual->setUs(std::max(*due, manual->nowUs()));
        ProcessTimers();
    }
    manual->setUs(target);
}

bool Application::PresentIfDirty() {
    TForm* form = MainForm();
    if (!form || !form->NeedsPaint()) return false;
    const std::int64_t startUs = clock_.nowUs();
    if (Bitmap* target = backend_->ComposeTarget(form->FrameWidth(), form->FrameHeight())) {
        form->ComposeInto(*target);
        stats_.composeTotalUs += clock_.nowUs() - startUs;
        backend_->PresentComposed();
    } else {
        const Bitmap& frame = form->ComposeFrame();
        stats_.composeTotalUs += clock_.nowUs() - startUs;
        backend_->Present(frame);
    }
    form->PassSpokenText(*backend_);
    ++stats_.framesPresented;
    const std::int64_t now = clock_.nowUs();
    stats_.presentTotalUs += now - startUs;
    if (stats_.firstPresentUs < 0) stats_.firstPresentUs = now;
    if (pendingKeyUs_ >= 0) {
        // The 1025th sample lands at 1024 % 1024 = 0 and replaces the oldest.
        stats_.keyLatencyUs[stats_.keysMeasured++ % Stats::kLatencySamples] = now - pendingKeyUs_;
        pendingKeyUs_ = -1;
    }
    if (pendingPadUs_ >= 0) {
        stats_.padLatencyUs[stats_.padsMeasured++ % Stats::kLatencySamples] = now - pendingPadUs_;
        pendingPadUs_ = -1;
    }
    return true;
}

void Application::Handle(const InputEvent& ev) {
    switch (ev.kind) {
        case InputEvent::Kind::Quit:
            terminated_ = true;
            break;
        case InputEvent::Kind::KeyDown:
            DispatchKey(ev.key);
            // A key that changed the window is measured until the present that shows it.
            if (ev.timestampUs > 0 && pendingKeyUs_ < 0 && MainForm() && MainForm()->NeedsPaint()) {
                pendingKeyUs_ = ev.timestampUs;
            }
            break;
        case InputEvent::Kind::Exposed:
            if (TForm* form = MainForm()) form->Invalidate();
            break;
        case InputEvent::Kind::Resized:
            if (TForm* form = MainForm()) form->WindowResized(ev.width, ev.height);
            break;
        case InputEvent::Kind::FocusGained:
        case InputEvent::Kind::FocusLost:
        case InputEvent::Kind::PadAdded:
        case InputEvent::Kind::PadRemoved:
            pads_.Handle(ev);
            break;
        case InputEvent::Kind::PadButtonDown:
        case InputEvent::Kind::PadButtonUp:
        case InputEvent::Kind::PadAxisMoved:
            pads_.Handle(ev);
            // Timed as keys are, until the present that shows what the event changed.
            if (ev.timestampUs > 0 && pendingPadUs_ < 0 && MainForm() && MainForm()->NeedsPaint()) {
                pendingPadUs_ = ev.timestampUs;
            }
            break;
    }
}

void Application::Start() {
    ShowMainForm();
    // Asked once the window is open, since the rate is that of the display showing it. 60 Hz gives
    // 16,666 us; a rate of 0 counts as 1 Hz, which avoids a division by zero.
    framePeriodUs_ = 1'000'000 / std::max(1, backend_->RefreshHz());
}

void Application::Step(const InputEvent* ev) {
    if (ev && !terminated_) Handle(*ev);
    if (!terminated_) ProcessTimers();
}

bool Application::PresentIfDue() {
    const TForm* form = MainForm();
    if (!form || !form->NeedsPaint()) return false;
    const std::int64_t now = clock_.nowUs();
    if (now - lastPresentUs_ < framePeriodUs_) return false;
    // Taken before composing, so the period runs from start to start and drawing time does not
    // stretch it.
    lastPresentUs_ = now;
    return PresentIfDirty();
}

std::optional<std::int64_t> Application::NextWakeUs() const {
    std::optional<std::int64_t> wake = NextTickUs();
    const TForm* form = MainForm();
    if (form && form->NeedsPaint()) {
        const std::int64_t frameDue = lastPresentUs_ + framePeriodUs_;
        wake = wake ? std::min(*wake, frameDue) : frameDue;
    }
    return wake;
}

int Application::Run() {
    Start();
    while (!terminated_) {
        PresentIfDue();
        // Sleep until the next input, the next tick, or the next frame that may be presented.
        std::int64_t timeoutUs = -1;
        if (const auto wake = NextWakeUs()) {
            // A wake time already past gives 0, because a negative timeout of -1 means waiting
            // without limit.
            timeoutUs = std::max<std::int64_t>(0, *wake - clock_.nowUs());
        }
        bool handled = false;
        // Only the first wait may block; the later ones take 0 and drain the queue, so a burst of
        // events shares one present.
        for (auto ev = backend_->WaitEvent(timeoutUs); ev && !terminated_;
             ev = backend_->WaitEvent(0)) {
            Step(&*ev);
            handled = true;
        }
        if (!handled) Step(nullptr);
    }
    return 0;
}

}  // namespace fw
