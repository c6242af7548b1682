#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "framework/Backend.h"
#include "framework/Clock.h"
#include "framework/Keys.h"
#include "framework/Pads.h"
#include "framework/TForm.h"
#include "framework/TimerService.h"

namespace fw {

// Owns the forms, the timer service and the platform backend, and runs the message loop:
// it blocks until the next input event or the next timer falls due, handles each event to
// completion, and presents the composed window after a batch of events when something
// changed, at most once per display refresh.
//
// The loop is built from steps that never wait (Start, Step, PresentIfDue, NextWakeUs), so that
// a platform whose own event loop may not be blocked (the browser) drives the same logic: it
// calls Step for each event and at each wake, schedules the next wake at NextTickUs, and
// presents when its display asks for a frame.
class Application {
  public:
    struct Stats {
        std::uint64_t framesPresented = 0;
        std::uint64_t ticksDelivered = 0;
        std::uint64_t keysDelivered = 0;
        // On the application's clock: when the first present ended, or -1 before it.
        std::int64_t firstPresentUs = -1;
        // Time spent composing and presenting frames, all frames together, and the part of it
        // spent composing.
        std::int64_t presentTotalUs = 0;
        std::int64_t composeTotalUs = 0;
        // Input latency: from the timestamp of a key event that changed the window to the end
        // of the present that showed it. The latest kLatencySamples are kept, the sample of the
        // n-th measured key at index n % kLatencySamples; keysMeasured counts them all.
        static constexpr std::size_t kLatencySamples = 1024;
        std::array<std::int64_t, kLatencySamples> keyLatencyUs{};
        std::uint64_t keysMeasured = 0;
        // The same for controller events (a button or the stick) that changed the window.
        std::array<std::int64_t, kLatencySamples> padLatencyUs{};
        std::uint64_t padsMeasured = 0;
    };

    Application(std::unique_ptr<Backend> backend, Clock& clock);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Makes sure text can be drawn; throws FatalError when no usable font exists.
    void Initialize();

    // Creates a form. `ref` is set before the form's construction begins, so the form can be
    // reached through it while it builds itself and while its creation event runs. The first
    // form created is the main form. `ref` is cleared again when the application ends.
    template <class T>
    T* CreateForm(T*& ref) {
        void* memory = ::operator new(sizeof(T));
        ref = static_cast<T*>(memory);
        T* form = nullptr;
        try {
            form = new (memory) T(*this);
        } catch (...) {
            ref = nullptr;
            ::operator delete(memory);
            throw;
        }
        forms_.push_back(Owned{std::unique_ptr<TForm>(form), [&ref] { ref = nullptr; }});
        form->DoCreate();
        return form;
    }

    TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().form.get(); }

    // Shows the main form, then delivers events until the window is closed or Terminate is
    // called. Returns the exit code, 0.
    int Run();
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }

    // The loop's steps, none of which waits. Start shows the main form.
    void Start();
    // Handles `ev`, if any, and then every timer tick due now.
    void Step(const InputEvent* ev);
    // Presents if anything changed and a display refresh has passed since the last present.
    bool PresentIfDue();
    // When the next timer tick falls due, if a timer runs.
    std::optional<std::int64_t> NextTickUs() const { return timers_.nextDueUs(); }
    // When the loop must run again though no input comes: the next tick, or the next frame
    // that may be presented while the form waits to be shown.
    std::optional<std::int64_t> NextWakeUs() const;

    // Opens the main form's window; the form is activated as it is first shown.
    void ShowMainForm();
    bool IsShown(const TForm& form) const { return shown_ == &form; }

    // One input event, as the loop delivers it.
    void DispatchKey(std::uint16_t key, TShiftState shift = 0);
    // One event from the platform, handled as the loop handles it.
    void Handle(const InputEvent& ev);
    // Delivers every timer tick due now.
    void ProcessTimers();
    // With a ManualClock: moves virtual time forward by `ms`, delivering the ticks that fall
    // due on the way in time order, each at its own due time.
    void AdvanceMs(std::int64_t ms);
    // Composes and presents the main form if anything changed; true if it did.
    bool PresentIfDirty();

    Backend& GetBackend() const { return *backend_; }
    TimerService& Timers() { return timers_; }
    // The controllers, whose presses go to the main form (TForm::OnPadButton).
    Pads& GetPads() { return pads_; }
    const Clock& GetClock() const { return clock_; }
    const Stats& GetStats() const { return stats_; }

  private:
    struct Owned {
        std::unique_ptr<TForm> form;
        std::function<void()> clearRef;
    };

    std::unique_ptr<Backend> backend_;
    Clock& clock_;
    TimerService timers_;
    Pads pads_;
    std::vector<Owned> forms_;
    const TForm* shown_ = nullptr;
    bool terminated_ = false;
    Stats stats_;
    std::int64_t framePeriodUs_ = 1'000'000 / 60;
    std::int64_t lastPresentUs_ = std::numeric_limits<std::int64_t>::min() / 2;
    std::int64_t pendingKeyUs_ = -1;  // timestamp of the oldest key not yet shown, or -1
    std::int64_t pendingPadUs_ = -1;  // the same for controller events
};

}  // namespace fw
