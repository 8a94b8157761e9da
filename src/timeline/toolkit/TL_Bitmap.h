#pragma once
// Timeline images: a portable bitmap handle over a platform implementation
// that holds one predefined icon. The handle owns its implementation.

class TL_BitmapImplementation {
public:
    // The predefined icons (TL_BitmapQT names their resource files).
    enum Predefined : int {
        kBitmapImageElement = 2,
        kBitmapPegElement = 3,
        kBitmapCameraElement = 5,
        kBitmapEye = 7,
        kBitmapMagnifier = 9,
        kBitmapSeparateView = 11,
        kBitmapEyeRight = 13,
        kBitmapSoundElement = 15,
        kBitmapAnnotation = 17,
        kBitmapVectorElement = 21,
        kBitmapVectorNoteElement = 22,
        kBitmapMediaElement = 23,
        kBitmapAdd = 29,
        kBitmapDelete = 31,
        kBitmapAddPeg = 33,
        kBitmapContext = 37,
        kBitmapSoloOff = 39,
        kBitmapSoloOn = 41,
        kBitmapScene = 43,
        kBitmapSoloOffNoSelection = 45,
        kBitmapDeleteNotPossible = 46,
        kBitmapEffectElement = 48,
        kBitmapEffectParamElement = 50,
        kBitmapAddEffect = 52,
        kBitmapAddPegReparent = 54,
        kBitmapAddDrawing = 56,
        // Every id is below this.
        kNumberOfPredefined = 58
    };

    TL_BitmapImplementation() = default;
    TL_BitmapImplementation(const TL_BitmapImplementation&) = delete;
    TL_BitmapImplementation& operator=(const TL_BitmapImplementation&) = delete;
    virtual ~TL_BitmapImplementation();
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
};

class TL_Bitmap {
public:
    TL_Bitmap() = default;
    // Owns the implementation from now on (may be null).
    explicit TL_Bitmap(TL_BitmapImplementation* implementation) : m_implementation(implementation) {}
    TL_Bitmap(const TL_Bitmap&) = delete;
    TL_Bitmap& operator=(const TL_Bitmap&) = delete;
    virtual ~TL_Bitmap();

    // Not released.
    virtual TL_BitmapImplementation* GetImplementation() const { return m_implementation; }
    // Takes ownership; the previous implementation is deleted (the one held
    // already, given again, stays).
    virtual void SetImplementation(TL_BitmapImplementation* implementation);
    // 0 without an implementation.
    int GetWidth() const;
    int GetHeight() const;

private:
    TL_BitmapImplementation* m_implementation = nullptr;
};
