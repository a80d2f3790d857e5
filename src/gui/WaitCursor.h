// The application's wait cursor, held by one window while its request runs. Setting it
// twice, or clearing it when it is not set, changes nothing; it goes with its holder.
#pragma once

namespace corvane {

class WaitCursor {
public:
    WaitCursor() = default;
    ~WaitCursor() { set(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    void set(bool wait);

private:
    bool shown_ = false;
};

}  // namespace corvane
