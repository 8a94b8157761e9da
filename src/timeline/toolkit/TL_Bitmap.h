#pragma once
// Timeline images: a portable bitmap over a platform implementation that
// holds one predefined icon.

class TL_BitmapImplementation {
public:
    // Ids of the predefined icons (see TL_BitmapQT for their files).
    using Predefined = int;

    TL_BitmapImplementation() = default;
    TL_BitmapImplementation(const TL_BitmapImplementation&) = delete;
    TL_BitmapImplementation& operator=(const TL_BitmapImplementation&) = delete;
    virtual ~TL_BitmapImplementation();
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
};

class TL_Bitmap {
public:
    // Owns the implementation.
    explicit TL_Bitmap(TL_BitmapImplementation* implementation = nullptr) : m_implementation(implementation) {}
    TL_Bitmap(const TL_Bitmap&) = delete;
    TL_Bitmap& operator=(const TL_Bitmap&) = delete;
    ~TL_Bitmap();

    TL_BitmapImplementation* GetImplementation() const { return m_implementation; }
    // The previous one is deleted.
    void SetImplementation(TL_BitmapImplementation* implementation);
    // 0 without an implementation.
    int GetWidth() const;
    int GetHeight() const;

private:
    TL_BitmapImplementation* m_implementation = nullptr;
};
