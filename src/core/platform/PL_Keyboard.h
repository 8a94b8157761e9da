#pragma once
// Which keys mean what. Every modifier convention of the system is decided
// here: the tools ask Flags whether the drag-copy key is down, whether the
// user wants the temporary zoom tool, and so on.
//
// Modifier names follow the toolkit: Qt::ControlModifier (the Ctrl key here)
// plays the Command role, Qt::MetaModifier (the Super key) the Control role,
// Qt::AltModifier is Option.

#include <cstdint>

class PL_Keyboard {
public:
    class Key {
    public:
        // A toolkit key code (Qt::Key).
        explicit Key(int code) : m_code(code) {}
        int code() const { return m_code; }

        bool modifierKey() const;
        bool leftArrowKey() const;
        bool rightArrowKey() const;
        bool upArrowKey() const;
        bool downArrowKey() const;
        bool escapeKey() const;
        // Return or the keypad's Enter.
        bool returnKey() const;
        // Backspace or forward Delete.
        bool deleteKey() const;

    private:
        int32_t m_code;
    };

    class Flags {
    public:
        enum : uint32_t {
            kShift = 0x01,
            kControl = 0x02,
            kOption = 0x04,
            kCommand = 0x08,
            kRightButton = 0x10,
            kMiddleButton = 0x20,
            kLeftButton = 0x40,
        };

        // From a toolkit mask of keyboard modifiers and mouse buttons.
        explicit Flags(int qtMask);
        // Empty when live is false; otherwise the modifier keys held now (no mouse bits).
        explicit Flags(bool live);

        uint32_t bits() const { return m_bits; }
        bool operator!=(const Flags& o) const { return m_bits != o.m_bits; }
        bool operator==(const Flags& o) const { return m_bits == o.m_bits; }

        bool IsShiftPressed() const;
        bool IsControlPressed() const;
        bool IsAlternatePressed() const;
        bool IsCommandPressed() const;
        bool IsDiscontinuousSelection() const;
        bool IsLassoKeyPressed() const;
        bool IsRenameExposureKeyPressed() const;
        bool ContourEditorBreakHandle() const;
        bool PerspectiveMirrorPoint() const;
        bool DragLoopMode() const;
        bool ContourEditorAddControlPoint() const;
        bool IsDragCopyDuringSelectOverrideKeyPressed() const;
        bool IsDragCopyKeyPressed() const;
        bool IsDragLinkKeyPressed() const;
        // The override tests take whether the space bar is down (IsSpacePressed).
        bool IsSelectOverrideKeyPressed(bool space) const;
        bool IsPaintOverrideKeyPressed(bool space) const;
        bool IsMoveOverrideKeyPressed(bool space) const;
        bool IsZoomOverrideKeyPressed(bool space) const;
        bool IsRotateOverrideKeyPressed(bool space) const;
        bool IsPickerOverrideKeyPressed(bool space) const;
        bool IsDragDropSpecialKeyPressed() const;

    private:
        bool has(uint32_t bit) const { return (m_bits & bit) != 0; }
        uint32_t m_bits = 0;
    };

    // Whether the space bar is down now. The state comes from an application
    // event filter; InstallSpaceBarTracker installs it (the first call of
    // IsSpacePressed does so too) and is called once the application exists.
    static bool IsSpacePressed();
    static void InstallSpaceBarTracker();
};
