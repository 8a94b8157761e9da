#pragma once
// The properties of a texture colour: its name, its tiling, and optionally
// a new image chosen from disk. The image's size is shown for information
// with a 64 x 64 preview (squeezed, whatever the image's proportions). The
// dialog reads no file into the palette: the panel applies the results
// after OK.

#include "core/platform/PL_FileSpecs.h"
#include "core/strings/UT_String.h"
#include "gui/forms/UI_DialogController.h"

class PL_Bitmap;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CUI_TexturePropertiesDlg : public UI_DialogController {
    Q_OBJECT
public:
    CUI_TexturePropertiesDlg(QWidget* parent, const UT_String& name, int width, int height, bool tile,
                             const PL_Bitmap& preview);
    ~CUI_TexturePropertiesDlg() override;

    const UT_String& GetColorName() const { return m_name; }
    // Empty unless the last file chosen loaded.
    const PL_FileSpec& GetFile() const { return m_file; }
    bool IsTile() const { return m_tile; }

    // The 64 x 64 preview of an image: squeezed to the square, every point
    // opaque with the pixel's red, green and blue.
    static QPixmap MakePreview(const QImage& image);

public slots:
    void Accept() override;
    void OnDirBrowse();

private:
    UT_String m_name;
    PL_FileSpec m_file;
    bool m_tile;
    QLineEdit* m_nameEdit = nullptr;
    // The form names them the other way round (see the form).
    QLineEdit* m_widthEdit = nullptr;  // "width": shows the height
    QLineEdit* m_heightEdit = nullptr; // "height": shows the width
    QCheckBox* m_tileBox = nullptr;
    QLabel* m_preview = nullptr;
};
