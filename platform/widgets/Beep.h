#pragma once
// The beep the person hears: a refused key, a failed memory read. One seam, so that a test counts
// the beeps instead of sounding them.

namespace platform {

void beep();

// While one lives, beeps are counted here instead of sounded.
class BeepCount {
public:
    BeepCount();
    ~BeepCount();
    BeepCount(const BeepCount&) = delete;
    BeepCount& operator=(const BeepCount&) = delete;

    int count() const { return m_count; }

private:
    friend void beep();
    int m_count = 0;
    BeepCount* m_previous;
};

}  // namespace platform
