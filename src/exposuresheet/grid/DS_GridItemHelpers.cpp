#include "exposuresheet/grid/DS_GridItemHelpers.h"

#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/sound/AS_SoundLevel.h"
#include "exposuresheet/grid/DS_DopeSheetGridItem.h"
#include "gui/fields/GUT_LineEdit.h"

#include <QRegularExpressionValidator>

const QString& DS_GridItem::CellNamePattern()
{
    static const QString pattern = QStringLiteral("^[^.*/\\\\<>:?\"|]*$");
    return pattern;
}

namespace {

QWidget* NameEditor(QWidget* parent, const UT_String& text)
{
    auto* edit = new GUT_LineEdit(parent, QString());
    edit->setText(text.ToQString());
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(DS_GridItem::CellNamePattern()), edit));
    return edit;
}

class ElementHelper : public DS_GridItemTypeHelperAbstract {
public:
    QString TopContextMenuName(AS_DopeSheetLevelObj*) override { return QStringLiteral("elementTop"); }
};

class DrawingHelper : public ElementHelper {
public:
    void PaintLevel(QPainter& painter, const QRect& cell, AS_DopeSheetLevelObj* level, int frame) override
    {
        Item()->PaintDrawingLevel(painter, cell, level, frame);
    }
    QWidget* CreateEditor(QWidget* parent, AS_DopeSheetLevelObj* level, int frame) override
    {
        return NameEditor(parent, Item()->GetEditableDrawingText(level, frame));
    }
};

class VectorHelper : public DrawingHelper {
public:
    QString ContextMenuName(AS_DopeSheetLevelObj*, int) override { return QStringLiteral("drawing"); }
};

class BitmapHelper : public DrawingHelper {
public:
    QString ContextMenuName(AS_DopeSheetLevelObj*, int) override { return QStringLiteral("image"); }
};

class MediaHelper : public ElementHelper {
public:
    void PaintLevel(QPainter& painter, const QRect& cell, AS_DopeSheetLevelObj* level, int frame) override
    {
        Item()->PaintMediaLevel(painter, cell, level, frame);
    }
    QWidget* CreateEditor(QWidget*, AS_DopeSheetLevelObj*, int) override { return nullptr; }
    QString ContextMenuName(AS_DopeSheetLevelObj*, int) override { return QStringLiteral("media"); }
};

class SoundHelper : public DS_GridItemTypeHelperAbstract {
public:
    void PaintLevel(QPainter& painter, const QRect& cell, AS_DopeSheetLevelObj* level, int frame) override
    {
        Item()->PaintSoundLevel(painter, cell, level, frame);
    }
    QWidget* CreateEditor(QWidget* parent, AS_DopeSheetLevelObj* level, int frame) override
    {
        // Only lip-sync cells carry a name to edit.
        auto* sound = dynamic_cast<AS_SoundLevel*>(level);
        if (!sound || sound->GetSoundCellType(frame) != 0)
            return nullptr;
        return NameEditor(parent, Item()->GetEditableSoundText(level, frame));
    }
    QString ContextMenuName(AS_DopeSheetLevelObj* level, int) override
    {
        return lipSync(level) ? QStringLiteral("lipsync") : QStringLiteral("sound");
    }
    QString TopContextMenuName(AS_DopeSheetLevelObj* level) override
    {
        return lipSync(level) ? QStringLiteral("lipsyncTop") : QStringLiteral("soundTop");
    }

private:
    static bool lipSync(AS_DopeSheetLevelObj* level)
    {
        auto* sound = dynamic_cast<AS_SoundLevel*>(level);
        return sound && sound->ContainLipSync();
    }
};

} // namespace

GUT_HelperFactory& GUT_HelperFactory::Instance()
{
    static GUT_HelperFactory instance;
    return instance;
}

DS_GridItemTypeHelperAbstract* GUT_HelperFactory::GetGridItemHelper(const AS_DopeSheetLevelType& kind,
                                                                    const DS_DopeSheetGridItem* item)
{
    auto it = m_helpers.find(kind.Get());
    if (it == m_helpers.end()) {
        std::unique_ptr<DS_GridItemTypeHelperAbstract> made;
        switch (kind.Get()) {
        case AS_DopeSheetLevelType::kVectorDrawing:
        case AS_DopeSheetLevelType::kPage: made = std::make_unique<VectorHelper>(); break;
        case AS_DopeSheetLevelType::kBitmap: made = std::make_unique<BitmapHelper>(); break;
        case AS_DopeSheetLevelType::kSound: made = std::make_unique<SoundHelper>(); break;
        case AS_DopeSheetLevelType::kMediaLink: made = std::make_unique<MediaHelper>(); break;
        default: break; // not a grid column: remembered as none
        }
        it = m_helpers.emplace(kind.Get(), std::move(made)).first;
    }
    DS_GridItemTypeHelperAbstract* helper = it->second.get();
    if (helper)
        helper->SetItem(item);
    return helper;
}
