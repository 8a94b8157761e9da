// The layered-image reader against documents ImageMagick writes at test
// time: the layered form of its manual (composite first, then the layers),
// -adjoin, grey and 16-bit, each layer judged against the image it came from
// (ImageMagick's own decode, brought to 8 bits) with compare AE 0; and damaged copies, refused with their reason.
#include "LayeredImageSupport.h"
#include "support/TempDir.h"
#include "support/RunQueueClock.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace layered;

namespace {

constexpr unsigned long kToolDocLimit = 64ul << 20;

// Runs ImageMagick's convert in folder; false (with its output) on failure.
::testing::AssertionResult imConvert(const std::string& folder, const QStringList& args)
{
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(folder));
    p.start("convert", args);
    if (!vztest::WaitForFinished(p, 120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return ::testing::AssertionFailure() << "convert " << args.join(' ').toStdString() << ": "
                                             << p.readAllStandardError().toStdString();
    return ::testing::AssertionSuccess();
}

std::string toolDocBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeToolDoc(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class LayeredImageMadeByTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string d = tmp.path();
        // A background, a half-transparent square and a small patch, in
        // colours no mode would take for grey. Stored as true colour: a
        // palette image becomes a layer of bare colour indices, which no
        // reader (ImageMagick's own included) can give colours.
        ASSERT_TRUE(imConvert(d, {"-size", "9x6", "gradient:#336699-#cc8800", "-depth", "8", "PNG24:bg.png"}));
        ASSERT_TRUE(imConvert(d, {"-size", "9x6", "xc:none", "-fill", "rgba(200,30,10,0.5)", "-draw",
                                "rectangle 1,1 5,3", "-depth", "8", "PNG32:a.png"}));
        ASSERT_TRUE(imConvert(d, {"-size", "4x3", "gradient:#10e020-#2010e0", "-rotate", "90", "-depth", "8",
                                "PNG24:b.png"}));
        ASSERT_TRUE(imConvert(d, {"-size", "9x6", "gradient:#000000-#ffffff", "-depth", "16", "PNG48:bg16.png"}));
    }
    std::string file(const std::string& name) const { return tmp.file(name); }
    TestTempDir tmp;
};

struct ToolRead {
    int result = 0;
    KeepingFactory factory;
    std::string reason;
    uint32_t width = 0, height = 0;
};

ToolRead readTool(const std::string& path, bool layers)
{
    ToolRead r;
    PSD_DrawingImporter reader(kToolDocLimit);
    r.result = reader.Import(Spec(path), r.factory, layers);
    r.reason = reader.GetReason();
    r.width = reader.GetDocumentWidth();
    r.height = reader.GetDocumentHeight();
    return r;
}

} // namespace

// Each document: how many images come out, and what each must equal (an
// image ImageMagick reads, a layer name, and where it sits).
TEST_F(LayeredImageMadeByTools, EveryLayerEqualsItsSourceAndKeepsItsNameAndPlace)
{
    const std::string d = tmp.path();
    ASSERT_TRUE(imConvert(d, {"(", "bg.png", "a.png", "b.png", "-flatten", ")", "bg.png", "a.png", "b.png", "-depth",
                            "8", "layers.psd"}));
    ASSERT_TRUE(imConvert(d, {"(", "bg.png", "-set", "label", "Sky", ")", "(", "a.png", "-set", "label", "Glass", ")",
                            "(", "b.png", "-set", "label", "Patch", "-repage", "+3+2", ")", "-depth", "8", "-adjoin",
                            "adjoin.psd"}));
    ASSERT_TRUE(imConvert(d, {"bg.png", "-colorspace", "Gray", "-depth", "8", "grey.psd"}));
    ASSERT_TRUE(imConvert(d, {"(", "bg16.png", "a.png", "-flatten", ")", "bg16.png", "a.png", "-depth", "16",
                            "layers16.psd"}));
    // ImageMagick's decode of the 16-bit document, brought to 8 bits.
    for (const char* i : {"0", "1", "2"})
        ASSERT_TRUE(imConvert(d, {QString("layers16.psd[%1]").arg(i), "-depth", "8",
                                  QString("PNG32:layers16_%1.png").arg(i)}));

    struct Layer {
        std::string reference;
        std::u16string name; // empty: not checked
        int left = 0, top = 0;
    };
    struct Case {
        const char* file;
        bool layers;
        std::vector<Layer> expected;
    } cases[] = {
        {"layers.psd", true, {{"layers.psd[1]", u"L1"}, {"layers.psd[2]", u"L2"}, {"layers.psd[3]", u"L3"}}},
        {"layers.psd", false, {{"layers.psd[0]"}}},
        // -adjoin keeps the first image as the composite.
        {"adjoin.psd", true, {{"adjoin.psd[1]", u"Glass"}, {"adjoin.psd[2]", u"Patch", 3, 2}}},
        {"grey.psd", false, {{"grey.psd[0]"}}},
        {"layers16.psd", true, {{"layers16_1.png", u"L1"}, {"layers16_2.png", u"L2"}}},
        {"layers16.psd", false, {{"layers16_0.png"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.layers ? " layers" : " composite"));
        ToolRead r = readTool(file(c.file), c.layers);
        EXPECT_EQ(r.reason, "");
        ASSERT_EQ(r.result, int(c.expected.size()));
        ASSERT_EQ(r.factory.kept.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE(i);
            const KeepingFactory::Kept& k = r.factory.kept[i];
            const Layer& e = c.expected[i];
            EXPECT_EQ(DifferingPixels(k, file(e.reference), d), 0);
            if (!e.name.empty())
                EXPECT_EQ(k.name, e.name);
            if (c.layers)
                EXPECT_EQ(k.values, PSD_DrawingImporter::LayerValues(uint32_t(k.width), uint32_t(k.height), e.left,
                                                                     e.top, r.width, r.height));
        }
    }
}

// A document GIMP writes in batch mode: layers placed apart from the
// corner, one at half opacity and one hidden. Each comes out named, in its
// place, with the opacity in its alpha (as ImageMagick reads it) and the
// hidden one handed over as not visible.
TEST_F(LayeredImageMadeByTools, GimpLayersKeepTheirNamePlaceOpacityAndVisibility)
{
    const std::string d = tmp.path();
    const char* script = R"((let* ((img (car (gimp-image-new 12 8 RGB)))
       (paper (car (gimp-layer-new img 12 8 RGBA-IMAGE "Paper" 100 LAYER-MODE-NORMAL)))
       (offset (car (gimp-layer-new img 5 4 RGBA-IMAGE "Offset" 100 LAYER-MODE-NORMAL)))
       (half (car (gimp-layer-new img 6 5 RGBA-IMAGE "Half" 50 LAYER-MODE-NORMAL)))
       (hidden (car (gimp-layer-new img 3 3 RGBA-IMAGE "Hidden" 100 LAYER-MODE-NORMAL))))
  (gimp-image-insert-layer img paper 0 0)
  (gimp-context-set-foreground '(51 102 153))
  (gimp-drawable-fill paper FILL-FOREGROUND)
  (gimp-image-insert-layer img offset 0 0)
  (gimp-context-set-foreground '(200 30 10))
  (gimp-drawable-fill offset FILL-FOREGROUND)
  (gimp-layer-set-offsets offset 4 3)
  (gimp-image-insert-layer img half 0 0)
  (gimp-context-set-foreground '(16 224 32))
  (gimp-drawable-fill half FILL-FOREGROUND)
  (gimp-layer-set-offsets half 1 2)
  (gimp-image-insert-layer img hidden 0 0)
  (gimp-context-set-foreground '(250 250 0))
  (gimp-drawable-fill hidden FILL-FOREGROUND)
  (gimp-layer-set-offsets hidden 8 1)
  (gimp-item-set-visible hidden FALSE)
  (file-psd-save RUN-NONINTERACTIVE img (car (gimp-image-get-active-drawable img)) "gimp.psd" "gimp.psd" 0 0)
  (gimp-quit 0)))";
    QProcess gimp;
    gimp.setWorkingDirectory(QString::fromStdString(d));
    // GIMP keeps its settings under HOME: the test's own folder, not the user's.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(d));
    gimp.setProcessEnvironment(env);
    gimp.setProcessChannelMode(QProcess::MergedChannels);
    gimp.start("gimp-console", {"-i", "-d", "-f", "--batch-interpreter", "plug-in-script-fu-eval", "-b", script});
    ASSERT_TRUE(vztest::WaitForFinished(gimp, 120000)) << "gimp-console did not finish: " << gimp.readAll().toStdString();
    const std::string said = gimp.readAll().toStdString();
    ASSERT_TRUE(gimp.exitStatus() == QProcess::NormalExit && gimp.exitCode() == 0) << said;
    ASSERT_TRUE(QFile::exists(QString::fromStdString(file("gimp.psd")))) << said;

    struct Layer {
        std::u16string name;
        int left, top;
        bool visible;
    } expected[] = {
        {u"Paper", 0, 0, true}, {u"Offset", 4, 3, true}, {u"Half", 1, 2, true}, {u"Hidden", 8, 1, false}};
    ToolRead r = readTool(file("gimp.psd"), true);
    EXPECT_EQ(r.reason, "");
    EXPECT_EQ(r.width, 12u);
    EXPECT_EQ(r.height, 8u);
    ASSERT_EQ(r.factory.kept.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const KeepingFactory::Kept& k = r.factory.kept[i];
        const Layer& e = expected[i];
        EXPECT_EQ(k.name, e.name);
        EXPECT_EQ(k.visible, e.visible);
        // ImageMagick's decode through a PNG: compare set straight on a
        // half-transparent PSD layer counts every pixel as differing.
        const QString reference = QString("gimp_%1.png").arg(i + 1);
        ASSERT_TRUE(imConvert(d, {QString("gimp.psd[%1]").arg(i + 1), "PNG32:" + reference}));
        EXPECT_EQ(DifferingPixels(k, file(reference.toStdString()), d), 0);
        EXPECT_EQ(k.values, PSD_DrawingImporter::LayerValues(uint32_t(k.width), uint32_t(k.height), e.left, e.top,
                                                             r.width, r.height));
    }
}

// Damaged copies of a real document: refused with what is wrong, nothing
// handed over.
TEST_F(LayeredImageMadeByTools, DamagedDocumentsAreRefusedWithTheirReason)
{
    const std::string d = tmp.path();
    ASSERT_TRUE(imConvert(d, {"(", "bg.png", "a.png", "-flatten", ")", "bg.png", "a.png", "-depth", "8", "good.psd"}));
    const std::string good = toolDocBytes(file("good.psd"));
    ASSERT_GT(good.size(), 200u);
    auto with = [&](size_t at, const std::string& bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "the file is empty"},
        {"header_cut", good.substr(0, 20), "the file ends inside its header"},
        {"signature", with(0, "8BPX"), "it is not a PSD file (its signature is not 8BPS)"},
        {"version7", with(4, std::string("\0\7", 2)), "its version is not 1"},
        {"psb", with(4, std::string("\0\2", 2)), "it is a large-document (PSB) file, which is not read"},
        {"no_side", with(14, std::string(4, '\0')), "its width or height is 0 or above 30000"},
        {"cut", good.substr(0, good.size() / 2), "its layer data does not fit the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file(std::string(c.name) + ".psd");
        writeToolDoc(path, c.bytes);
        for (bool layers : {true, false}) {
            ToolRead r = readTool(path, layers);
            EXPECT_EQ(r.result, 0);
            EXPECT_TRUE(r.factory.kept.empty());
            if (std::string(c.name) != "cut" || layers)
                EXPECT_EQ(r.reason, c.reason) << layers;
            else
                EXPECT_FALSE(r.reason.empty());
        }
    }
}
