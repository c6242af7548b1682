// Seeded random controller and focus events from several pads, through the headless backend
// on a manual clock, with what the form receives checked after every event: a press is always
// ended by exactly one release or cancel, only pressed controls repeat, at most one control
// repeats and at most one direction of a stick is pressed, nothing acts without the focus, and
// a pad that goes away holds nothing.
#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "framework/Application.h"
#include "framework/StickDpad.h"
#include "framework/TForm.h"
#include "platforms/headless/HeadlessBackend.h"
#include "stress/SplitMix.h"

namespace {

using fw::InputEvent;
using fw::PadAction;
using fw::PadButton;
using Kind = InputEvent::Kind;

constexpr int kPads = 3;
constexpr int kEvents = 200'000;
constexpr std::int64_t kDelayUs = 30'000;
constexpr std::int64_t kIntervalUs = 10'000;

// The pads as the backend reported them: buttons down and the stick's axes.
struct Reported {
    std::bitset<fw::kPadButtonCount> down;
    float x = 0, y = 0;
};

// Whether the form's idea of what is held fits what the pad reports: a button held is down, a
// stick direction held has the stick past the release point that way.
bool Fits(const std::bitset<fw::kPadButtonCount>& held, const Reported& pad) {
    const float towards[] = {-pad.y, pad.y, -pad.x, pad.x};  // up, down, left, right
    for (int b = 0; b < fw::kPadButtonCount; ++b) {
        if (!held.test(static_cast<std::size_t>(b))) continue;
        if (b < fw::kPadPhysicalButtons && !pad.down.test(static_cast<std::size_t>(b))) {
            return false;
        }
        if (b >= fw::kPadPhysicalButtons &&
            towards[b - fw::kPadPhysicalButtons] < fw::StickDpad::kReleaseAt) {
            return false;
        }
    }
    return true;
}

// What the form has been told, checked against the rules as each press arrives.
class CheckingForm final : public fw::TForm {
  public:
    explicit CheckingForm(fw::Application& app) : TForm(app) {
        OnPadButton = [this](fw::TObject*, const fw::PadPress& p) { Take(p); };
        OnPadRemoved = [this](fw::TObject*, int pad) {
            if (live[pad].any()) Fail("pad " + std::to_string(pad) + " went away holding controls");
            ++removals;
        };
    }

    void Take(const fw::PadPress& p) {
        auto& held = live[p.pad];
        const auto bit = static_cast<std::size_t>(p.button);
        const std::int64_t now = App().GetClock().nowUs();
        switch (p.action) {
            case PadAction::Press:
                if (!focused) Fail("a press without the focus");
                if (held.test(bit)) Fail("a second press of a control still held");
                held.set(bit);
                if (repeating.test(bit)) {
                    repeatPad = p.pad;
                    repeatButton = p.button;
                    nextRepeatUs = now + kDelayUs;
                }
                ++presses;
                break;
            case PadAction::Repeat:
                if (!held.test(bit)) Fail("a repeat of a control not held");
                if (p.pad != repeatPad || p.button != repeatButton) {
                    Fail("a repeat of a control other than the latest repeating press");
                }
                if (now < nextRepeatUs) Fail("a repeat before its time");
                nextRepeatUs = now + kIntervalUs;
                ++repeats;
                break;
            case PadAction::Release:
            case PadAction::Cancel:
                if (!held.test(bit)) Fail("an end of a control not held");
                held.reset(bit);
                if (p.pad == repeatPad && p.button == repeatButton) repeatPad = -1;
                break;
        }
        int directions = 0;
        for (int b = fw::kPadPhysicalButtons; b < fw::kPadButtonCount; ++b) {
            directions += held.test(static_cast<std::size_t>(b)) ? 1 : 0;
        }
        if (directions > 1) Fail("two directions of one stick at once");
    }

    void Fail(const std::string& what) {
        if (failure.empty()) failure = what;
    }

    bool focused = true;
    std::bitset<fw::kPadButtonCount> repeating;
    std::map<int, std::bitset<fw::kPadButtonCount>> live;
    int repeatPad = -1;
    PadButton repeatButton = PadButton::DpadUp;
    std::int64_t nextRepeatUs = 0;
    std::string failure;
    long presses = 0, repeats = 0, removals = 0;
};

TEST(PadsStress, RandomControllersKeepTheRules) {
    fw::ManualClock clock;
    auto b = std::make_unique<fw::HeadlessBackend>();
    fw::HeadlessBackend* backend = b.get();
    backend->SetPadRepeat({kDelayUs, kIntervalUs});
    fw::Application app(std::move(b), clock);
    CheckingForm* form = nullptr;
    app.CreateForm(form);
    app.ShowMainForm();
    for (PadButton r : {PadButton::DpadLeft, PadButton::DpadDown, PadButton::StickLeft,
                        PadButton::StickRight, PadButton::StickDown}) {
        form->repeating.set(static_cast<std::size_t>(r));
    }
    app.GetPads().SetRepeating(form->repeating);

    stress::SplitMix rng(20270102);
    std::map<int, Reported> reported;
    std::ostringstream recent;  // the latest events, to show with a failure
    auto take = [&](const InputEvent& ev) {
        backend->Push(ev);
        while (auto got = backend->WaitEvent(0)) app.Step(&*got);
    };
    for (int i = 0; i < kEvents && form->failure.empty(); ++i) {
        InputEvent ev;
        ev.pad = static_cast<int>(rng.Below(kPads));
        const auto roll = rng.Below(100);
        if (roll < 35) {
            ev.kind = rng.Below(2) == 0 ? Kind::PadButtonDown : Kind::PadButtonUp;
            ev.button = static_cast<PadButton>(rng.Below(fw::kPadPhysicalButtons));
        } else if (roll < 70) {
            ev.kind = Kind::PadAxisMoved;
            ev.axis = rng.Below(2) == 0 ? fw::PadAxis::LeftX : fw::PadAxis::LeftY;
            ev.value = static_cast<float>(static_cast<int>(rng.Below(2001)) - 1000) / 1000.0f;
        } else if (roll < 73) {
            ev.kind = Kind::PadRemoved;
        } else if (roll < 76) {
            ev.kind = Kind::PadAdded;
        } else if (roll < 78) {
            ev.kind = form->focused ? Kind::FocusLost : Kind::FocusGained;
            form->focused = !form->focused;
        } else {
            app.AdvanceMs(static_cast<std::int64_t>(rng.Below(60)));
            continue;
        }
        recent << i << ": kind " << static_cast<int>(ev.kind) << " pad " << ev.pad << " button "
               << static_cast<int>(ev.button) << " axis " << static_cast<int>(ev.axis) << " value "
               << ev.value << "\n";
        if (recent.tellp() > 4000) recent.str(recent.str().substr(2000));
        Reported& pad = reported[ev.pad];
        if (ev.kind == Kind::PadButtonDown) pad.down.set(static_cast<std::size_t>(ev.button));
        if (ev.kind == Kind::PadButtonUp) pad.down.reset(static_cast<std::size_t>(ev.button));
        if (ev.kind == Kind::PadAxisMoved)
            (ev.axis == fw::PadAxis::LeftX ? pad.x : pad.y) = ev.value;
        if (ev.kind == Kind::PadRemoved) pad = Reported{};
        take(ev);
        for (const auto& [id, held] : form->live) {
            if (!Fits(held, reported[id])) form->Fail("a control held that the pad does not hold");
        }
        if (!form->focused) {
            for (const auto& [pad, held] : form->live) {
                if (held.any()) form->Fail("controls held after the focus went");
            }
        }
    }
    EXPECT_EQ(form->failure, "") << "after:\n" << recent.str();
    // The run reached every kind of outcome.
    EXPECT_GT(form->presses, 1000);
    EXPECT_GT(form->repeats, 1000);
    EXPECT_GT(form->removals, 100);
}

}  // namespace
