#pragma once
// The portable window pair of the timeline toolkit: an abstract window the
// panel code programs against, and one implementation object doing the
// platform work. The window owns its implementation.

class TL_WindowImplementation {
public:
    TL_WindowImplementation() = default;
    TL_WindowImplementation(const TL_WindowImplementation&) = delete;
    TL_WindowImplementation& operator=(const TL_WindowImplementation&) = delete;
    virtual ~TL_WindowImplementation();

    // Nothing by default.
    virtual void CreateNativeWindow();
    // The native widget as an untyped pointer; null by default.
    virtual void* GetNativeWindow();
    // Nothing by default.
    virtual void SetParentNativeWindow(void* parent);
};

class TL_Window {
public:
    TL_Window() = default;
    // Owns the implementation from now on (may be null).
    explicit TL_Window(TL_WindowImplementation* implementation) : m_implementation(implementation) {}
    TL_Window(const TL_Window&) = delete;
    TL_Window& operator=(const TL_Window&) = delete;
    virtual ~TL_Window();

    // Takes ownership; the previous implementation is deleted (the one held
    // already, given again, stays).
    virtual void SetImplementation(TL_WindowImplementation* implementation);
    TL_WindowImplementation* GetImplementation() const { return m_implementation; }
    // Asks the implementation to create its native window.
    void Create();

private:
    TL_WindowImplementation* m_implementation = nullptr;
};
