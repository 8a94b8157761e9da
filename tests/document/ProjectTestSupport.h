/*
 * Builds small projects out of simple levels that really store and load, so that saving, opening
 * and font handling can be tested. ProjectTestServices creates a level class for each supported
 * kind number, and its font methods work on the drawings those levels hold. A level writes its
 * drawings inside its own record, and a flag makes that write fail on demand. The fixture holds
 * the services, the message recorder and the temporary folder that the tests share, while
 * WriteMainFile produces a main file of a chosen version without a full save.
 */
#pragma once
// Element kinds, fonts and a product configuration for the project tests.
// The element classes stand under the stored ids of the real element kinds
// while those are not linked (they register only where no class holds the
// id), so projects made here store and load through the type registry.

#include "../support/StoredTypeDoubles.h"
#include "../support/TempDir.h"
#include "DocumentTestSupport.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/store/DB_File.h"
#include "core/settings/UT_ConfigCore.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/project/AS_ProjectServices.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDatabaseManager.h"
#include "document/project/CDopeSheetObj.h"
#include "document/storage/DB_ErrorLog.h"
#include "document/storage/DB_FileIO.h"
#include "document/storage/DB_SaveLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>

// A drawing that uses some fonts.
class ProjectTestDrawing : public CPersistentObjBase {
public:
    void Store(CPersistentStore& s) const override
    {
        // The set holds each font once and in ascending order, so equal sets give equal bytes. The
        // modified flag is not stored.
        s << static_cast<uint32_t>(fonts.size());
        for (unsigned int f : fonts)
            s << f;
    }
    void Load(CPersistentStore& s) override
    {
        // Fonts are added to those already present, so load into a fresh drawing to get exactly
        // the stored set.
        const uint32_t n = s.ReadCount(4);
        for (uint32_t i = 0; i < n; ++i) {
            unsigned int f = 0;
            s >> f;
            fonts.insert(f);
        }
    }
    std::set<unsigned int> fonts;
    bool modified = false;
};

// An element of one kind; vector and page elements carry their drawings
// inline. failStore makes its record throw (a failing drawing).
template <int Kind>
class ProjectTestLevel : public AS_ClonableLevel {
public:
    ProjectTestLevel() : AS_ClonableLevel(nullptr, AS_DopeSheetLevelType(Kind)) {}
    // The same number serves as the id of the new common part and of the level, which makes the
    // two easy to match in a test.
    ProjectTestLevel(int id, const UT_String& name)
        : AS_ClonableLevel(new TestCommonLevel(AS_CommonLevelId(id)), DopeSheetLevelId(id), AS_DopeSheetLevelType(Kind))
    {
        SetLevelName(name);
    }
    void Store(CPersistentStore& s) const override
    {
        // Thrown before the first write, so this level adds no bytes of its own before the save
        // fails.
        if (failStore)
            throw DB_Exception("Unable to write the drawing");
        AS_ClonableLevel::Store(s);
        // Each drawing writes its bare fields without a type id; Load can do without one because
        // it creates ProjectTestDrawing itself.
        s << static_cast<uint32_t>(drawings.size());
        for (const auto& d : drawings)
            d->Store(s);
        s << cameraWidth << cameraHeight;
    }
    void Load(CPersistentStore& s) override
    {
        AS_ClonableLevel::Load(s);
        const uint32_t n = s.ReadCount(4);
        for (uint32_t i = 0; i < n; ++i) {
            drawings.push_back(std::make_unique<ProjectTestDrawing>());
            drawings.back()->Load(s);
        }
        s >> cameraWidth >> cameraHeight;
    }
    void ClearModifiedFlag(bool) override {}
    // Frames start at 0, so last = 9 gives a range of 10, and the initial -1 gives an empty range
    // of 0.
    long Range() const override { return last + 1; }
    long FirstFrame() const override { return 0; }
    long LastFrame() const override { return last; }
    long LastDrawableFrame() const override { return last; }
    DD_DragDataStore* CreateLevelProperties() override { return nullptr; }
    // Counts the request and leaves the disk alone.
    void DeleteAllFiles() override { ++filesDeleted; }
    AS_ClonableLevel* Clone(const DopeSheetLevelId& id, bool) override
    {
        // The clone is linked to this level as its brother, but drawings, camera size and last
        // frame are not copied.
        auto* clone = new ProjectTestLevel();
        clone->SetLevelId(id);
        clone->SetCloneBrother(this);
        clone->SetCloneNumber(clone->GetNextCloneId());
        return clone;
    }
    AS_ClonableLevel* Duplicate(const UT_String& name, DopeSheetLevelId id, bool) override
    {
        // Unlike a clone, a duplicate gets a common part of its own and no brother link. It starts
        // without drawings.
        return new ProjectTestLevel(id.GetId(), name);
    }

    std::vector<std::unique_ptr<ProjectTestDrawing>> drawings;
    double cameraWidth = 0, cameraHeight = 0;
    bool failStore = false;
    int filesDeleted = 0;
    long last = -1; // the last exposed frame, not stored
};

using TestVectorLevel = ProjectTestLevel<0>;
using TestBitmapLevel = ProjectTestLevel<1>;
using TestSoundLevel = ProjectTestLevel<2>;
using TestCameraLevel = ProjectTestLevel<4>;
using TestPageLevel = ProjectTestLevel<9>;

class ProjectTestServices : public AS_ProjectServices {
public:
    AS_DopeSheetLevelObj* CreateLevel(const AS_DopeSheetLevelType& kind, const DopeSheetLevelId& id,
                                      const UT_String& name, int, int width, int height) override
    {
        // Counts requests, not results: a kind that ends in null is counted too.
        ++created;
        switch (kind.Get()) {
        case 0: return new TestVectorLevel(id.GetId(), name);
        case 1: return new TestBitmapLevel(id.GetId(), name);
        case 2: return new TestSoundLevel(id.GetId(), name);
        case 4: {
            // Only the camera kind uses the requested size; the other kinds ignore it.
            auto* camera = new TestCameraLevel(id.GetId(), name);
            camera->cameraWidth = width;
            camera->cameraHeight = height;
            return camera;
        }
        case 9: return new TestPageLevel(id.GetId(), name);
        default: return nullptr;
        }
    }
    void SetCameraSize(AS_DopeSheetLevelObj* camera, double width, double height) override
    {
        // A null pointer or a level of another kind fails the cast and is passed over silently.
        if (auto* c = dynamic_cast<TestCameraLevel*>(camera)) {
            c->cameraWidth = width;
            c->cameraHeight = height;
        }
    }
    std::vector<CPersistentObjBase*> GetFontDrawings(AS_DopeSheetLevelObj* level) override
    {
        // The pointers are lent by the level and end with its drawings. Only vector and page
        // levels are searched, so for other kinds the list is empty even if they hold drawings.
        std::vector<CPersistentObjBase*> out;
        if (auto* v = dynamic_cast<TestVectorLevel*>(level))
            for (auto& d : v->drawings)
                out.push_back(d.get());
        if (auto* p = dynamic_cast<TestPageLevel*>(level))
            for (auto& d : p->drawings)
                out.push_back(d.get());
        return out;
    }
    void GetUsedFonts(CPersistentObjBase* drawing, std::set<unsigned int>& fonts) override
    {
        // Adds to the caller's set without clearing it, so calls over several drawings gather the
        // union of their fonts.
        if (auto* d = dynamic_cast<ProjectTestDrawing*>(drawing))
            fonts.insert(d->fonts.begin(), d->fonts.end());
    }
    void SwapFonts(CPersistentObjBase* drawing, const std::map<unsigned int, unsigned int>& renumber) override
    {
        auto* d = dynamic_cast<ProjectTestDrawing*>(drawing);
        if (!d || d->fonts.empty())
            return;
        // A separate set makes each number change just once: with 1 to 2 and 2 to 3, fonts {1, 2}
        // become {2, 3}, whereas changing in place could carry 1 on to 3. Numbers missing from the
        // map stay as they are.
        std::set<unsigned int> out;
        for (unsigned int f : d->fonts) {
            auto it = renumber.find(f);
            out.insert(it == renumber.end() ? f : it->second);
        }
        d->fonts = out;
        // Set for any drawing with fonts, even if no number changed; one without fonts returned
        // earlier and stays unmarked.
        d->modified = true;
    }
    std::vector<UT_String> GetAvailableFonts() override { return fonts; }
    void AddFont(const UT_String& name, int flags) override
    {
        // Names are appended without a check for duplicates, while only the flags of the latest
        // call are kept.
        fonts.push_back(name);
        addedFlags = flags;
    }

    std::vector<UT_String> fonts;
    int addedFlags = 0;
    int created = 0;
};

// The product's values for new scenes and folders, set only for a test.
class ProjectTestConfig : public UT_ConfigCore {
public:
    void Init(BoolMap&, IntMap&, StringMap&) override {}
    std::list<UT_String> GetListOfPrjFoldersToCreate() override
    {
        return {UT_String("Bitmap"), UT_String("Drawing"), UT_String("Page")};
    }
    UT_String BuildProductName() const override { return UT_String("Test"); }
    UT_String BuildProductNameText() const override { return UT_String("Test"); }
    UT_String BuildProductNameTextForDisplay() const override { return UT_String("Test"); }
    int GetProductNumber() const override { return 0; }
    int GetVersionNumber() const override { return 50; }
    UT_String GetVersionText() const override { return UT_String("5.0"); }
    UT_String BuildRegistryHeader() const override { return UT_String("Test"); }
    UT_String Build_DD_MimeType() const override { return UT_String("application/x-test"); }
};

// Each test gets the services, the configuration values and the open
// project it needs, and leaves them as they were.
class ProjectTest : public ::testing::Test {
protected:
    // A derived fixture that overrides these calls this one first and TearDown last, after
    // releasing its project, as PaletteCommandTest does.
    void SetUp() override;
    void TearDown() override;

    // A new open project with its first scene.
    std::unique_ptr<CAnimationSetObj> NewProject(const UT_String& sceneName = UT_String());
    // Stores into folder and performs the save; the store's result.
    bool Save(CAnimationSetObj& project, const std::string& folder);
    // Opens folder/name.vzp into a new open project (null when refused).
    std::unique_ptr<CAnimationSetObj> Open(const std::string& folder, const std::string& name = "Untitled");

    ProjectTestServices services;
    UT_RecordingMessageHandler messages;
    // Declared after messages, so it is destroyed before the recorder.
    std::unique_ptr<UT_MsgHandlerSetter> handlerSetter;
    TestTempDir tmp;
    UT_CoreConfig::IntMap savedInts;
    UT_CoreConfig::BoolMap savedBools;
};

// Writes a main file of the given version with the project's record.
inline void WriteMainFile(const std::string& path, const CPersistentObjBase& body, int version)
{
    DB_File file;
    // A failed assertion returns from this helper only; the calling test goes on unless it checks
    // for the failure itself.
    ASSERT_TRUE(file.CreateForOutput(UT_String(path.c_str())));
    CPersistentStore store(&file);
    // Set before anything is written, so the header and the body both go through a store of the
    // requested version.
    store.SetFileVersion(version);
    DB_FileIO::WriteHeader(store, DB_FileIO::kProjectFile);
    body.Store(store);
    ASSERT_TRUE(file.Close());
}
