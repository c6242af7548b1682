// The framework's controller rules, driven through the headless backend's queue on a manual
// clock: what the form receives for each sequence of controller and focus events.
#include <gtest/gtest.h>

#include <bitset>
#include <memory>
#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/TForm.h"
#include "platforms/headless/HeadlessBackend.h"

namespace {

using fw::InputEvent;
using fw::PadButton;
using Kind = InputEvent::Kind;

// The table is indexed by the enumerator's value, so its order must follow PadButton's own. A
// mismatch would log the wrong word, and the expected lines of every case are compared with these
// words.
const char* Name(PadButton b) {
    constexpr const char* names[] = {
        "DpadUp", "DpadDown", "DpadLeft",     "DpadRight",     "South",     "East",
        "West",   "North",    "LeftShoulder", "RightShoulder", "Back",      "Start",
        "Guide",  "StickUp",  "StickDown",    "StickLeft",     "StickRight"};
    return names[static_cast<int>(b)];
}

// Indexed by value like the button names, so the four words must stand in PadAction's order.
const char* Name(fw::PadAction a) {
    constexpr const char* names[] = {"press", "repeat", "release", "cancel"};
    return names[static_cast<int>(a)];
}

// Writes down, with the time, everything the application gives the form of the controllers.
class RecordingForm final : public fw::TForm {
  public:
    // Both handlers hold a reference to the application so that they can read its clock as an
    // entry is written, so it must outlive their last call.
    explicit RecordingForm(fw::Application& app) : TForm(app) {
        OnPadButton = [this, &app](fw::TObject*, const fw::PadPress& p) {
            // The clock counts microseconds and the log whole milliseconds, rounded down: a press
            // of pad 0 at 300000 us ends in "@300".
            log.push_back(std::to_string(p.pad) + " " + Name(p.button) + " " + Name(p.action) +
                          " @" + std::to_string(app.GetClock().nowUs() / 1000));
        };
        OnPadRemoved = [this, &app](fw::TObject*, int pad) {
            log.push_back(std::to_string(pad) + " removed @" +
                          std::to_string(app.GetClock().nowUs() / 1000));
        };
    }
    std::vector<std::string> log;
};

// One step of a case: events pushed one after another reach the loop together, as from one
// poll; Wait lets the loop take them, then moves time on.
struct Step {
    // Selects the field that counts: ev for Event, ms for Wait, timing for Timing. Run ignores the
    // other two, which keep their defaults.
    enum { Event, Wait, Timing } what;
    InputEvent ev{};
    std::int64_t ms = 0;
    fw::PadRepeatTiming timing{};
};

Step Ev(Kind kind, int pad = 0) {
    Step s{Step::Event};
    s.ev.kind = kind;
    s.ev.pad = pad;
    return s;
}
Step Down(PadButton b, int pad = 0) {
    Step s = Ev(Kind::PadButtonDown, pad);
    s.ev.button = b;
    return s;
}
Step Up(PadButton b, int pad = 0) {
    Step s = Ev(Kind::PadButtonUp, pad);
    s.ev.button = b;
    return s;
}
// Values are signed: in the cases below a negative X presses StickLeft and a positive Y presses
// StickDown.
Step Axis(fw::PadAxis axis, float value, int pad = 0) {
    Step s = Ev(Kind::PadAxisMoved, pad);
    s.ev.axis = axis;
    s.ev.value = value;
    return s;
}
Step Wait(std::int64_t ms) {
    return {Step::Wait, {}, ms};
}
Step Timing(std::int64_t delayMs, std::int64_t intervalMs) {
    // The cases are written in milliseconds while the backend takes microseconds, so Timing(500,
    // 100) passes on 500000 and 100000.
    return {Step::Timing, {}, 0, {delayMs * 1000, intervalMs * 1000}};
}
const Step kFocusLost = Ev(Kind::FocusLost);
const Step kFocusGained = Ev(Kind::FocusGained);
constexpr auto X = fw::PadAxis::LeftX;
constexpr auto Y = fw::PadAxis::LeftY;
constexpr auto L = PadButton::DpadLeft;
constexpr auto R = PadButton::DpadRight;
constexpr auto South = PadButton::South;

// The name appears in the trace of a failure. The log must equal want entry for entry, so an extra
// repeat or a missing cancel fails the case just as a wrong time does.
struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> want;
};

// The application on the headless backend with a recording form, its window focused; the
// directions and the stick's left and down repeat.
struct Rig {
    Rig() {
        auto b = std::make_unique<fw::HeadlessBackend>();
        // The plain pointer has to be taken before the next line moves the backend into the
        // application; afterwards b is empty.
        backend = b.get();
        app = std::make_unique<fw::Application>(std::move(b), clock);
        app->CreateForm(form);
        app->ShowMainForm();
        std::bitset<fw::kPadButtonCount> repeating;
        for (PadButton b : {L, R, PadButton::StickLeft, PadButton::StickDown}) {
            repeating.set(static_cast<std::size_t>(b));
        }
        // South is left out of the set, which is what the cases about a control that does not
        // repeat rely on.
        app->GetPads().SetRepeating(repeating);
        // Empties the queue of anything that opening the window put there, so that a case begins
        // with its own first step.
        Drain();
    }

    // Hands queued events to the application one at a time and ends at the first empty answer.
    void Drain() {
        while (auto ev = backend->WaitEvent(0)) app->Step(&*ev);
    }

    // Events are only queued here; the loop sees them at the next Wait or at the end. Timing acts
    // on the backend at once, ahead of events still queued before it. The log is returned as a
    // copy, because the test calls this on a temporary Rig that is gone once the comparison is
    // done.
    std::vector<std::string> Run(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            switch (s.what) {
                case Step::Event:
                    backend->Push(s.ev);
                    break;
                case Step::Wait:
                    // Taking the events before moving the clock stamps them with the time at which
                    // the wait begins. The other way round, Down(L), Wait(420) would log its press
                    // at 420 instead of 0.
                    Drain();
                    app->AdvanceMs(s.ms);
                    break;
                case Step::Timing:
                    backend->SetPadRepeat(s.timing);
                    break;
            }
        }
        // Takes the events that follow the last Wait, such as the closing Up(South) of a case,
        // which would otherwise never reach the form.
        Drain();
        return form->log;
    }

    // Declared before app and therefore destroyed after it, so the clock is still there while the
    // application shuts down.
    fw::ManualClock clock;
    // Does not own the backend, which was moved into app; usable only as long as app lives.
    fw::HeadlessBackend* backend = nullptr;
    std::unique_ptr<fw::Application> app;
    RecordingForm* form = nullptr;
};

// Without a Timing step the first repeat comes 300 ms after the press and the next ones 50 ms
// apart. With DpadRight pressed at 100, repeats fall at 400 and 450; the clock then stands at 450,
// so the older button's release is logged after the repeat of that same moment. In the stick case
// X at -0.8 holds off Y at 0.9 until X falls to -0.1 at 330; StickDown is pressed then, and its
// own delay puts its repeat at 630.
TEST(Pads, EachSequenceGivesTheFormWhatTheRulesSay) {
    const Case cases[] = {
        {"a held direction repeats after the delay at the interval until let go",
         {Ev(Kind::PadAdded), Down(L), Wait(420), Up(L), Wait(500)},
         {"0 DpadLeft press @0", "0 DpadLeft repeat @300", "0 DpadLeft repeat @350",
          "0 DpadLeft repeat @400", "0 DpadLeft release @420"}},
        {"a control that does not repeat presses once however long it is held",
         {Down(South), Wait(1000), Up(South)},
         {"0 South press @0", "0 South release @1000"}},
        {"the latest direction pressed takes the repeat over; letting go of the older one "
         "leaves it",
         {Down(L), Wait(100), Down(R), Wait(350), Up(L), Wait(60)},
         {"0 DpadLeft press @0", "0 DpadRight press @100", "0 DpadRight repeat @400",
          "0 DpadRight repeat @450", "0 DpadLeft release @450", "0 DpadRight repeat @500"}},
        {"a press that does not repeat leaves the repeat running",
         {Down(L), Wait(320), Down(South), Wait(40)},
         {"0 DpadLeft press @0", "0 DpadLeft repeat @300", "0 South press @320",
          "0 DpadLeft repeat @350"}},
        {"a press and its release within one poll count once",
         {Down(South), Up(South), Wait(10), Axis(X, -1), Axis(X, 0), Wait(1000)},
         {"0 South press @0", "0 South release @0", "0 StickLeft press @10",
          "0 StickLeft release @10"}},
        {"a second report of a button already down presses nothing more",
         {Down(South), Down(South), Up(South), Up(South)},
         {"0 South press @0", "0 South release @0"}},
        {"a pad removed while held cancels its controls and leaves nothing repeating",
         {Down(L), Down(South), Wait(320), Ev(Kind::PadRemoved), Wait(1000), Up(L)},
         {"0 DpadLeft press @0", "0 South press @0", "0 DpadLeft repeat @300",
          "0 DpadLeft cancel @320", "0 South cancel @320", "0 removed @320"}},
        {"another pad's removal leaves this pad's repeat running",
         {Down(L, 0), Down(South, 1), Wait(320), Ev(Kind::PadRemoved, 1), Wait(40)},
         {"0 DpadLeft press @0", "1 South press @0", "0 DpadLeft repeat @300",
          "1 South cancel @320", "1 removed @320", "0 DpadLeft repeat @350"}},
        {"the focus lost cancels everything; nothing acts until it is back and a control is "
         "pressed anew",
         {Down(L), Wait(100), kFocusLost, Wait(500), Down(South), Up(South), kFocusGained,
          Wait(500), Up(L), Down(L)},
         {"0 DpadLeft press @0", "0 DpadLeft cancel @100", "0 DpadLeft press @1100"}},
        {"a control held as the focus arrives presses nothing, nor does its release",
         {kFocusLost, Down(South), Axis(Y, 1), kFocusGained, Wait(500), Up(South), Axis(Y, 0),
          Down(South)},
         {"0 South press @500"}},
        {"the stick's directions press, repeat and release as buttons",
         {Axis(X, -0.8f), Wait(310), Axis(Y, 0.9f), Wait(20), Axis(X, -0.1f), Wait(300)},
         {"0 StickLeft press @0", "0 StickLeft repeat @300", "0 StickLeft release @330",
          "0 StickDown press @330", "0 StickDown repeat @630"}},
        {"the backend's timing is read at each press that repeats; an interval of 0 repeats "
         "nothing",
         {Timing(500, 100), Down(L), Wait(650), Up(L), Timing(250, 0), Down(R), Wait(1000)},
         {"0 DpadLeft press @0", "0 DpadLeft repeat @500", "0 DpadLeft repeat @600",
          "0 DpadLeft release @650", "0 DpadRight press @650"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Rig for each case starts the clock, the held controls, the timing and the log
        // afresh, so no case depends on the ones before it.
        EXPECT_EQ(Rig().Run(c.steps), c.want);
    }
}

}  // namespace
