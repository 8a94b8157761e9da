#pragma once
// Holds modifier keys down through the X server (XTest), so that the
// toolkit's modifier query during a drag sees them as a user's keys.

class XKeys {
public:
    XKeys();
    ~XKeys();
    XKeys(const XKeys&) = delete;
    XKeys& operator=(const XKeys&) = delete;
    bool IsOpen() const { return m_display != nullptr; }
    void Alt(bool down);
    void Control(bool down);

private:
    void key(unsigned long keysym, bool down);
    void* m_display = nullptr;
};
