#pragma once
// The bar of one layer: its frames, exposure range, colours and one symbol
// slot per frame (index 0 is the start frame). Symbols are borrowed from the
// layer kinds' catalogs, never owned.

#include <cstddef>
#include <utility>
#include <vector>

class TL_FrameSymbol;
class TL_ExposureSymbol;

class TL_Track {
public:
    TL_Track(int startFrame, int numberOfFrames, unsigned long barColor, bool hasBackgroundColor,
             unsigned long backgroundColor);
    virtual ~TL_Track() = default;

    // Moves the exposure start too when alsoExposure is set.
    void SetStartFrame(int frame, bool alsoExposure);
    // Empties the symbol slots (refilled with null) and the background boxes.
    void SetNumberOfFrames(int count, bool alsoExposure);
    int GetStartFrame() const { return m_start; }
    int GetNumberOfFrames() const { return m_count; }
    void SetExposureStartFrame(int frame) { m_exposureStart = frame; }
    void SetExposureNumberOfFrames(int count) { m_exposureCount = count; }
    int GetExposureStartFrame() const { return m_exposureStart; }
    int GetExposureNumberOfFrames() const { return m_exposureCount; }
    void SetBarColor(unsigned long colour) { m_barColor = colour; }
    unsigned long GetBarColor() const { return m_barColor; }

    void SetBackgroundColor(unsigned long colour);
    void ResetBackgroundColor() { m_hasBackground = false; }
    bool HasBackgroundColor() const { return m_hasBackground; }
    // The own colour when set, else the shared default.
    unsigned long GetBackgroundColor() const;
    static void SetDefaultBackgroundColor(unsigned long colour) { ms_defaultBackgroundColor = colour; }
    static unsigned long GetDefaultBackgroundColor() { return ms_defaultBackgroundColor; }

    // Index from the start frame; the caller keeps it within the frame count.
    void SetFrameSymbol(int index, TL_FrameSymbol* symbol) { m_symbols[static_cast<std::size_t>(index)] = symbol; }
    TL_FrameSymbol* GetFrameSymbol(int index) const { return m_symbols[static_cast<std::size_t>(index)]; }
    void SetExposureSymbol(int index, TL_ExposureSymbol* symbol) { m_exposure[static_cast<std::size_t>(index)] = symbol; }
    TL_ExposureSymbol* GetExposureSymbol(int index) const { return m_exposure[static_cast<std::size_t>(index)]; }

    void AddBackgroundBox(int start, int count) { m_boxes.emplace_back(start, count); }
    const std::vector<std::pair<int, int>>& GetBackgroundBoxes() const { return m_boxes; }

    static unsigned long ms_defaultBackgroundColor;

private:
    int m_start;
    int m_count;
    int m_exposureStart;
    int m_exposureCount;
    unsigned long m_barColor;
    bool m_hasBackground;
    unsigned long m_background;
    std::vector<TL_FrameSymbol*> m_symbols;
    std::vector<TL_ExposureSymbol*> m_exposure;
    std::vector<std::pair<int, int>> m_boxes;
};
