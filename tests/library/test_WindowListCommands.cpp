// The item list's commands in a real window over a project with a local
// library: renaming, deleting, drags out and drops in, imports of files,
// copying a drawing into the frame and template editing; each change one
// undo step that gives the library's stored bytes back.

#include "BrowserEnv.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/sound/SE_SoundBuffer.h"
#include "document/storage/DB_ErrorLog.h"
#include "edittools/selection/DT_DrawingSelection.h"
#include "gui/commands/GUT_CmdUI.h"
#include "library/items/TB_SwfTest.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "support/RunQueueClock.h"

#include <QDataStream>
#include <QTest>

using namespace lb_test;

namespace {

std::string Text(const UT_String& text) { return text.utf8(); }

// A small SWF movie: header, one ShowFrame, and a Protect tag when asked.
void WriteSwf(const std::string& path, bool protect)
{
    QByteArray body;
    body.append(char(0x00)); // an empty frame rectangle (5 bits of 0)
    body.append(char(0x00)).append(char(0x0C)); // frame rate 12
    body.append(char(0x01)).append(char(0x00)); // one frame
    auto tag = [&](int code) {
        const quint16 header = quint16(code << 6);
        body.append(char(header & 0xFF)).append(char(header >> 8));
    };
    if (protect)
        tag(24);
    tag(1);
    tag(0);
    QByteArray file("FWS");
    file.append(char(6));
    const quint32 length = quint32(8 + body.size());
    for (int i = 0; i < 4; ++i)
        file.append(char((length >> (8 * i)) & 0xFF));
    file.append(body);
    WriteFile(path, file.toStdString());
}

// What the SWF library answers: an SWF is protected when its tags hold a
// Protect tag (code 24).
bool SwfExtension(const UT_String& extension) { return extension.ToQString().compare("swf", Qt::CaseInsensitive) == 0; }
bool SwfProtected(const PL_FileSpec& file)
{
    const std::string bytes = ReadFile(file.GetFilePath().utf8());
    if (bytes.size() < 13 || bytes.compare(0, 3, "FWS") != 0)
        return true;
    size_t at = 8 + 1 + 4; // header, the empty rectangle, rate and count
    while (at + 2 <= bytes.size()) {
        const unsigned header = unsigned(uint8_t(bytes[at])) | (unsigned(uint8_t(bytes[at + 1])) << 8);
        const unsigned code = header >> 6;
        unsigned length = header & 0x3F;
        at += 2;
        if (length == 0x3F) {
            if (at + 4 > bytes.size())
                return true;
            length = unsigned(uint8_t(bytes[at])) | unsigned(uint8_t(bytes[at + 1])) << 8;
            at += 4;
        }
        if (code == 24)
            return true;
        if (code == 0)
            return false;
        at += length;
    }
    return true;
}

// The media gateway's double: WAVE sounds only.
class WaveSounds : public SE_SoundPlayerManagerAbstract {
public:
    bool IsFormatSupported(const UT_String& extension) override
    {
        return extension.ToQString().compare("wav", Qt::CaseInsensitive) == 0;
    }
};

// The list whose second imported file cannot be stored.
class FailingSecondList : public TB_RightListCtrl {
public:
    using TB_RightListCtrl::TB_RightListCtrl;
    int made = 0;

protected:
    TB_Node* MakeImportNode(TB_CatalogNode& catalog, const PL_FileSpec& file) override
    {
        if (++made == 2)
            CDatabaseManager::GetErrorLog()->AddErrorMessage(UT_String("disk full"));
        return TB_RightListCtrl::MakeImportNode(catalog, file);
    }
};

class WindowListCommands : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(640, 480);
        list = new TB_RightListCtrl(items, nullptr, window.get(), nullptr, false);
        list->setGeometry(0, 0, 400, 460);
        Connect(list);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        tree.selected = local->GetId();
    }
    void TearDown() override
    {
        TB_SwfTest::Install(nullptr, nullptr);
        window.reset();
        BrowserFixture::TearDown();
    }
    void Connect(TB_RightListCtrl* l)
    {
        l->ConnectToAnimationSet(project.get());
        l->SetLeftPane(&tree);
    }
    void ShowLocal(TB_RightListCtrl* l = nullptr)
    {
        (l ? l : list)->Update(items.Add(TB_ItemElem(local)));
    }
    void Select(const std::string& name)
    {
        TB_RightListCtrlItem* item = Named(*list, name);
        ASSERT_NE(item, nullptr) << name;
        list->setCurrentItem(item);
        list->setSelected(item, true);
    }
    UT_UndoRedoManager& Undo() { return *project->GetUndoRedoManager(); }
    std::vector<std::string> Children(TB_CatalogNode* catalog) const
    {
        std::vector<std::string> names;
        for (auto it = catalog->Begin(); it != catalog->End(); ++it)
            names.push_back(Text((*it)->GetName()));
        return names;
    }
    const UT_RecordingMessageHandler::Record* LastMessage() const
    {
        return messages.records.empty() ? nullptr : &messages.records.back();
    }

    std::unique_ptr<QWidget> window;
    TB_RightListCtrl* list = nullptr;
    SelectingTree tree;
};

TEST_F(WindowListCommands, RenamingAnItemIsOneStepOrAWarningAndRenamingAgain)
{
    AddImage(local, "Pic.png", Qt::green);
    AddImage(local, "Tree.png", Qt::blue);
    ASSERT_TRUE(Save());
    ShowLocal();
    struct Row {
        const char* typed;
        bool duplicatesAllowed;
        const char* renamed; // null: refused with the warning
        const char* warning;
    };
    const Row rows[] = {
        {"Sky", false, "Sky.png", nullptr},                 // no dot: the item's extension is appended
        {"Night.jpeg", false, "Night.jpeg", nullptr},       // a dot: kept as typed
        {"a.b*c", false, "a.b*c", nullptr},                 // only the part before the last dot is checked
        {"Bad<Name", false, nullptr, "Invalid character : \\ / : * ? < > \" | ."},
        {"Ba:d.png", false, nullptr, "Invalid character : \\ / : * ? < > \" | ."},
        {"Tree.png", false, nullptr, "This name is already in use."},
        {"", false, nullptr, "Please specify a filename."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        list->SetDuplicateNamesAllowed(row.duplicatesAllowed);
        TB_RightListCtrlItem* item = Named(*list, "Pic.png");
        ASSERT_NE(item, nullptr);
        const std::string before = StoredBytes(*local);
        const size_t steps = Undo().GetUndoCount();
        messages.records.clear();
        list->OnItemRenamed(item, 0, QString::fromUtf8(row.typed));
        if (row.renamed) {
            EXPECT_TRUE(messages.records.empty());
            EXPECT_EQ(Children(local), (std::vector<std::string>{row.renamed, "Tree.png"}));
            EXPECT_TRUE(Named(*list, row.renamed));
            ASSERT_EQ(Undo().GetUndoCount(), steps + 1);
            EXPECT_EQ(Text(Undo().GetUndoLabel()), "Rename");
            ASSERT_TRUE(Undo().Undo());
            EXPECT_EQ(StoredBytes(*local), before) << "undo gives the library's bytes back";
            EXPECT_TRUE(Named(*list, "Pic.png"));
        } else {
            const auto* shown = LastMessage();
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->type, UT_MessageHandler::kWarning);
            EXPECT_EQ(Text(shown->title), "Error Renaming File");
            EXPECT_EQ(Text(shown->text), row.warning);
            EXPECT_EQ(Undo().GetUndoCount(), steps);
            EXPECT_EQ(StoredBytes(*local), before);
            EXPECT_EQ(item->text(0).toStdString(), "Pic.png") << "the texts are set back";
            QTest::qWait(20);
            EXPECT_TRUE(list->iconView()->isRenaming() || list->iconView()->isEditing()) << "renaming again";
            list->iconView()->closePersistentEditor(list->iconView()->currentItem());
            QTest::keyClick(list->iconView(), Qt::Key_Escape);
        }
    }
}

TEST_F(WindowListCommands, RenamingADrawingToAnotherDrawingsNameIsRefused)
{
    AS_VectorGraphicLevelObj* level = AddElement("Ink", {kRed, kBlue});
    list->Update(items.Add(ElementOf(level)));
    ASSERT_EQ(list->count(), 2);
    const std::string first = list->ItemAt(0)->text(0).toStdString();
    const std::string second = list->ItemAt(1)->text(0).toStdString();
    const size_t steps = Undo().GetUndoCount();

    list->OnItemRenamed(list->ItemAt(1), 0, QString::fromStdString(first));
    const auto* shown = LastMessage();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->type, UT_MessageHandler::kInformation);
    EXPECT_EQ(Text(shown->text), "Cannot rename drawing " + first +
                                     ". A drawing with the same name already exists. Specify a different name.");
    EXPECT_EQ(Undo().GetUndoCount(), steps);

    list->OnItemRenamed(list->ItemAt(1), 0, QStringLiteral("Blue"));
    ASSERT_EQ(Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(Text(Undo().GetUndoLabel()), "Rename Drawing");
    EXPECT_TRUE(Named(*list, "Ink-Blue")) << ::testing::PrintToString(Names(*list));
    ASSERT_TRUE(Undo().Undo());
    list->OnRefresh();
    EXPECT_TRUE(Named(*list, second)) << "undo gives the name back";
}

TEST_F(WindowListCommands, DeletingSelectsTheItemBeforeTheLastAndClearsAfterTheOnly)
{
    AddImage(local, "A.png", Qt::red);
    AddImage(local, "B.png", Qt::green);
    ASSERT_TRUE(Save());
    ShowLocal();
    const std::string before = StoredBytes(*local);
    Select("B.png");
    list->DeleteSelection();
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"A.png"}));
    ASSERT_NE(list->selectedItem(), nullptr) << "the item before the deleted last one";
    EXPECT_EQ(list->selectedItem()->text(0).toStdString(), "A.png");
    EXPECT_EQ(Text(Undo().GetUndoLabel()), "Delete");

    list->DeleteSelection();
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(list->selectedItem(), nullptr) << "the only item gone: no selection";
    ASSERT_TRUE(Undo().Undo());
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(StoredBytes(*local), before);
}

TEST_F(WindowListCommands, DeletingAnExposedDrawingAsksFirst)
{
    AS_VectorGraphicLevelObj* level = AddElement("Ink", {kRed, kBlue});
    list->Update(items.Add(ElementOf(level)));
    ASSERT_EQ(list->count(), 2);
    const std::string exposed = list->ItemAt(0)->text(0).toStdString();
    list->setSelected(list->ItemAt(0), true);
    const size_t steps = Undo().GetUndoCount();

    messages.messageReply = 2; // "No"
    list->DeleteSelection();
    const auto* asked = LastMessage();
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(Text(asked->text), "This drawing is in use. Do you wish to delete it?");
    EXPECT_EQ(Text(asked->button1), "Yes");
    EXPECT_EQ(Text(asked->button2), "No");
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(Undo().GetUndoCount(), steps);

    messages.messageReply = 1; // "Yes"
    list->setSelected(list->ItemAt(0), true);
    list->DeleteSelection();
    EXPECT_EQ(list->count(), 1) << ::testing::PrintToString(Names(*list));
    ASSERT_EQ(Undo().GetUndoCount(), steps + 1);
    ASSERT_TRUE(Undo().Undo());
    list->OnRefresh();
    EXPECT_TRUE(Named(*list, exposed));

    // The drawing no cell shows goes without a question.
    messages.records.clear();
    Select(list->ItemAt(0)->text(0).toStdString() == exposed ? list->ItemAt(1)->text(0).toStdString()
                                                              : list->ItemAt(0)->text(0).toStdString());
    const size_t beforeUnexposed = Undo().GetUndoCount();
    list->DeleteSelection();
    EXPECT_TRUE(messages.records.empty());
    EXPECT_EQ(Undo().GetUndoCount(), beforeUnexposed + 1);
    EXPECT_EQ(list->count(), 1) << ::testing::PrintToString(Names(*list));
}

TEST_F(WindowListCommands, EditingATemplateAndReturningToTheScene)
{
    TB_VorlZaskTemplate* walk = AddTemplate(local, "Walk.vzt", kRed, 2);
    ASSERT_TRUE(Save());
    auto* second = new CDopeSheetObj();
    second->Initialize(project->GetNextDopeSheetId(), U("Second"), project->GetMainPaletteList());
    project->AddDopeSheet(second, -1);
    project->GetMainPaletteList()->AddNewScene(second->GetDopeSheetId());
    ShowLocal();
    Select("Walk.vzt");

    GUT_CmdUI ui;
    list->OnUpdateTbReturnToScene(&ui);
    EXPECT_FALSE(ui.IsEnabled());
    EXPECT_EQ(Text(ui.GetText()), "Return to Scene") << "no scene to name while disabled";

    project->SetCurrentDopeSheet(second, CAnimationSetObj::ProjectScene);
    list->OnContextEdit();
    ASSERT_TRUE(project->IsCurrDSaTemplate());
    ASSERT_NE(walk->GetMediaObj(false, false), nullptr);
    EXPECT_EQ(project->GetCurrentDopeSheet(), walk->GetMediaObj(false, false)->GetDopeSheet());
    list->OnUpdateTbReturnToScene(&ui);
    EXPECT_TRUE(ui.IsEnabled());
    EXPECT_EQ(Text(ui.GetText()), "Return to Scene: Second");

    // The remembered scene deleted: the first scene.
    project->DeleteDopeSheet(second->GetDopeSheetId(), false);
    list->OnUpdateTbReturnToScene(&ui);
    EXPECT_EQ(Text(ui.GetText()), "Return to Scene: Scene");
    list->OnTbReturnToScene();
    EXPECT_EQ(project->GetCurrentDopeSheet(), scene);
    EXPECT_TRUE(project->IsCurrDSaScene());

    // Deleting the template being edited returns to the first scene first.
    Select("Walk.vzt");
    list->OnContextEdit();
    ASSERT_TRUE(project->IsCurrDSaTemplate());
    list->DeleteSelection();
    EXPECT_EQ(project->GetCurrentDopeSheet(), scene);
    EXPECT_TRUE(Children(local).empty());
}

TEST_F(WindowListCommands, DraggingOutOffersTheNodesModesAndANoDropRecordsNothing)
{
    AddImage(local, "Pic.png", Qt::green);
    ASSERT_TRUE(Save());
    ShowLocal();
    Select("Pic.png");
    DT_DrawingToolManager tools(project.get());
    TB_RightListCtrl::s_drawingTools = [&] { return &tools; };
    GR_VectorDrawingObj leftOver;
    tools.GetDragPreview().object = &leftOver;
    tools.GetDragPreview().dropOption = true;

    DD_DropMode offered;
    TB_ItemId during;
    bool dragging = false;
    const size_t steps = Undo().GetUndoCount();
    list->RunDrag([&](const DD_DropMode& allowed, DD_DragObject&) {
        offered = allowed;
        during = list->GetDragItemId();
        dragging = list->IsDragging();
        DD_DropMode none;
        none.SetCopy(false);
        return none;
    });
    EXPECT_TRUE(offered.IsCopy());
    EXPECT_TRUE(offered.IsMove());
    EXPECT_TRUE(offered.IsLink());
    EXPECT_TRUE(during.IsValid());
    EXPECT_TRUE(dragging);
    EXPECT_EQ(Undo().GetUndoCount(), steps) << "no drop, no step";
    EXPECT_FALSE(list->IsDragging());
    EXPECT_FALSE(list->GetDragItemId().IsValid());
    EXPECT_EQ(tools.GetDragPreview().object, nullptr) << "the drop state is reset";
    EXPECT_FALSE(tools.GetDragPreview().dropOption);

    // A locked item offers copy and link, never move.
    ASSERT_TRUE(local->Lock(true) || local->IsLocked());
    if (local->IsLocked()) {
        DD_DropMode mode;
        ASSERT_TRUE(list->MakeDragObject(items.At(list->GetSelectedItemId()), mode));
        EXPECT_TRUE(mode.IsCopy());
        EXPECT_FALSE(mode.IsMove());
        EXPECT_TRUE(mode.IsLink());
        local->Lock(false);
    }
    TB_RightListCtrl::s_drawingTools = nullptr;
}

TEST_F(WindowListCommands, APayloadDroppedOnTheListBecomesAnItemAndACollisionIsRenamed)
{
    ASSERT_TRUE(Save());
    ShowLocal();
    DD_DropMode copy;
    copy.SetCopy(true);
    const size_t steps = Undo().GetUndoCount();
    ASSERT_TRUE(list->DropObject(copy, *Payload(kRed, 2)));
    ASSERT_EQ(list->count(), 1);
    const std::string made = list->ItemAt(0)->text(0).toStdString();
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(Text(Undo().GetUndoLabel()), "Add to catalog");
    QTest::keyClick(list->iconView(), Qt::Key_Escape);

    ASSERT_TRUE(list->DropObject(copy, *Payload(kBlue, 1)));
    ASSERT_EQ(list->count(), 2);
    const std::vector<std::string> names = Children(local);
    EXPECT_NE(names[0], names[1]) << "the second name is made unique";
    EXPECT_TRUE(list->iconView()->isRenaming() || list->iconView()->isEditing())
        << "the renamed drop is being renamed";
    QTest::keyClick(list->iconView(), Qt::Key_Escape);

    // Nothing under the left pane's selection: refused.
    tree.selected = UT_Id(0);
    EXPECT_FALSE(list->DropObject(copy, *Payload(kBlue, 1)));
}

TEST_F(WindowListCommands, ImportingFilesIsOneStepAndProtectedSwfFilesAreSkippedWithOneWarning)
{
    TB_SwfTest::Install(&SwfExtension, &SwfProtected);
    WaveSounds sounds;
    SE_SoundPlayerManagerAbstract* media = SE_SoundPlayerManagerAbstract::m_impl;
    SE_SoundPlayerManagerAbstract::m_impl = &sounds;
    struct Restore {
        SE_SoundPlayerManagerAbstract* media;
        ~Restore() { SE_SoundPlayerManagerAbstract::m_impl = media; }
    } restore{media};
    ASSERT_TRUE(Save());
    ShowLocal();
    const std::string dir = tmp.file("in");
    QDir().mkpath(QString::fromStdString(dir));
    QImage picture(16, 12, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(dir + "/Red.png")));
    QProcess sox;
    sox.start("sox", {"-n", "-r", "8000", "-c", "1", QString::fromStdString(dir + "/Beep.wav"), "synth", "0.1",
                      "sine", "440"});
    ASSERT_TRUE(vztest::WaitForFinished(sox, 30000) && sox.exitCode() == 0) << "sox makes the sound";
    WriteSwf(dir + "/Open.swf", false);
    WriteSwf(dir + "/Locked.swf", true);
    WriteSwf(dir + "/Locked2.swf", true);
    TB_VorlZaskTemplate(local, U("T.vzt"), *Payload(kRed, 1), true).SaveTemplateToDisk(F(dir + "/Walk.vzt"));

    const std::string before = StoredBytes(*local);
    const size_t steps = Undo().GetUndoCount();
    list->chooseFiles = [&](const UT_String&) {
        return std::vector<PL_FileSpec>{F(dir + "/Red.png"), F(dir + "/Locked.swf"), F(dir + "/Beep.wav"),
                                        F(dir + "/Open.swf"), F(dir + "/Walk.vzt"), F(dir + "/Locked2.swf")};
    };
    messages.records.clear();
    list->OnTbContextImportTemplate();
    EXPECT_EQ(Children(local), (std::vector<std::string>{"Red.png", "Beep.wav", "Open.swf", "Walk.vzt"}));
    ASSERT_EQ(Undo().GetUndoCount(), steps + 1) << "one step for all files";
    EXPECT_EQ(Text(Undo().GetUndoLabel()), "Import Vorl Zask Template...");
    ASSERT_EQ(messages.records.size(), 1u) << "one warning for the protected files, at the end";
    EXPECT_EQ(messages.records[0].type, UT_MessageHandler::kWarning);
    EXPECT_EQ(Text(messages.records[0].title), "Import Error");
    EXPECT_EQ(Text(messages.records[0].text), "Could not import some protected SWF files");

    ASSERT_TRUE(Undo().Undo());
    EXPECT_TRUE(Children(local).empty());
    EXPECT_EQ(StoredBytes(*local), before);
    ASSERT_TRUE(Undo().Redo());
    EXPECT_EQ(Children(local).size(), 4u);
}

// Files named as templates that are none are refused, each named with its
// reason in one error; the good template still comes in.
TEST_F(WindowListCommands, ImportTemplateRefusesFilesThatAreNoTemplateSayingWhy)
{
    ASSERT_TRUE(Save());
    ShowLocal();
    const std::string dir = tmp.file("bad");
    QDir().mkpath(QString::fromStdString(dir));
    TB_VorlZaskTemplate(local, U("T.vzt"), *Payload(kRed, 1), true).SaveTemplateToDisk(F(dir + "/Walk.vzt"));
    QFile walk(QString::fromStdString(dir + "/Walk.vzt"));
    ASSERT_TRUE(walk.open(QIODevice::ReadOnly));
    const QByteArray bytes = walk.readAll();
    QByteArray random;
    uint32_t state = 777;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1103515245u + 12345u;
        random.append(char(state >> 24));
    }
    for (const auto& [name, content] : {std::pair<const char*, QByteArray>{"random.vzt", random},
                                        {"cut.vzt", bytes.left(bytes.size() / 2)},
                                        {"empty.vzt", QByteArray()}}) {
        QFile out(QString::fromStdString(dir + "/" + name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    const std::string before = StoredBytes(*local);
    const size_t steps = Undo().GetUndoCount();
    list->chooseFiles = [&](const UT_String&) {
        return std::vector<PL_FileSpec>{F(dir + "/random.vzt"), F(dir + "/cut.vzt"), F(dir + "/empty.vzt")};
    };
    messages.records.clear();
    list->OnTbContextImportTemplate();
    EXPECT_TRUE(Children(local).empty());
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_EQ(StoredBytes(*local), before);
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].type, UT_MessageHandler::kError);
    EXPECT_EQ(Text(messages.records[0].text),
              "Cannot import file random.vzt in library: it is not a template file (its signature is wrong)\n"
              "Cannot import file cut.vzt in library: the template is damaged or cut short\n"
              "Cannot import file empty.vzt in library: the file is empty");

    list->chooseFiles = [&](const UT_String&) { return std::vector<PL_FileSpec>{F(dir + "/Walk.vzt")}; };
    messages.records.clear();
    list->OnTbContextImportTemplate();
    EXPECT_EQ(Children(local), (std::vector<std::string>{"Walk.vzt"}));
    EXPECT_TRUE(messages.records.empty());
}

TEST_F(WindowListCommands, AFileThatCannotBeStoredKeepsTheFilesBeforeItUndoableAndStops)
{
    ASSERT_TRUE(Save());
    auto* failing = new FailingSecondList(items, nullptr, window.get(), nullptr, false);
    Connect(failing);
    ShowLocal(failing);
    const std::string dir = tmp.file("three");
    for (const char* name : {"One.png", "Two.png", "Three.png"}) {
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        ASSERT_TRUE(picture.save(QString::fromStdString(dir + "/" + name)) || (QDir().mkpath(QString::fromStdString(dir)) &&
                                                                               picture.save(QString::fromStdString(dir + "/" + name))));
    }
    failing->chooseFiles = [&](const UT_String&) {
        return std::vector<PL_FileSpec>{F(dir + "/One.png"), F(dir + "/Two.png"), F(dir + "/Three.png")};
    };
    const std::string before = StoredBytes(*local);
    const size_t steps = Undo().GetUndoCount();
    failing->OnTbContextImportImage();
    EXPECT_EQ(failing->made, 2) << "the third file is never tried";
    EXPECT_EQ(Children(local), (std::vector<std::string>{"One.png"}));
    const auto* shown = LastMessage();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->type, UT_MessageHandler::kError);
    EXPECT_EQ(Text(shown->title), "Import Error");
    EXPECT_EQ(Text(shown->text), "Cannot import file Two.png in library");
    ASSERT_EQ(Undo().GetUndoCount(), steps + 1) << "the item kept is one undoable step";
    ASSERT_TRUE(Undo().Undo());
    EXPECT_TRUE(Children(local).empty());
    EXPECT_EQ(StoredBytes(*local), before);
}

TEST_F(WindowListCommands, CopyingADrawingThatCannotGoIntoTheFrameSaysWhy)
{
    AS_VectorGraphicLevelObj* level = AddElement("Ink", {kRed});
    list->Update(items.Add(ElementOf(level)));
    list->setSelected(list->ItemAt(0), true);
    AS_GlobalCellIteratorObservable.Initialize(nullptr, nullptr);
    list->OnTbCopyDrawingToScene();
    const auto* shown = LastMessage();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->type, UT_MessageHandler::kError);
    EXPECT_EQ(Text(shown->text), "Unable to copy the drawing to the current frame. Wrong Element Type.");
}

// The first drawing of a template goes to the drawing tool manager as the
// dropped drawing, its layers selected, with the list's drop option; the
// lists handed in are taken over. A payload whose first level holds no
// drawing data gives the manager none.
TEST_F(WindowListCommands, SetPreviewStrokesHandsTheFirstDrawingToTheDrawingToolManager)
{
    TB_VorlZaskTemplate* walk = AddTemplate(local, "Walk.vzt", kRed, 2);
    DT_DrawingToolManager tools(project.get());
    TB_RightListCtrl::s_drawingTools = [&] { return &tools; };
    DT_DrawingToolManager::DragPreview& preview = tools.GetDragPreview();
    TB_RightListCtrl optioned(items, nullptr, window.get(), nullptr, true);
    Connect(&optioned);
    for (TB_RightListCtrl* l : {list, &optioned}) {
        SCOPED_TRACE(l == list ? "without the drop option" : "with the drop option");
        preview.shown = true;
        std::unique_ptr<DD_DragLevelList> levels;
        std::unique_ptr<DD_DragLevelDescriptorList> descriptors;
        std::unique_ptr<DD_DragBmpList> bitmaps;
        int version = 0;
        walk->GetDragLevelList(levels, descriptors, bitmaps, version);
        ASSERT_TRUE(levels && descriptors);
        l->SetPreviewStrokes(levels, descriptors, version, false);
        EXPECT_FALSE(levels) << "the level list is taken over";
        EXPECT_FALSE(descriptors) << "the descriptor list is taken over";
        auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(l->GetPreparsedDroppedDrawObj());
        ASSERT_NE(drawing, nullptr) << "the template's first drawing was not read";
        EXPECT_GT(drawing->GetLayerCount(), 0);
        EXPECT_FALSE(preview.shown) << "the drop preview is cleared";
        EXPECT_EQ(preview.object, drawing);
        EXPECT_EQ(preview.dropOption, l == &optioned);
        ASSERT_TRUE(preview.drawingSelection);
        EXPECT_EQ(preview.drawingSelection->GetLayers().size(), size_t(drawing->GetLayerCount()))
            << "every layer is selected";

        auto none = std::make_unique<DD_DragLevelList>();
        auto noDescriptors = std::make_unique<DD_DragLevelDescriptorList>();
        l->SetPreviewStrokes(none, noDescriptors, version, false);
        EXPECT_EQ(l->GetPreparsedDroppedDrawObj(), nullptr);
        EXPECT_EQ(preview.object, nullptr);
        EXPECT_FALSE(preview.dropOption);
        ASSERT_TRUE(preview.drawingSelection);
        EXPECT_TRUE(preview.drawingSelection->IsEmpty());
    }
    TB_RightListCtrl::s_drawingTools = nullptr;
}

TEST_F(WindowListCommands, UpdateSlotsTextsAndStates)
{
    AddImage(local, "Pic.png", Qt::green);
    auto* empty = new TB_CatalogNode(local, U("Empty"), true);
    local->AddChild(empty);
    ASSERT_TRUE(Save());
    GUT_CmdUI ui;
    list->Update(items.Add(TB_ItemElem(empty)));
    list->OnUpdateClear(&ui);
    EXPECT_FALSE(ui.IsEnabled());
    EXPECT_EQ(Text(ui.GetText()), "Delete");
    ShowLocal();
    Select("Pic.png");
    list->OnUpdateClear(&ui);
    EXPECT_TRUE(ui.IsEnabled());
    EXPECT_EQ(Text(ui.GetText()), "Delete Template");
    list->OnUpdateContextRename(&ui);
    EXPECT_EQ(Text(ui.GetText()), "Rename Template");
    list->OnUpdateTbContextImportImage(&ui);
    EXPECT_TRUE(ui.IsEnabled());
    list->updateCopy(&ui);
    EXPECT_EQ(Text(ui.GetText()), "Copy Template");
    EXPECT_TRUE(ui.IsEnabled());

    AS_VectorGraphicLevelObj* level = AddElement("Ink", {kRed});
    list->Update(items.Add(ElementOf(level)));
    list->setSelected(list->ItemAt(0), true);
    list->OnUpdateClear(&ui);
    EXPECT_EQ(Text(ui.GetText()), "Delete Drawing");
    list->OnUpdateContextRename(&ui);
    EXPECT_EQ(Text(ui.GetText()), "Rename Drawing");
    EXPECT_TRUE(ui.IsEnabled());
    list->OnUpdateTbContextImportImage(&ui);
    EXPECT_FALSE(ui.IsEnabled()) << "imports go into a catalog only";
    list->OnUpdateTbCopyDrawingToScene(&ui);
    EXPECT_TRUE(ui.IsEnabled());
}

} // namespace
