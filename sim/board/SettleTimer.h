// Something of the clock model that becomes ready some time after it was started: an oscillator
// that starts, a loop that locks, a block that reports ready. Any change of what it depends on
// (its signature: the register fields that set it up) starts the time again.
#pragma once

#include <array>
#include <cstdint>

namespace boardsim {

class SettleTimer {
  public:
    using Signature = std::array<uint32_t, 4>;

    // Called after every change of the registers; `on` tells whether the thing runs at all.
    void Observe(const Signature& signature, bool on, uint64_t now) {
        if (signature == last && on == running) {
            return;
        }
        if (on && !running) {
            ++starts;
        }
        last = signature;
        running = on;
        since = now;
        settled = false;
    }
    // Counts as having run for a long time (a state the host set directly).
    void Settle() { settled = running; }
    bool Ready(uint64_t now, uint64_t delay) const {
        return running && (settled || now - since >= delay);
    }
    // How often it was started (off to on).
    unsigned Starts() const { return starts; }

  private:
    Signature last = {};
    bool running = false;
    bool settled = false;
    uint64_t since = 0;
    unsigned starts = 0;
};

}  // namespace boardsim
