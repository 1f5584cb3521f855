#pragma once
// The busy pointer while the program works on something the user waits for. The
// windows plug their edge in before start-up (app().busyCursor); without one, as in
// a program without windows, a WaitCursor shows nothing.

namespace plenara {

class BusyCursor {
public:
    virtual ~BusyCursor() = default;
    // Shows the busy pointer over whatever is shown.
    virtual void show() = 0;
    // Takes back the matching show.
    virtual void restore() = 0;
};

// Shows the busy cursor for its lifetime; removed on every way out.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    BusyCursor* m_edge; // the one it showed on, even if another is plugged in meanwhile
};

} // namespace plenara
