#pragma once
// The font panel: font, size, bold and italic, script, paragraph alignment,
// kerning, indent, line spacing, margins and outline colour of the text the
// text tools edit. It keeps no document: it writes one field of the global
// font-property record and notifies its kind, and it shows the record when
// the text tools refresh it (kind 0). It is also the command target
// "FUI_FontDlgForm", so the Bold and Italic commands reach it by name.

#include "gui/panels/GUT_PropertyPanel.h"
#include "vector/text/FontManager.h"
#include "views/fonts/FUI_FontProperties.h"

#include <QColor>

class GUT_CmdUI;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QToolButton;

class FUI_FontTabDlg : public GUT_PropertyPanel, public FUI_FontPropObserverInterface {
    Q_OBJECT
public:
    // The bits of a font's flag word the panel reads.
    enum StyleFlag : unsigned { kHasBold = 1, kHasItalic = 2, kHasPlain = 4, kHasBoldItalic = 8 };

    // The object name is always "FUI_FontDlgForm", whatever name is given.
    FUI_FontTabDlg(QWidget* parent, const char* name);
    ~FUI_FontTabDlg() override;

    void FinishCreate() override;
    void Refresh() override {}
    // The panel needs no document.
    void SetWorkingDoc(TUI_DocumentInterface*) override {}
    void OnUpdateFontProperties(const OB_FontPropUpdateData& data) override;

    const FontManager::FontList& Fonts() const { return m_fonts; }
    unsigned StyleFlags() const { return m_styleFlags; }
    bool BoldItalicExcluded() const { return m_exclusion; }
    int Alignment() const { return m_alignment; }
    int Subscript() const { return m_subscript; }

public slots:
    void OnFontSelChanged(int index);
    void OnSizeChanged();
    // Toggles bold (a click of the bold button has toggled it already).
    void OnBold();
    void OnUpdateBold(GUT_CmdUI* cmd);
    void OnItalic();
    void OnUpdateItalic(GUT_CmdUI* cmd);
    void OnSubscriptSelChanged(int index);
    void OnLeftAlign();
    void OnRightAlign();
    void OnCenterAlign();
    void OnJustifyAlign();
    void OnKernChanged();
    void OnAutoKern();
    void OnIndentChanged();
    void OnLineSpacingChanged();
    void OnLeftMarginChanged();
    void OnRightMarginChanged();
    void OnOutlineColor(QColor colour);

private:
    void SetCurrentFontStyle(int index);
    void SetAlignment(int alignment);
    void toggleStyle(bool bold);
    void align(int alignment, QToolButton* own);
    // Writes one field of the record and notifies its kind.
    template <class Write>
    void change(int kind, Write write);
    void notify(int kind);
    static void setSpin(QSpinBox* spin, int value);

    QComboBox* m_fontCombo = nullptr;
    QSpinBox* m_sizeSpin = nullptr;
    QAbstractButton* m_boldB = nullptr;
    QAbstractButton* m_italicB = nullptr;
    QComboBox* m_subscriptCombo = nullptr;
    QLabel* m_subscriptLB = nullptr;
    QToolButton* m_leftB = nullptr;
    QToolButton* m_centerB = nullptr;
    QToolButton* m_rightB = nullptr;
    QToolButton* m_justifyB = nullptr;
    QSpinBox* m_kernSpin = nullptr;
    QCheckBox* m_autoKernCB = nullptr;
    QSpinBox* m_indentSpin = nullptr;
    QSpinBox* m_lineSpacingSpin = nullptr;
    QSpinBox* m_leftMarginSpin = nullptr;
    QSpinBox* m_rightMarginSpin = nullptr;
    QLabel* m_leftLB = nullptr;
    QLabel* m_rightLB = nullptr;

    FontManager::FontList m_fonts;
    unsigned m_styleFlags = 0;
    int m_alignment = 0;
    int m_subscript = 0;
    bool m_exclusion = false;
    bool m_registered = false;
};
