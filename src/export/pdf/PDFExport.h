#pragma once
// One vector drawing as a one-page PDF: filled contours with solid colours or
// gradients, the drawing's pencil lines and the outlines of its texts. The
// page holds the camera field of a 12-inch-wide page and grows to hold what
// lies outside it; the field box says where the field is on the page.

#include "core/base/AS_DopeSheetId.h"

#include <QString>

#include <memory>

class CM_PaletteList;
class GR_VectorDrawingObj;
class PDF_Canvas;
class PDFExportInternal;

class PDFExport {
public:
    PDFExport();
    ~PDFExport();
    PDFExport(const PDFExport&) = delete;
    PDFExport& operator=(const PDFExport&) = delete;

    void setPaletteList(CM_PaletteList* palettes);
    void setSceneId(const AS_DopeSheetId& scene);
    // False when the PDF library is not loaded, the drawing is null or the
    // file cannot be written. size: the page width in inches (12.0).
    bool ExportJXQ(GR_VectorDrawingObj* drawing, const QString& path, double size);
    // The same through a canvas of the caller's (tests).
    bool ExportTo(PDF_Canvas& canvas, GR_VectorDrawingObj* drawing, const QString& path, double size);

private:
    std::unique_ptr<PDFExportInternal> m_internal;
};
