/*
 * Imports a list of vector-art files, one drawing to a cell on successive frames, and hands PDF
 * files to a plug-in importer. For the rest Import opens the file, checks its header, and lets
 * VA_Parse drive this object: colours, points and gradients set the current state, and
 * AddCurveToList freezes that state into m_curves. InsertIntoCell then makes a cell and fills it
 * with a drawing built from those curves. cleanUp resets the path, curves and file between files,
 * while the palette is shared by the whole run. A refused value or a parse error drops the file's
 * curves, so a drawing is placed whole or not at all.
 */
#include "import/vectorart/IM_VectorArtReader.h"

#include "import/plugins/IM_DrawingFactoryImpl.h"
#include "import/plugins/IM_FrameworkImpl.h"
#include "import/plugins/IM_PaletteManagerImpl.h"

#include "core/base/UT_Progress.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/colour/CM_PaletteList.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/payloads/DD_DropMode.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "sheetcommands/DC_DrawingCommands.h"
#include "sheetcommands/cells/DC_CellCommands.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <string>
#include <numbers>

namespace {

UT_String tr(const char* text) { return UT_LoadString(UT_String(text), nullptr); }

UT_String format(const UT_String& text, const UT_String& argument)
{
    return UT_FormatMessage(text.c_str(), argument.c_str());
}

// The numbered places %1$S and %2$S let a translated text use the arguments in another order; the
// order of the call stays fixed.
UT_String format2(const UT_String& text, const UT_String& a, const UT_String& b)
{
    return UT_FormatMessage(text.c_str(), a.c_str(), b.c_str());
}

UT_String format3(const UT_String& text, const UT_String& a, const UT_String& b, const UT_String& c)
{
    return UT_FormatMessage(text.c_str(), a.c_str(), b.c_str(), c.c_str());
}

std::string trimmed(const std::string& text)
{
    // Text of nothing but blanks has to be caught here, since there is no first character to cut
    // from.
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

UT_String number(long long n) { return UT_String(std::to_string(n).c_str()); }

// The line (from 1) holding the byte at pos: the line ends before it,
// counted as the line reader counts them ("\r\n" is one end).
long long lineAt(std::FILE* file, long long pos, char eol)
{
    long long line = 1;
    if (!file || std::fseek(file, 0, SEEK_SET) != 0)
        return line;
    char block[65536];
    long long at = 0;
    size_t n;
    // at runs on across the blocks, so the count stops at pos even in the middle of a block.
    while (at < pos && (n = std::fread(block, 1, sizeof block, file)) > 0) {
        for (size_t i = 0; i < n && at < pos; ++i, ++at)
            if (block[i] == eol)
                ++line;
    }
    return line;
}

AS_DopeSheetId sceneOf(const AS_CellIterator& at)
{
    // An iterator without a dope sheet gives a default id, so callers need no check of their own.
    return at.GetDopeSheet() ? at.GetDopeSheet()->GetDopeSheetId() : AS_DopeSheetId();
}

// NaN and infinity fail, and the limit itself still passes on both sides.
bool inRange(double v) { return std::isfinite(v) && std::fabs(v) <= GR_BezierPath2d::kMaxStoredCoordinate; }

// The trailing blank is part of the marker: a gradient's name is expected to open with '(' right
// behind it.
const char kGradientMarker[] = "%AI5_BeginGradient: ";

} // namespace

IM_VectorArtReader::IM_VectorArtReader(const AS_CellIterator& iterator, const std::vector<PL_FileSpec>& files,
                                       CAnimationSetObj* project)
    : m_lineStyle(GR_LineStyle::NoLine, CM_ColorId_t(0), 1.0f, true),
      m_undoLabel(tr("Illustrator Import")),
      m_iterator(iterator),
      m_project(project)
{
    // Without a project m_undo and m_paletteList are not set, so nothing below may run; Import
    // relies on m_ready for that.
    if (!project)
        return;
    m_undo = project->GetUndoRedoManager();
    m_paletteList = project->GetCurrentPaletteList();
    m_files = files;
    m_lineStyle.SetLineType(GR_LineStyle::ThickLine);
    // The palette is made before a file is read, because colours go into it while parsing. If no
    // file is read, Import deletes it again.
    m_palette = std::make_unique<IM_ColorPalette>(tr("Illustrator"), m_paletteList, m_undo);
    m_ready = m_palette->GetPalette() != nullptr;
}

IM_VectorArtReader::~IM_VectorArtReader()
{
    // The palette's own destructor decides here whether it stays: an empty one leaves the list,
    // one with colours remains in the project.
    m_palette.reset();
    cleanUp();
}

void IM_VectorArtReader::cleanUp()
{
    m_curves.clear();
    m_path.Clear();
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    // The collected gradient lines are byte positions in the file just closed, so they must go
    // with it; kept, they would point into the next file.
    m_gradientsCollected = false;
    m_gradientLines.clear();
    m_refused = false;
}

bool IM_VectorArtReader::OpenFile(const PL_FileSpec& file)
{
    // Closes a file left open from before, so one handle at most is held, and starts the new file
    // with no curves.
    cleanUp();
    m_currentFile = file;
    m_file = file.get_fs("rb");
    return m_file != nullptr;
}

// ---- import ----

int IM_VectorArtReader::Import(bool openUndoMark, UT_Progress* progress, bool multiLayer)
{
    // Returning before the undo mark is opened leaves no mark to close. Past this point m_undo and
    // m_palette are used without a check.
    if (!m_ready)
        return 0;
    // The loop is left by break, not by return, so that the end of the method can close or cancel
    // this mark.
    if (openUndoMark)
        m_undo->OpenUndoMark();
    int read = 0;
    bool announcedNow = false;
    for (const PL_FileSpec& file : m_files) {
        m_currentFile = file;
        // Decided by the file's first line, not by its name, and before OpenFile, since the
        // plug-in reads the file by its path.
        if (IsPdfFile()) {
            if (importPlugInFile(file, progress, multiLayer))
                ++read;
            if (progress) {
                progress->PeekAndPump();
                // Cancelling ends the loop but keeps what was read so far: the count stays and the
                // undo mark is closed as usual.
                if (progress->Cancelled())
                    break;
            }
            continue;
        }
        bool placed = false;
        if (OpenFile(file)) {
            eFileType type = eNeither;
            if (ReadHeaderTokens(type)) {
                // The body needs the type found in the header, since it decides which marker the
                // drawing starts at.
                if (importBody(type)) {
                    placed = true;
                    ++read;
                    // UpdatePaletteList gives true once, at the first placed file after which the
                    // palette has colours, so the palette's undo is registered once for the run.
                    // It is registered before the cell's undo, because undo runs backwards and the
                    // drawing has to go before the colours it refers to.
                    if (!announcedNow && m_palette->UpdatePaletteList()) {
                        announcedNow = true;
                        m_palette->AddUndoCommand(nullptr);
                    }
                    InsertIntoCell(m_iterator);
                    // Moves one frame on with the same m_visIdx, so a file placed at frame 5 puts
                    // the next one at 6. A file that was not placed leaves no gap.
                    m_iterator.SetCurrentPos(m_iterator.GetCurrentFrame() + 1, m_iterator.GetCurrentPos().m_visIdx);
                    m_iterator.SetSelectionToCurrentPos();
                    showMessages();
                }
                // A file not placed lists nothing: what it met goes with it.
                m_messages.clear();
            }
        }
        // Runs for opened files whether they were placed or not, so the handle and the curves do
        // not reach the next file.
        cleanUp();
        if (placed) {
            if (progress) {
                progress->PeekAndPump();
                if (progress->Cancelled())
                    break;
            }
            continue;
        }
        if (progress)
            progress->NextStep();
    }
    // With nothing read the palette goes and the mark is cancelled, so the user gets no empty undo
    // step. If something was read, a palette that is still empty is left to the destructor.
    if (read == 0) {
        m_palette->DeletePalette();
        if (openUndoMark)
            m_undo->CancelUndoMark();
    } else if (openUndoMark) {
        m_undo->CloseUndoMark(m_undoLabel);
    }
    return read;
}

bool IM_VectorArtReader::importPlugInFile(const PL_FileSpec& file, UT_Progress* progress, bool multiLayer)
{
    IM_FrameworkImpl* framework = IM_FrameworkImpl::GetInstance();
    SDK_DrawingImporter* importer = framework->GetDrawingImporterFor(file);
    if (!importer)
        return false;
    // Declared outside the if so that it lives until the method returns and covers the whole
    // Import call below.
    std::unique_ptr<IM_CancellationAdapter> cancel;
    if (progress)
        cancel = std::make_unique<IM_CancellationAdapter>(importer, progress);
    // The project is set before the importer runs.
    framework->SetCurrentProject(m_project);
    IM_DrawingFactoryImpl factory(multiLayer, progress);
    const SDK_FileSpec spec = IM_MakeFileSpec(file.GetFilePath());
    const int result = importer->Import(spec, factory);
    if (!factory.GetResults().empty()) {
        const IM_DrawingFactoryImpl::Results results = factory.TakeResults();
        IM_DrawingFactoryImpl::InsertDrawings(m_project, m_iterator, results);
    }
    // Reached whether or not the importer produced drawings, so the palette manager is reset after
    // each plug-in run.
    framework->GetPaletteManagerImpl()->ResetUndoRedo();
    return result >= 0;
}

bool IM_VectorArtReader::importBody(eFileType type)
{
    const UT_String name = m_currentFile.GetName(true);
    IM_FileToken reader(m_file);
    const long long zero = 0;
    long long at = 0;
    const UT_String missing = tr("The file %1$S has no %2$S line: where its drawing starts cannot be found.");
    // GetTokenPosition gives the first byte of the token, so the parser will see the marker line
    // itself.
    if (!reader.GetTokenPosition("%%EndSetup", &at, &zero)) {
        UT_WarningMessage(format2(missing, name, UT_String("%%EndSetup")));
        return false;
    }
    // These two types have layers, and the search goes on from %%EndSetup to the first of them.
    // The other types start at %%EndSetup.
    if (type == eIllustrator || type == eIllustratorLayers) {
        const long long from = at;
        if (!reader.GetTokenPosition("%AI5_BeginLayer", &at, &from)) {
            UT_WarningMessage(format2(missing, name, UT_String("%AI5_BeginLayer")));
            return false;
        }
    }
    m_bodyStart = at;
    // The parser gets a handle of its own. While it runs, ProcessGradient may look up a definition
    // through m_file and move that handle's position, which would throw the parser off if both
    // shared one.
    std::FILE* input = m_currentFile.get_fs("rb");
    if (!input) {
        UT_WarningMessage(format(tr("Error Could Not Open File: %1$S"), name));
        return false;
    }
    if (std::fseek(input, static_cast<long>(m_bodyStart), SEEK_SET) != 0) {
        std::fclose(input);
        UT_WarningMessage(format(tr("Error Could Not Read File: %S"), name));
        return false;
    }
    m_refused = false;
    // One line end is used for the parser and for lineAt, so the line named in a message agrees
    // with the parser's lines.
    const char eol = reader.GetEndOfLine();
    VA_ParseStop stop;
    const int result = VA_Parse(input, eol, *this, &stop);
    if (result != 0) {
        // Nothing of a file read in part is kept.
        m_curves.clear();
        m_path.Clear();
        // Say where the drawing stopped, so the user can find the line.
        // An input that ends is named by its last line, not the empty one after it.
        const long long pos = m_bodyStart + stop.offset - (stop.atEnd && stop.offset > 0 ? 1 : 0);
        // stop.offset counts from the start of the body, hence the sum. With a body at 1000 and an
        // end at offset 200 the position is 1199, so a final line end at that byte is not counted.
        // The tests below go from the special to the general: a read failure, a value this object
        // refused, an early end, then an unexpected token.
        const UT_String line = number(lineAt(input, pos, eol));
        const UT_String token(stop.token.c_str());
        if (result == 2)
            UT_WarningMessage(format2(tr("The file %1$S could not be read past line %2$S."), name, line));
        else if (m_refused)
            UT_WarningMessage(format3(tr("The file %1$S holds a value out of range on line %2$S, at %3$S."), name,
                                      line, token));
        else if (stop.atEnd)
            UT_WarningMessage(format2(tr("The file %1$S ends on line %2$S before its drawing is complete."), name,
                                      line));
        else
            UT_WarningMessage(format3(tr("The file %1$S cannot be read: line %2$S has %3$S where it is not expected."),
                                      name, line, token));
        // lineAt reads this handle again from the start, so it is closed after the message, not
        // before.
        std::fclose(input);
        return false;
    }
    std::fclose(input);
    return true;
}

void IM_VectorArtReader::showMessages()
{
    if (m_messages.empty())
        return;
    UT_String text = tr("Illustrator");
    for (const UT_String& m : m_messages) {
        text += UT_String("- ");
        text += m;
        text += UT_String("\r");
    }
    UT_MessageBox(UT_MessageHandler::kWarning, tr("Error"), text, UT_String(), UT_String(), UT_String());
    // Each file lists what it held, not what earlier files held.
    m_messages.clear();
}

// ---- header ----

bool IM_VectorArtReader::IsPdfFile()
{
    std::FILE* file = m_currentFile.get_fs("rb");
    // A file that does not open counts as no PDF; OpenFile then fails on it as well and it is
    // skipped.
    if (!file)
        return false;
    std::string line;
    {
        // The reader holds the handle without closing it, so its scope ends before fclose.
        IM_FileToken reader(file);
        const long long from = 0;
        long long to = 0;
        reader.GetLine(&from, line, &to);
    }
    std::fclose(file);
    return line.find("%PDF") != std::string::npos;
}

bool IM_VectorArtReader::ReadHeaderTokens(eFileType& type)
{
    type = eNeither;
    const UT_String name = m_currentFile.GetName(true);
    if (!m_file)
        return false;
    IM_FileToken reader(m_file);
    const long long zero = 0;
    long long to = 0;
    std::string line;
    reader.GetLine(&zero, line, &to);
    // The mark may stand anywhere in the first line, so bytes in front of it do no harm.
    if (line.find("%!PS-Adobe") == std::string::npos) {
        UT_WarningMessage(format2(tr("The file %1$S is not an Illustrator file: its first line has no %2$S."), name,
                                  UT_String("%!PS-Adobe")));
        return false;
    }
    long long at = 0;
    if (!reader.GetTokenPosition("%%Creator:", &at, &zero)) {
        UT_WarningMessage(format2(tr("The file %1$S is not an Illustrator file: it has no %2$S line."), name,
                                  UT_String("%%Creator:")));
        return false;
    }
    // at is where the token starts, so line begins with "%%Creator:", whose 10 characters are cut
    // off in the message further down.
    reader.GetLine(&at, line, &to);
    if (line.find("Illustrator") != std::string::npos) {
        type = eIllustrator;
    } else if (line.find("FreeHand") != std::string::npos) {
        type = eFreeHand;
    } else if (line.find("GNU libplot") != std::string::npos) {
        // The converters packaged for this system (pstoedit's plot-ai and
        // ps2ai, plotutils) write the Illustrator format under their own name.
        type = eIllustratorLayers;
    } else if (line.find("ps2ai.ps") != std::string::npos) {
        type = eIllustratorNoLayers;
    } else {
        UT_WarningMessage(format2(tr("The file %1$S is not an Illustrator or Freehand file: its creator is %2$S."), name,
                                  UT_String(trimmed(line.substr(std::min<size_t>(line.size(), 10))).c_str())));
        return false;
    }
    // Other creators have no version check. The number is read with bracketed text passed over, so
    // "Illustrator(TM) 7.0" gives 7.0; both limits are included.
    if (type == eIllustrator) {
        float version = 0.0f;
        if (!IM_FileToken::GetFloatFromString(line, 1, &version, '(', ')')) {
            UT_WarningMessage(format(tr("Could not read Illustrator version for file %1$S."), name));
            return false;
        }
        if (version < kMinVersion || version > kMaxVersion) {
            UT_WarningMessage(format2(tr("The file %1$S was written by Illustrator %2$S: versions 5 to 8 are read."),
                                      name, UT_String(QString::number(version, 'g', 4).toUtf8().constData())));
            return false;
        }
    }
    return true;
}

// ---- colours ----

void IM_VectorArtReader::SetColor(ColorStyle style, const IM_CMYK* cmyk, const CM_Rgba* rgba)
{
    if (!cmyk)
        return;
    // The lookup goes by CMYK, so a later call with an equal CMYK value but another RGBA value
    // gets the colour stored first.
    if (!m_palette->IsInMap(cmyk))
        m_palette->InsertIntoMapAndPalette(UT_String(), cmyk, rgba);
    // Empty when the insertion failed. The fill then becomes none, while the stroke keeps its
    // earlier colour, as SetStrokeColor ignores an empty reference.
    const UT_SharedPtr<GR_Color> colour = m_palette->GetSmartPtrFromMap(cmyk);
    if (style == eStroke)
        SetStrokeColor(colour);
    else if (style == eFill)
        m_fill = colour;
}

void IM_VectorArtReader::SetColor(ColorStyle style, const CM_Rgba* rgba)
{
    if (!rgba)
        return;
    // This can also find a colour that came in as CMYK and has the same RGBA value, so no second
    // palette entry is made for it.
    if (!m_palette->IsInMap(rgba))
        m_palette->InsertIntoMapAndPalette(UT_String(), nullptr, rgba);
    const UT_SharedPtr<GR_Color> colour = m_palette->GetSmartPtrFromMap(rgba);
    if (style == eStroke)
        SetStrokeColor(colour);
    else if (style == eFill)
        m_fill = colour;
}

void IM_VectorArtReader::SetStrokeColor(const UT_SharedPtr<GR_Color>& colour)
{
    if (colour)
        m_lineStyle.SetColorID(colour->GetColorID());
}

// ---- paths ----

void IM_VectorArtReader::ClearPath() { m_path.Clear(); }

void IM_VectorArtReader::InsertPointIntoPath(double x, double y, bool onCurve)
{
    // Moves the origin first and scales afterwards. ProcessGradient applies the same map to
    // gradients, so the two must change together or fills slip against their outlines.
    const double px = (x - kOriginX) * kScale;
    const double py = (y - kOriginY) * kScale;
    // A point beyond what a drawing may hold, or a path longer than a path
    // may be, ends the file as unreadable.
    if (!inRange(px) || !inRange(py) || m_path.GetNumPoints() >= GR_BezierPath2d::kMaxPoints) {
        refuse();
        return;
    }
    m_path.Append(GR_Point2d(px, py), onCurve);
}

void IM_VectorArtReader::RepeatPointOnPath(bool onCurve)
{
    // Copies the stored point, which is already in drawing coordinates; sending it through
    // InsertPointIntoPath would shift and scale it twice. An empty path has nothing to repeat and
    // is left as it is.
    const unsigned n = m_path.GetNumPoints();
    if (n == 0)
        return;
    if (n >= GR_BezierPath2d::kMaxPoints) {
        refuse();
        return;
    }
    m_path.Append(m_path.GetPoint(n - 1), onCurve);
}

void IM_VectorArtReader::SetLineType(int type)
{
    m_lineStyle.SetLineType(static_cast<GR_LineStyle::LineType>(type));
}

void IM_VectorArtReader::SetLineThickness(float thickness)
{
    // NaN is refused here too, and the earlier thickness stays.
    if (!inRange(thickness)) {
        refuse();
        return;
    }
    m_lineStyle.SetThickness(thickness);
}

void IM_VectorArtReader::AddCurveToList(bool fill, bool)
{
    auto stroke = std::make_unique<GR_StrokeData>();
    // The path is copied and stays current, so it can be used again until ClearPath. The line
    // style is copied as well, and later changes do not reach this curve.
    stroke->GetPath() = m_path;
    stroke->SetLineStyle(m_lineStyle);
    // Side 0 takes the fill and side 1 stays empty. A curve that is not filled has no colour on
    // either side.
    const UT_SharedPtr<GR_Color> side = fill ? m_fill : UT_SharedPtr<GR_Color>();
    stroke->SetColor(side, 0);
    stroke->SetColor(UT_SharedPtr<GR_Color>(), 1);
    std::unique_ptr<GR_StrokeData> closing;
    const unsigned n = m_path.GetNumPoints();
    if (n > 0) {
        const GR_Point2d first = m_path.GetPoint(0);
        const GR_Point2d last = m_path.GetPoint(n - 1);
        // An open path gets an unpainted straight piece from its last point to its first, so that
        // the fill has a closed border. For (0,0), (10,0), (10,10) it runs from (10,10) to (0,0),
        // going on in the path's direction, which keeps the fill on side 0. A path that ends
        // exactly on its first point, or has one point, needs none.
        if (first.x != last.x || first.y != last.y) {
            closing = std::make_unique<GR_StrokeData>();
            closing->GetPath().Append(last, true);
            closing->GetPath().Append(first, true);
            closing->SetColor(side, 0);
            closing->SetColor(UT_SharedPtr<GR_Color>(), 1);
            closing->SetLineStyle(GR_LineStyle(GR_LineStyle::NoLine, CM_ColorId_t(0), 1.0f, true));
        }
    }
    CurveItem item;
    item.stroke = std::move(stroke);
    // Taken now, because the parser may end the compound before the drawing is built.
    item.compound = m_compound;
    item.group = m_group;
    m_curves.emplace_back(std::move(item), std::move(closing));
}

// ---- gradients ----

void IM_VectorArtReader::ProcessGradient(const std::string& name, float xOrigin, float yOrigin, float angle,
                                         float length, const GR_Vector2d& ab, const GR_Vector2d& cd,
                                         const GR_Point2d& txty)
{
    const UT_String key(name);
    // The definition is read at the first use of the name and comes from the palette's table
    // afterwards. If it is missing or unreadable, the current fill stays.
    if (!m_palette->IsGradientInMap(key) && !extractGradient(name, key))
        return;
    const GR_Point2d p1(xOrigin, yOrigin);
    // The second point lies at the given length and angle from the origin: from (10,20) with 90
    // degrees and length 50 it is (10,70).
    const double theta = static_cast<double>(angle) * std::numbers::pi / 180.0;
    const GR_Point2d p2(p1.x + length * std::cos(theta), p1.y + length * std::sin(theta));
    // The factors work from left to right. The ramp is moved so that its origin is at zero, the
    // instance matrix acts there, and its translation brings the origin back. The flipped signs of
    // ab.y, cd.x and txty.y are that matrix with the y axis reversed on both sides. The last two
    // factors equal InsertPointIntoPath: x * kScale - kOriginX * kScale is (x - kOriginX) *
    // kScale.
    const GR_Matrix2x3 placement =
        GR_Color::CalculateMatrixFrom2Point(p1, p2) * GR_Matrix2x3::CreateTranslate(GR_Vector2d(-xOrigin, -yOrigin)) *
        GR_Matrix2x3(GR_Vector2d(ab.x, -ab.y), GR_Vector2d(-cd.x, cd.y),
                     GR_Point2d(txty.x + xOrigin, yOrigin - txty.y)) *
        GR_Matrix2x3::CreateScale(GR_Vector2d(kScale, kScale)) *
        GR_Matrix2x3::CreateTranslate(GR_Vector2d(-kOriginX * kScale, -kOriginY * kScale));
    // A placement that is not a finite map cannot be stored or drawn.
    for (double v : {placement.a, placement.b, placement.c, placement.d, placement.e, placement.f}) {
        if (!std::isfinite(v)) {
            refuse();
            return;
        }
    }
    // The fill is replaced only once the palette has taken the gradient, so a failure keeps the
    // previous one.
    UT_SharedPtr<GR_Color> colour;
    if (m_palette->InsertGradientIntoPalette(placement, key, colour))
        m_fill = colour;
}

int IM_VectorArtReader::GetColorStyleFromString(const std::string& line)
{
    // Finds the style as the fourth word from the end: in "0.5 0 50 100 Bs" the fourth blank from
    // the right stands before the 0, so the result is 0. A line with fewer than four blanks gives
    // -1, which readGradient rejects.
    int spaces = 0;
    for (size_t i = line.size(); i-- > 0;) {
        if (line[i] == ' ' && ++spaces == 4)
            return std::atoi(line.c_str() + i + 1);
    }
    return -1;
}

void IM_VectorArtReader::collectGradientDefinitions()
{
    // Set before the pass, so the file is walked once even if it has no gradients; cleanUp clears
    // it for the next file.
    m_gradientsCollected = true;
    m_gradientLines.clear();
    if (!m_file)
        return;
    IM_FileToken reader(m_file);
    const std::string marker(kGradientMarker);
    std::string line;
    for (long long pos = 0;;) {
        long long next = pos;
        reader.GetLine(&pos, line, &next);
        if (next == pos)
            break;
        // Every name a search for marker + name would find on this line: each
        // prefix of the text after a marker that runs from '(' to a ')'.
        for (size_t m = line.find(marker); m != std::string::npos; m = line.find(marker, m + 1)) {
            const size_t start = m + marker.size();
            if (start >= line.size() || line[start] != '(')
                continue;
            // The key keeps its brackets, so lookups must pass them too. "(Sky (2))" yields "(Sky
            // (2)" and "(Sky (2))", and the full name is found although it contains a ')'. emplace
            // keeps the first position when a name comes twice.
            for (size_t close = line.find(')', start + 1); close != std::string::npos;
                 close = line.find(')', close + 1))
                m_gradientLines.emplace(line.substr(start, close - start + 1), pos + static_cast<long long>(m));
        }
        pos = next;
    }
}

std::optional<IM_GradientContainer> IM_VectorArtReader::readGradient(long long at)
{
    IM_FileToken reader(m_file);
    std::string line;
    long long to = at;
    // The marker's own line is passed over; the line behind it holds the kind and the number of
    // stops.
    reader.GetLine(&at, line, &to);
    long long pos = to;
    reader.GetLine(&pos, line, &to);
    pos = to;
    float header[2];
    // A bracketed name in this line is skipped, so "(Sky) 1 3 Bd" reads as 1 and 3: a radial
    // gradient with 3 stops.
    if (!IM_FileToken::GetFloatFromString(line, 2, header, '(', ')'))
        return std::nullopt;
    IM_GradientContainer gradient;
    gradient.kind = header[0] == 0.0f ? 1 : 2;
    // A count that is not finite becomes 0, and the cap keeps the cast below within range. A count
    // of 0 or less ends in an empty gradient, which is rejected at the end.
    const float stops = std::isfinite(header[1]) ? std::min(header[1], 1e9f) : 0.0f;
    bool ended = false;
    // The count is an upper limit: with 3 announced and 2 present before the end marker, the
    // gradient has 2 stops.
    for (long long i = 0; i < static_cast<long long>(stops) && !ended; ++i) {
        // The stop's line, or the end of the definition, or of the file.
        bool found = false;
        for (;;) {
            long long next = pos;
            reader.GetLine(&pos, line, &next);
            if (next == pos) {
                ended = true;
                break;
            }
            pos = next;
            // Tested before the stop, so the search cannot run on into the next definition.
            if (line.find("%AI5_EndGradient") != std::string::npos) {
                ended = true;
                break;
            }
            if (line.find("Bs") != std::string::npos) {
                found = true;
                break;
            }
        }
        if (!found)
            break;
        float v[10];
        CM_Rgba colour;
        float ramp = 0.0f;
        // The style tells how many numbers stand before the middle and ramp values, and the ramp
        // is the last one read. A stop that does not read rejects the whole gradient, so no
        // gradient is kept with a stop missing inside it.
        switch (GetColorStyleFromString(line)) {
        case 0:
            if (!IM_FileToken::GetFloatFromString(line, 4, v, '(', ')'))
                return std::nullopt;
            // Grey runs the other way from black: v[0] = 1 is white and asks for 1 - 1 = 0 black.
            colour = IM_CMYK(0, 0, 0, VA_ColorByte(1.0f - v[0], 255.0f)).CmykToRgba();
            ramp = v[3];
            break;
        case 1:
            if (!IM_FileToken::GetFloatFromString(line, 7, v, '(', ')'))
                return std::nullopt;
            colour = IM_CMYK(VA_ColorByte(v[0], 255.0f), VA_ColorByte(v[1], 255.0f), VA_ColorByte(v[2], 255.0f),
                             VA_ColorByte(v[3], 255.0f))
                         .CmykToRgba();
            ramp = v[6];
            break;
        case 2:
            if (!IM_FileToken::GetFloatFromString(line, 10, v, '(', ')'))
                return std::nullopt;
            // The first four of the ten numbers are passed over, and the RGB values at 4 to 6 give
            // the colour.
            colour = CM_Rgba(VA_ColorByte(v[4], 255.0f), VA_ColorByte(v[5], 255.0f), VA_ColorByte(v[6], 255.0f), 255);
            ramp = v[9];
            break;
        default:
            return std::nullopt;
        }
        // A stop lies on the ramp: positions outside it are held at its ends.
        if (!std::isfinite(ramp))
            return std::nullopt;
        // The ramp is a percentage: 25 becomes 0.25, and 130 is held at 1.0.
        const double position = std::clamp(static_cast<double>(ramp) / 100.0, 0.0, 1.0);
        gradient.stops.emplace_back(position, colour);
    }
    if (gradient.stops.empty())
        return std::nullopt;
    return gradient;
}

bool IM_VectorArtReader::ExtractGradientInfo(const UT_String& name) { return extractGradient(name.utf8(), name); }

bool IM_VectorArtReader::extractGradient(const std::string& raw, const UT_String& name)
{
    if (!m_file || raw.empty())
        return false;
    // The pass over the file waits for the first gradient that is used, so a file without one does
    // not pay for it.
    if (!m_gradientsCollected)
        collectGradientDefinitions();
    const auto found = m_gradientLines.find(raw);
    if (found == m_gradientLines.end())
        return false;
    std::optional<IM_GradientContainer> gradient = readGradient(found->second);
    // A definition that does not read is not read again for the next instance.
    m_gradientLines.erase(found);
    if (!gradient)
        return false;
    // The palette takes the container over and cuts it to its limit of stops, so the stored
    // gradient can be shorter than the one read.
    m_palette->InsertIntoGradMap(name, new IM_GradientContainer(std::move(*gradient)));
    return true;
}

void IM_VectorArtReader::SetCompound(bool on)
{
    // A new group begins only on the change from off to on. The calls on, on, off, on start two
    // groups, and InsertIntoDrawing tells two neighbouring compounds apart by that number.
    if (on && !m_compound)
        ++m_group;
    m_compound = on;
}

void IM_VectorArtReader::AddErrorMsg(const UT_String& text)
{
    // A text is listed once per file, at the place where it was first met.
    for (const UT_String& m : m_messages)
        if (m == text)
            return;
    m_messages.push_back(text);
}

// ---- drawing and cell ----

GR_VectorDrawingObj* IM_VectorArtReader::InsertIntoDrawing(AS_CellIterator& iterator)
{
    auto* drawing = new GR_VectorDrawingObj();
    CGraphicOps ops;
    // The palettes are attached before strokes are inserted, since the strokes refer to colours by
    // palette entries.
    ops.AttachPalettes(m_paletteList, sceneOf(iterator));
    GR_DrawingAccess access(&ops);
    access.SetCurrentDrawing(drawing);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    GR_Layer* layer = nullptr;
    int group = -1;
    for (const Curve& curve : m_curves) {
        // A curve outside a compound gets a layer of its own, and the curves of one group share
        // one. For a plain curve, two of group 1, one of group 2 and a plain one, the layers are
        // 1, 2, 2, 3, 4.
        if (!layer || !curve.first.compound || curve.first.group != group)
            layer = access.CreateLayerAbove(GR_Layer::ImportedArt, nullptr);
        group = curve.first.compound ? curve.first.group : -1;
        // A lone point paints nothing.
        if (curve.first.stroke->GetNumPoints() >= 2)
            access.Insert(*curve.first.stroke, layer);
        // The closing piece goes into the layer of its curve, where the two together border the
        // fill.
        if (curve.second)
            access.Insert(*curve.second, layer);
    }
    // The operations end while the drawing is still set; it is detached from the access before it
    // is handed to the caller.
    access.EndOperations(true);
    access.SetCurrentDrawing(nullptr);
    return drawing;
}

void IM_VectorArtReader::InsertIntoCell(AS_CellIterator& iterator)
{
    if (!m_project)
        return;
    iterator.SetSelectionToCurrentPos();
    DD_DropMode mode;
    mode.SetWriteMode(DD_DropMode::kInsert);
    mode.SetReadMode(DD_DropMode::kRemove);
    // The cell has to exist before GetDrawing can return it, so this command runs first. If it
    // fails or yields no cell, no drawing is built.
    DC_CreateCellsCommand create(m_project, true, 1, true, iterator, mode, sceneOf(iterator));
    if (!m_undo->ExecuteCommand(&create, m_undoLabel))
        return;
    AS_DopeSheetDrawingObj* cell = iterator.GetDrawing();
    if (!cell)
        return;
    GR_VectorDrawingObj* drawing = InsertIntoDrawing(iterator);
    // The drawing already in the cell is deleted before the new one is set.
    cell->DeleteDrawing();
    cell->SetDrawingObj(drawing);
    // Recorded after the drawing is in place and under the same label as the cell command.
    m_undo->AddUndo(new DC_RemoveDrawingCommand(m_project, true, iterator, sceneOf(iterator)), m_undoLabel);
}
