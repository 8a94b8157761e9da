#pragma once
// Holds Shift down through the X server (XTest), so that the toolkit's live
// modifier query in the middle of a drag sees it as a user's key.

class XShiftKey {
public:
    XShiftKey();
    ~XShiftKey();
    XShiftKey(const XShiftKey&) = delete;
    XShiftKey& operator=(const XShiftKey&) = delete;
    bool IsOpen() const { return m_display != nullptr; }
    // Returns once the server has taken the change.
    void Set(bool down);

private:
    void* m_display = nullptr;
    bool m_down = false;
};
