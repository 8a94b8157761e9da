#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/store/DB_MemFile.h"
#include "core/platform/PL_Clipboard.h"
#include "core/base/UT_Id.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A stored object shaped like what the editors copy: a named path of points
// with shared style records.
class ClipStyle : public CPersistentObjBase {
public:
    int width = 0;
    void Store(CPersistentStore& s) const override { s << width; }
    void Load(CPersistentStore& s) override { s >> width; }
};

class ClipPath : public CPersistentObjBase {
public:
    ~ClipPath() override
    {
        for (ClipStyle* s : owned)
            delete s;
    }
    UT_String name;
    UT_Id id;
    std::vector<double> points;
    std::vector<ClipStyle*> styles; // may repeat a style
    std::vector<ClipStyle*> owned;

    void Store(CPersistentStore& s) const override
    {
        s << name << id << points << static_cast<uint32_t>(styles.size());
        for (ClipStyle* st : styles)
            s.StoreRegisteredObj(st);
    }
    void Load(CPersistentStore& s) override
    {
        s >> name >> id >> points;
        const uint32_t n = s.ReadCount(2);
        for (uint32_t i = 0; i < n; ++i) {
            const unsigned int before = s.GetRegisterList().LoadCount();
            CPersistentObjBase* o = s.LoadRegisteredObj();
            auto* st = dynamic_cast<ClipStyle*>(o);
            if (s.GetRegisterList().LoadCount() != before) {
                if (!st) {
                    delete o;
                    throw DB_Exception(UT_String("not a style"));
                }
                owned.push_back(st);
            }
            styles.push_back(st);
        }
    }
};

VZ_PERSISTENT_TYPE(ClipStyle, 60061, "test.ClipStyle");
VZ_PERSISTENT_TYPE(ClipPath, 60062, "test.ClipPath");

const UT_String kFormat("VorlZask Technologies Dope Object (Animation)");

QByteArray ClipboardBytes(const UT_String& format)
{
    const QMimeData* d = QGuiApplication::clipboard()->mimeData();
    return d ? d->data(QString::fromStdString(format.utf8())) : QByteArray();
}

TEST(Clipboard, StoredObjectRoundTrip)
{
    ClipStyle thin, thick;
    thin.width = 1;
    thick.width = 9;
    ClipPath path;
    path.name = UT_String("Motion \xC3\xA9t\xC3\xA9");
    path.id = UT_Id();
    path.points = {0.5, -1.25, 1e300, 3.0};
    path.styles = {&thin, &thick, &thin, nullptr};

    DB_MemFile out;
    {
        CPersistentStore store(&out, true);
        store << int32_t(64);
        ASSERT_TRUE(store.StoreObject(&path));
        store << UT_String("tail");
    }
    const QByteArray stored(reinterpret_cast<const char*>(out.GetBuffer()), out.GetLength());
    ASSERT_TRUE(PL_Clipboard::SetData(out, kFormat));
    EXPECT_EQ(out.GetPos(), out.GetLength()) << "the copy reads the file to its end";
    EXPECT_TRUE(PL_Clipboard::IsDataAvailable(kFormat));
    EXPECT_EQ(ClipboardBytes(kFormat), QByteArray(1, '\x01') + stored);

    DB_MemFile in;
    ASSERT_TRUE(PL_Clipboard::GetData(in, kFormat));
    ASSERT_EQ(in.GetLength(), out.GetLength());
    CPersistentStore load(&in, true);
    int32_t version = 0;
    load >> version;
    EXPECT_EQ(version, 64);
    std::unique_ptr<ClipPath> back(load.LoadDynamicAs<ClipPath>());
    ASSERT_TRUE(back);
    UT_String tail;
    load >> tail;
    EXPECT_EQ(tail, UT_String("tail"));
    EXPECT_EQ(in.Remaining(), 0u);

    EXPECT_EQ(back->name, path.name);
    EXPECT_TRUE(back->id == path.id);
    EXPECT_EQ(back->points, path.points);
    ASSERT_EQ(back->styles.size(), 4u);
    ASSERT_EQ(back->owned.size(), 2u) << "a shared style travels once";
    EXPECT_EQ(back->styles[0], back->styles[2]);
    EXPECT_NE(back->styles[0], back->styles[1]);
    EXPECT_EQ(back->styles[0]->width, 1);
    EXPECT_EQ(back->styles[1]->width, 9);
    EXPECT_EQ(back->styles[3], nullptr);

    // The same item pasted twice gives the same bytes.
    DB_MemFile again;
    ASSERT_TRUE(PL_Clipboard::GetData(again, kFormat));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(again.GetBuffer()), again.GetLength()), stored);
}

TEST(Clipboard, ItemBytesFollowThePosition)
{
    DB_MemFile f;
    const char bytes[] = "abcdefgh";
    f.Write(bytes, 8);
    char skip[3];
    f.Read(skip, 3);
    ASSERT_TRUE(PL_Clipboard::SetData(f, kFormat));
    EXPECT_EQ(ClipboardBytes(kFormat), QByteArray("\x01" "defgh"));
    EXPECT_EQ(f.GetPos(), 8u);

    // At its end: only the marker; pasting it writes nothing and succeeds.
    ASSERT_TRUE(PL_Clipboard::SetData(f, kFormat));
    EXPECT_EQ(ClipboardBytes(kFormat), QByteArray("\x01"));
    DB_MemFile target;
    EXPECT_TRUE(PL_Clipboard::GetData(target, kFormat));
    EXPECT_EQ(target.GetLength(), 0u);

    // Pasting appends to what the memory file holds.
    DB_MemFile g;
    g.Write("xyz", 3);
    ASSERT_TRUE(PL_Clipboard::SetData(g, kFormat));
    DB_MemFile h;
    h.Write("1", 1);
    ASSERT_TRUE(PL_Clipboard::GetData(h, kFormat));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(h.GetBuffer()), h.GetLength()), QByteArray("1xyz"));
}

TEST(Clipboard, OneItemUnderOneFormat)
{
    const UT_String spline = PL_Clipboard::GetSplinePointClipboardFormat();
    EXPECT_EQ(spline.utf8(), "Vorl Zask Studio Spline Point");
    DB_MemFile a;
    a.Write("A", 1);
    ASSERT_TRUE(PL_Clipboard::SetData(a, spline));
    EXPECT_TRUE(PL_Clipboard::IsDataAvailable(spline));
    EXPECT_FALSE(PL_Clipboard::IsDataAvailable(kFormat));
    DB_MemFile b;
    b.Write("B", 1);
    ASSERT_TRUE(PL_Clipboard::SetData(b, kFormat));
    EXPECT_TRUE(PL_Clipboard::IsDataAvailable(kFormat));
    EXPECT_FALSE(PL_Clipboard::IsDataAvailable(spline)) << "a copy replaces the whole clipboard";
    DB_MemFile none;
    EXPECT_FALSE(PL_Clipboard::GetData(none, spline));
    EXPECT_EQ(none.GetLength(), 0u);
    const QMimeData* d = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->formats().size(), 1);
}

TEST(Clipboard, ForeignItemsAreNotRead)
{
    const QString name = QString::fromStdString(kFormat.utf8());
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"another first byte", QByteArray("\x02payload")},
        {"empty", QByteArray()},
        {"marker zero", QByteArray("\x00\x01\x02", 3)},
    };
    for (const auto& c : cases) {
        auto* data = new QMimeData;
        data->setData(name, c.bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        ASSERT_TRUE(PL_Clipboard::IsDataAvailable(kFormat)) << c.what;
        DB_MemFile f;
        EXPECT_TRUE(PL_Clipboard::GetData(f, kFormat)) << c.what;
        EXPECT_EQ(f.GetLength(), 0u) << c.what;
    }
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(PL_Clipboard::IsDataAvailable(kFormat));
    DB_MemFile f;
    EXPECT_FALSE(PL_Clipboard::GetData(f, kFormat));
}

} // namespace
