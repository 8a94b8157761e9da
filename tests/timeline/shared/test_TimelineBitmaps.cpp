// The timeline's predefined icons and the ownership rules of the toolkit's
// bitmap and window handles.

#include "core/settings/RM_CoreResource.h"
#include "timeline/toolkit/TL_BasicWindowQT.h"
#include "timeline/toolkit/TL_Bitmap.h"
#include "timeline/toolkit/TL_BitmapQT.h"
#include "timeline/toolkit/TL_Window.h"

#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {
using B = TL_BitmapImplementation;

// The icon table: id, resource, fade (0 plain).
struct Icon {
    // The tests also use the id as the index into TL_BitmapQT::s_pixmapCache.
    B::Predefined id;
    const char* resource;
    int fade;
};
// 26 rows name 24 different files, because solo_off.png and delete.png each serve two ids, once
// with fade 1 and once with fade 2. A row with a new file must also raise the count checked at the
// end of the table test.
const Icon kIcons[] = {
    {B::kBitmapImageElement, "icons/element/anim_image_element.png", 0},
    {B::kBitmapPegElement, "icons/element/peg_element.png", 0},
    {B::kBitmapCameraElement, "icons/element/camera_element.png", 0},
    {B::kBitmapEye, "icons/TimelineLib/eye.png", 0},
    {B::kBitmapMagnifier, "icons/magnifier.png", 0},
    {B::kBitmapSeparateView, "icons/TimelineLib/separate_view.png", 1},
    {B::kBitmapEyeRight, "icons/TimelineLib/eye_right.png", 0},
    {B::kBitmapSoundElement, "icons/element/sound_element.png", 0},
    {B::kBitmapAnnotation, "icons/cell_annot.png", 0},
    {B::kBitmapVectorElement, "icons/element/anim_vector_element.png", 0},
    {B::kBitmapVectorNoteElement, "icons/element/vector_note_element.png", 0},
    {B::kBitmapMediaElement, "icons/element/media_element.png", 0},
    {B::kBitmapAdd, "icons/add.png", 1},
    {B::kBitmapDelete, "icons/delete.png", 1},
    {B::kBitmapAddPeg, "icons/TimelineLib/add_peg.png", 1},
    {B::kBitmapContext, "icons/context.png", 1},
    {B::kBitmapSoloOff, "icons/TimelineLib/solo_off.png", 1},
    {B::kBitmapSoloOn, "icons/TimelineLib/solo_on.png", 1},
    {B::kBitmapScene, "icons/scene.png", 1},
    {B::kBitmapSoloOffNoSelection, "icons/TimelineLib/solo_off.png", 2},
    {B::kBitmapDeleteNotPossible, "icons/delete.png", 2},
    {B::kBitmapEffectElement, "icons/element/effect_element.png", 0},
    {B::kBitmapEffectParamElement, "icons/element/effectparam_element.png", 0},
    {B::kBitmapAddEffect, "timeline/addfx.bmp", 0},
    {B::kBitmapAddPegReparent, "icons/TimelineLib/add_peg_reparent.png", 1},
    {B::kBitmapAddDrawing, "icons/TimelineLib/add_drawing.png", 1},
};

// Premultiplied, as pixmaps keep it: comparisons stay exact at soft edges.
QImage argb(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// Counts its own deletion.
struct CountedBitmap : TL_BitmapImplementation {
    // Points at a counter in the test, which must outlive the object because the destructor writes
    // through it.
    int* deleted;
    int w;
    CountedBitmap(int* d, int width = 3) : deleted(d), w(width) {}
    ~CountedBitmap() override { ++*deleted; }
    int GetWidth() const override { return w; }
    // Twice the width, so a handle that mixed up the two sizes would be noticed: width 4 gives
    // height 8.
    int GetHeight() const override { return 2 * w; }
};
// The window counterpart of CountedBitmap: it counts deletions and also the calls that reach
// CreateNativeWindow.
struct CountedWindow : TL_WindowImplementation {
    int* deleted;
    int* created;
    CountedWindow(int* d, int* c) : deleted(d), created(c) {}
    ~CountedWindow() override { ++*deleted; }
    // Makes no widget, so the native window stays null and the ownership test needs nothing on
    // screen.
    void CreateNativeWindow() override { ++*created; }
};
} // namespace

// Checks each row three ways: the static lookup returns the row's name and fade, the resource file
// exists, and the pixmap built from the id has the file's pixels. A failed ASSERT ends the whole
// test, so later rows are then not looked at.
TEST(TimelineIcons, EveryIdOfTheTableGivesItsAuthoredImage)
{
    // A set, so a file named by two rows counts once.
    std::set<std::string> files;
    for (const Icon& icon : kIcons) {
        // Adds the resource name to any failure message of this pass; without it a failure would
        // not tell which row it came from.
        SCOPED_TRACE(icon.resource);
        ASSERT_LT(icon.id, B::kNumberOfPredefined);
        const TL_BitmapQT::Resource resource = TL_BitmapQT::GetResource(icon.id);
        EXPECT_STREQ(resource.name, icon.resource);
        EXPECT_EQ(resource.fade, icon.fade);
        const UT_String path = RM_CoreResource::RM_GetResourcePath(UT_String(icon.resource));
        ASSERT_FALSE(path.empty()) << "missing from the resources";
        files.insert(icon.resource);

        TL_BitmapQT bitmap(icon.id);
        EXPECT_EQ(bitmap.GetPredefined(), icon.id);
        EXPECT_GE(bitmap.GetWidth(), 12);
        EXPECT_GE(bitmap.GetHeight(), 12);
        const QPixmap pixmap = bitmap.GetPixmap();
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_EQ(pixmap.width(), bitmap.GetWidth());
        // The picture is the file's, whatever the fade: no fading applies.
        const QImage file(path.ToQString());
        ASSERT_FALSE(file.isNull());
        EXPECT_EQ(pixmap.size(), file.size());
        // The add effect picture is left out because its pixmap gets holes from a separate mask
        // file and so differs from the bare picture. The mask test below compares it pixel by
        // pixel.
        if (icon.id != B::kBitmapAddEffect)
            EXPECT_EQ(argb(pixmap), file.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        // Not blank: at least two colours and some opaque pixels.
        const QImage image = argb(pixmap);
        std::set<QRgb> colours;
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                colours.insert(image.pixel(x, y));
                // The comparison is done first and adds 1 for a fully opaque pixel, 0 for any
                // other.
                opaque += qAlpha(image.pixel(x, y)) == 255;
            }
        EXPECT_GE(colours.size(), 2u);
        EXPECT_GT(opaque, 10);
    }
    EXPECT_EQ(files.size(), 24u) << "distinct images of the table";
}

// The cache entry must keep both its address and its key when a second bitmap of the same id is
// made. The address alone would not show a reload into the same QPixmap object.
TEST(TimelineIcons, ASecondBitmapOfAnIdReadsNothing)
{
    TL_BitmapQT first(B::kBitmapAdd);
    QPixmap* cached = TL_BitmapQT::s_pixmapCache[B::kBitmapAdd];
    ASSERT_NE(cached, nullptr);
    // Qt gives a pixmap a new key when its contents change, while plain copies share the key.
    // Equal keys further down therefore mean shared pixel data, not just equal pictures.
    const qint64 key = cached->cacheKey();
    TL_BitmapQT second(B::kBitmapAdd);
    EXPECT_EQ(TL_BitmapQT::s_pixmapCache[B::kBitmapAdd], cached);
    EXPECT_EQ(cached->cacheKey(), key) << "the cached pixmap was loaded again";
    EXPECT_EQ(first.GetPixmap().cacheKey(), key);
    EXPECT_EQ(second.GetPixmap().cacheKey(), key);
    EXPECT_EQ(first.GetWidth(), second.GetWidth());
    EXPECT_EQ(first.GetHeight(), second.GetHeight());
    EXPECT_GT(first.GetWidth(), 0);
}

// Two ids may share a file and differ only in fade. The fade is kept as a value in the resource
// entry, each id has its own cache slot, and the pixels come out the same.
TEST(TimelineIcons, FadesOfOneFileLeaveNoTrace)
{
    const std::pair<B::Predefined, B::Predefined> pairs[] = {
        {B::kBitmapSoloOff, B::kBitmapSoloOffNoSelection},
        {B::kBitmapDelete, B::kBitmapDeleteNotPossible},
    };
    for (const auto& [light, strong] : pairs) {
        // Both bitmaps are made before the cache is read below, since constructing them is what
        // fills the two slots.
        const TL_BitmapQT a(light), b(strong);
        EXPECT_STREQ(TL_BitmapQT::GetResourceName(light), TL_BitmapQT::GetResourceName(strong));
        EXPECT_EQ(TL_BitmapQT::GetResource(light).fade, 1);
        EXPECT_EQ(TL_BitmapQT::GetResource(strong).fade, 2);
        // Compares pointers, not pictures; the pictures are compared on the next line and must be
        // equal.
        EXPECT_NE(TL_BitmapQT::s_pixmapCache[light], TL_BitmapQT::s_pixmapCache[strong]) << "one entry per id";
        EXPECT_EQ(argb(a.GetPixmap()), argb(b.GetPixmap())) << light;
    }
}

// Walks the mask and the finished pixmap together: where the mask is black the pixel must be
// opaque and equal to the bare picture, where it is white the pixel must be fully transparent.
TEST(TimelineIcons, TheAddEffectPictureTakesItsOneBitMask)
{
    const QBitmap mask = TL_BitmapQT::LoadMask(UT_String("timeline/addfx_mask.bmp"));
    ASSERT_FALSE(mask.isNull());
    EXPECT_EQ(mask.depth(), 1);
    const TL_BitmapQT bitmap(B::kBitmapAddEffect);
    const QImage image = argb(bitmap.GetPixmap());
    // The loops use one pair of coordinates for both images, so different sizes have to stop the
    // test here.
    ASSERT_EQ(image.size(), mask.size());
    // pixel() on a mono image returns the colour from its colour table, not the raw bit, which is
    // why the loop compares with black and not with 1.
    const QImage bits = mask.toImage().convertToFormat(QImage::Format_Mono);
    const QImage plain =
        RM_RenderResource::RM_LoadImage(UT_String("timeline/addfx.bmp")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Both kinds are counted because a mask of a single value would pass the loop while showing
    // only half of the rule.
    int shown = 0, clear = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Black (1) mask bits are drawn, white (0) ones are clear.
            const bool on = bits.pixel(x, y) == qRgb(0, 0, 0);
            if (on) {
                ++shown;
                EXPECT_EQ(qAlpha(image.pixel(x, y)), 255) << x << "," << y;
                EXPECT_EQ(image.pixel(x, y), plain.pixel(x, y)) << x << "," << y;
            } else {
                ++clear;
                EXPECT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
            }
        }
    EXPECT_GT(shown, 40);
    EXPECT_GT(clear, 40);
    // The picture file itself is opaque everywhere: the mask makes the holes.
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            ASSERT_EQ(qAlpha(plain.pixel(x, y)), 255);
}

// Two groups of ids without a picture. Those of the first loop have a cache slot, which is filled
// even though there is nothing to draw; for those of the second only the size and the null pixmap
// are checked, and the cache is not indexed.
TEST(TimelineIcons, IdsWithoutAnImageDrawNothing)
{
    for (int id : {0, 1, 4, 57}) {
        const TL_BitmapQT bitmap(static_cast<B::Predefined>(id));
        EXPECT_EQ(bitmap.GetWidth(), 0) << id;
        EXPECT_EQ(bitmap.GetHeight(), 0) << id;
        EXPECT_TRUE(bitmap.GetPixmap().isNull()) << id;
        // The slot holds a pointer to a null QPixmap. A null slot and a null pixmap are different
        // things here.
        ASSERT_NE(TL_BitmapQT::s_pixmapCache[id], nullptr) << "the empty result is cached too";
        EXPECT_STREQ(TL_BitmapQT::GetResourceName(id), "");
    }
    for (int id : {-1, 58, 1000}) {
        const TL_BitmapQT bitmap(static_cast<B::Predefined>(id));
        EXPECT_EQ(bitmap.GetWidth(), 0) << id;
        EXPECT_TRUE(bitmap.GetPixmap().isNull()) << id;
    }
}

TEST(TimelineIcons, TheQtWindowMakesBitmapsOfTheId)
{
    TL_BasicWindowQT window;
    // Calls go through the base class, the way code that does not know the Qt window would ask for
    // a bitmap.
    TL_BasicWindowImplementation& implementation = window;
    // The handle takes over the returned implementation and deletes it at the end of the test.
    TL_Bitmap eye(implementation.CreateBitmapImplementation(B::kBitmapEye));
    auto* qt = dynamic_cast<TL_BitmapQT*>(eye.GetImplementation());
    ASSERT_NE(qt, nullptr);
    EXPECT_EQ(qt->GetPredefined(), B::kBitmapEye);
    EXPECT_EQ(eye.GetWidth(), qt->GetWidth());
    EXPECT_GT(eye.GetHeight(), 0);
    // An id held as a number reaches the same maker.
    TL_Bitmap magnifier(implementation.CreateBitmapImplementation(9));
    // Ties the number 9 to kBitmapMagnifier, so renumbering the ids means changing this test too.
    EXPECT_EQ(dynamic_cast<TL_BitmapQT*>(magnifier.GetImplementation())->GetPredefined(), B::kBitmapMagnifier);
}

// Follows the deletion counter through each way a handle can gain or lose its implementation: set,
// set again, replaced, cleared, destroyed, and given to the constructor. The window part repeats
// most of these steps.
TEST(TimelineHandles, ImplementationsAreOwnedAndReplaced)
{
    // Declared outside the inner blocks so that it can still be read after the handles are gone.
    int deleted = 0;
    {
        TL_Bitmap bitmap;
        EXPECT_EQ(bitmap.GetImplementation(), nullptr);
        EXPECT_EQ(bitmap.GetWidth(), 0);
        auto* held = new CountedBitmap(&deleted, 4);
        bitmap.SetImplementation(held);
        // Without a check for the same pointer the handle would delete the object and go on
        // holding it; the count of 0 and the sizes read below rule that out.
        bitmap.SetImplementation(held); // the one held: kept alive
        EXPECT_EQ(deleted, 0);
        EXPECT_EQ(bitmap.GetImplementation(), held);
        EXPECT_EQ(bitmap.GetWidth(), 4);
        EXPECT_EQ(bitmap.GetHeight(), 8);
        bitmap.SetImplementation(new CountedBitmap(&deleted, 5)); // another: the old goes
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(bitmap.GetWidth(), 5);
        // Null is a valid argument: it deletes the second bitmap, taking the count from 1 to 2,
        // and leaves the handle empty.
        bitmap.SetImplementation(nullptr);
        EXPECT_EQ(deleted, 2);
        // Left in the handle on purpose, so that the handle's destructor makes the third deletion.
        bitmap.SetImplementation(new CountedBitmap(&deleted));
    }
    EXPECT_EQ(deleted, 3) << "the handle deletes what it holds";
    {
        TL_Bitmap given(new CountedBitmap(&deleted));
        EXPECT_EQ(given.GetWidth(), 3);
    }
    EXPECT_EQ(deleted, 4);

    int windowsDeleted = 0, created = 0;
    {
        TL_Window window;
        EXPECT_EQ(window.GetImplementation(), nullptr);
        auto* held = new CountedWindow(&windowsDeleted, &created);
        window.SetImplementation(held);
        window.SetImplementation(held);
        EXPECT_EQ(windowsDeleted, 0);
        // Create() passes the call on to CreateNativeWindow of the held implementation, which the
        // counter shows.
        window.Create();
        EXPECT_EQ(created, 1);
        EXPECT_EQ(held->GetNativeWindow(), nullptr);
        held->SetParentNativeWindow(nullptr);
        // Deletes the first window, so held must not be used after this line.
        window.SetImplementation(new CountedWindow(&windowsDeleted, &created));
        EXPECT_EQ(windowsDeleted, 1);
        // Both windows share the created counter; it goes from 1 to 2 because the call now reaches
        // the replacement.
        window.Create();
        EXPECT_EQ(created, 2);
    }
    EXPECT_EQ(windowsDeleted, 2);
    {
        TL_Window given(new CountedWindow(&windowsDeleted, &created));
        EXPECT_NE(given.GetImplementation(), nullptr);
    }
    EXPECT_EQ(windowsDeleted, 3);
}
