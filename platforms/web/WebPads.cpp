#include "platforms/web/WebPads.h"

namespace fw {
namespace {

// The "standard" mapping's buttons by index (bit i for buttons[i]). Back comes before Start:
// both pressed within one poll are Back held with Start.
constexpr PolledButton kButtons[] = {
    {1u << 0, PadButton::South},        {1u << 1, PadButton::East},
    {1u << 2, PadButton::West},         {1u << 3, PadButton::North},
    {1u << 4, PadButton::LeftShoulder}, {1u << 5, PadButton::RightShoulder},
    {1u << 8, PadButton::Back},         {1u << 9, PadButton::Start},
    {1u << 12, PadButton::DpadUp},      {1u << 13, PadButton::DpadDown},
    {1u << 14, PadButton::DpadLeft},    {1u << 15, PadButton::DpadRight},
    {1u << 16, PadButton::Guide},
};

InputEvent PadEvent(InputEvent::Kind kind, int pad, std::int64_t timestampUs) {
    InputEvent ev{kind, 0, timestampUs};
    ev.pad = pad;
    return ev;
}

}  // namespace

void StandardPadChanges(int pad, const StandardPadState& before, const StandardPadState& after,
                        std::int64_t timestampUs, std::vector<InputEvent>& out) {
    PolledPadChanges(pad, kButtons, before, after, timestampUs, out);
}

void WebPads::Added(int pad, const StandardPadState& state, std::int64_t timestampUs,
                    std::vector<InputEvent>& out) {
    // A pad that comes starts from nothing held and the stick at rest; an index still known is
    // a pad whose removal the page did not see, gone first.
    if (pads_.count(pad) > 0) Removed(pad, timestampUs, out);
    out.push_back(PadEvent(InputEvent::Kind::PadAdded, pad, timestampUs));
    pads_[pad] = StandardPadState{};
    Polled(pad, state, timestampUs, out);
}

void WebPads::Polled(int pad, const StandardPadState& state, std::int64_t timestampUs,
                     std::vector<InputEvent>& out) {
    const auto it = pads_.find(pad);
    if (it == pads_.end()) return;
    const std::size_t first = out.size();
    StandardPadChanges(pad, it->second, state, timestampUs, out);
    // The stick is kept where it was last reported, so that a slow drift still adds up to a
    // step.
    StandardPadState& kept = it->second;
    kept.buttons = state.buttons;
    for (std::size_t i = first; i < out.size(); ++i) {
        if (out[i].kind != InputEvent::Kind::PadAxisMoved) continue;
        (out[i].axis == PadAxis::LeftX ? kept.leftX : kept.leftY) = out[i].value;
    }
}

void WebPads::Removed(int pad, std::int64_t timestampUs, std::vector<InputEvent>& out) {
    if (pads_.erase(pad) == 0) return;
    out.push_back(PadEvent(InputEvent::Kind::PadRemoved, pad, timestampUs));
}

}  // namespace fw
