#pragma once
#include <set>
#include <vector>

namespace fw {

// Tells real key presses from the key-downs a platform reports for keys that were already held
// when the keyboard focus arrived (a modifier held in another window, say). A key held at the
// moment of focus presses nothing, repeats included, until it has been released once.
// Keys are the platform's physical key numbers.
class FocusKeyFilter {
  public:
    // The focus arrived while `held` were down.
    void FocusGained(const std::vector<int>& held) {
        heldAtFocus_.insert(held.begin(), held.end());
    }
    void FocusLost() { heldAtFocus_.clear(); }
    // Whether a key-down of `key` is a press of its own.
    bool IsPress(int key) const { return heldAtFocus_.count(key) == 0; }
    void Released(int key) { heldAtFocus_.erase(key); }

  private:
    std::set<int> heldAtFocus_;
};

}  // namespace fw
