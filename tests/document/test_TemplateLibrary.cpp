// Template library nodes: names, tree edits on a real project's media
// manager, records, item bytes on demand, saves through the save log, lock
// files and hostile names.

#include "LibraryTestSupport.h"

#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DropMode.h"
#include "document/payloads/DD_FileFormatSupport.h"
#include "core/settings/UT_ConfigCore.h"
#include "support/RunQueueClock.h"

#include <QCollator>
#include <QLocale>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <stdexcept>

using namespace tb_test;

namespace {

// The tree as text: one line per node, with what its record keeps.
std::string Describe(const TB_Node& node, int depth = 0)
{
    std::string out(static_cast<size_t>(depth) * 2, ' ');
    out += node.GetName().utf8() + " type=" + std::to_string(node.GetFileType()) +
           " path=" + node.GetSavePath().utf8() + " thumb=" + node.GetThumbnailSavePath().utf8() +
           " ext=" + node.GetFileExtension().utf8() + " id=" + std::to_string(node.GetId().Value()) + "\n";
    if (auto* catalog = dynamic_cast<const TB_CatalogNode*>(&node))
        for (auto it = catalog->Begin(); it != catalog->End(); ++it)
            out += Describe(**it, depth + 1);
    return out;
}

// ---- names ----

TEST(TemplateLibraryNames, NewAndUniqueNames)
{
    TB_CatalogRootNode root(U("Lib"));
    struct Case {
        const char* name;
        const char* next;
    } cases[] = {{"Bird.vzt", "Bird(2).vzt"},
                 {"Bird(2).vzt", "Bird(3).vzt"},
                 {"Bird", "Bird(2)"},
                 {"Bird(x).vzt", "Bird(1).vzt"},
                 {"Bird(2147483647).vzt", "Bird(2147483647).vzt"}};
    for (const Case& c : cases) {
        UT_String name = U(c.name);
        root.GetNewName(name);
        EXPECT_EQ(name.utf8(), c.next) << c.name;
    }
    auto* a = new TB_ImageFileNode(&root, U("Bird.vzt"), false);
    auto* b = new TB_ImageFileNode(&root, U("bird(2).vzt"), false);
    root.AddChild(a);
    root.AddChild(b);
    EXPECT_EQ(root.GetUniqName(U("Bird.vzt")).utf8(), "Bird(3).vzt");
    EXPECT_EQ(root.GetUniqName(U("Eagle.vzt")).utf8(), "Eagle.vzt");
    EXPECT_TRUE(root.IsDuplicateName(U("BIRD.VZT")));
}

TEST(TemplateLibraryNames, RenameKeepsTheItemsExtension)
{
    TB_CatalogRootNode root(U("Lib"));
    struct Case {
        bool catalog;
        const char* from;
        const char* to;
        bool result;
        const char* name;
    } cases[] = {{false, "Bird.vzt", "BIRD.vzt", false, "Bird.vzt"},
                 {false, "Bird.vzt", "Eagle", true, "Eagle.vzt"},
                 {false, "Bird.vzt", "Eagle.png", true, "Eagle.png"},
                 {true, "Animals", "Birds", true, "Birds"}};
    for (const Case& c : cases) {
        std::unique_ptr<TB_Node> node;
        if (c.catalog)
            node = std::make_unique<TB_CatalogNode>(&root, U(c.from), false);
        else
            node = std::make_unique<TB_VorlZaskTemplate>(&root, U(c.from), false);
        EXPECT_EQ(node->Rename(U(c.to)), c.result) << c.to;
        EXPECT_EQ(node->GetName().utf8(), c.name);
        EXPECT_EQ(node->IsModif(), c.result);
        EXPECT_EQ(node->IsRename(), c.result);
        if (c.result)
            EXPECT_EQ(node->GetSavedName().utf8(), c.from);
    }
}

// A rename and the rename back (its undo) leave the node's stored bytes as
// they were, whether or not the library was ever saved.
TEST(TemplateLibraryNames, RenamingBackGivesTheStoredBytesBack)
{
    TB_CatalogRootNode root(U("Lib"));
    auto bytes = [](const TB_Node& node) {
        DB_MemFile file;
        {
            CPersistentStore store(&file, true);
            node.Store(store);
        }
        return std::string(reinterpret_cast<const char*>(file.GetBuffer()), file.GetLength());
    };
    struct Case {
        bool catalog;
        bool saved;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.catalog ? "catalog" : "template") + (c.saved ? ", saved" : ", never saved"));
        std::unique_ptr<TB_Node> node;
        if (c.catalog)
            node = std::make_unique<TB_CatalogNode>(&root, U("Animals"), false);
        else
            node = std::make_unique<TB_VorlZaskTemplate>(&root, U("Bird.vzt"), false);
        if (c.saved)
            node->SaveWasSuccessfull();
        const UT_String name = node->GetName();
        const std::string before = bytes(*node);
        ASSERT_TRUE(node->Rename(U("Eagle")));
        EXPECT_TRUE(node->IsRename());
        EXPECT_EQ(node->GetSavedName().utf8(), name.utf8()) << "the file keeps its name until the save";
        ASSERT_TRUE(node->Rename(name));
        EXPECT_FALSE(node->IsRename());
        EXPECT_EQ(bytes(*node), before);
    }
}

TEST(TemplateLibraryNames, SavePathsAvoidNamesInUseAndEnd)
{
    TestTempDir tmp;
    TB_CatalogRootNode root(U("Lib"));
    root.SetTemplateFolder(PL_FileSpec(UT_String(tmp.path().c_str())));
    for (const char* used : {"Bird.vzt", "bird1.VZT", "Note", "Note1"}) {
        auto* node = new TB_ImageFileNode(&root, U(used), false);
        node->SetSavePath(U(used));
        root.AddChild(node);
    }
    EXPECT_EQ(root.GetSavePath(U("Bird.vzt")).GetName(true).utf8(), "Bird11.vzt");
    EXPECT_EQ(root.GetSavePath(U("Eagle.vzt")).GetName(true).utf8(), "Eagle.vzt");
    // Without "." the search ends too: "1" grows at the end.
    EXPECT_EQ(root.GetSavePath(U("Note")).GetName(true).utf8(), "Note11");
}

// Save paths in catalogs at any depth count, any case, and a path changed
// between two searches is seen as it is now.
TEST(TemplateLibraryNames, SavePathsFollowNestedAndChangedPaths)
{
    TestTempDir tmp;
    TB_CatalogRootNode root(U("Lib"));
    root.SetTemplateFolder(PL_FileSpec(UT_String(tmp.path().c_str())));
    auto* fox = new TB_ImageFileNode(&root, U("Fox.png"), false);
    fox->SetSavePath(U("Fox.png"));
    root.AddChild(fox);
    auto* birds = new TB_CatalogNode(&root, U("Birds"), false);
    root.AddChild(birds);
    auto* deeper = new TB_CatalogNode(birds, U("Owls"), false);
    birds->AddChild(deeper);
    auto* owl = new TB_ImageFileNode(deeper, U("Owl.png"), false);
    owl->SetSavePath(U("Owl.png"));
    deeper->AddChild(owl);
    auto* unsaved = new TB_ImageFileNode(birds, U("Wren.png"), false);
    birds->AddChild(unsaved);
    const struct {
        const char* name;
        const char* path;
    } cases[] = {{"fox.png", "fox1.png"}, {"OWL.PNG", "OWL1.PNG"}, {"Wren.png", "Wren.png"}, {"Owl1.png", "Owl1.png"}};
    for (const auto& c : cases)
        EXPECT_EQ(root.GetSavePath(U(c.name)).GetName(true).utf8(), c.path) << c.name;
    fox->SetSavePath(U("Wolf.png"));
    owl->SetSavePath(U("owl1.png"));
    const struct {
        const char* name;
        const char* path;
    } after[] = {{"fox.png", "fox.png"}, {"wolf.png", "wolf1.png"}, {"Owl.png", "Owl.png"}, {"Owl1.png", "Owl11.png"}};
    for (const auto& c : after)
        EXPECT_EQ(root.GetSavePath(U(c.name)).GetName(true).utf8(), c.path) << c.name;
}

// The save path search passes nodes by a hash of the folded path when the
// default locale's collator compares by folding alone (the C locale), and by
// the collator's sort keys in other locales. Over a
// table of names (case, accents composed and not, sharp s, dotted and dotless
// i, final sigma, ligatures, characters beyond the BMP that fold, a lone
// surrogate, invisible characters), in several locales, every search answers
// as a walk asking a case-insensitive collator of that locale about every
// path; and wherever the C locale's collator finds two names equal, their
// hashes are equal.
TEST(TemplateLibraryNames, SavePathsAreTheCollatorsAnswerInEveryLocale)
{
    auto Q = [](const char16_t* text) { return QString::fromUtf16(text); };
    const std::vector<QString> names = {
        Q(u"fox.png"),          Q(u"FOX.PNG"),          Q(u"Fox1.png"),         Q(u"f\u00f6x.png"),
        Q(u"FO\u0308X.png"),     Q(u"fo\u0308x.png"),     Q(u"F\u00d6X.png"),      Q(u"stra\u00dfe"),
        Q(u"STRASSE"),          Q(u"stra\u1e9ee"),       Q(u"strasse"),          Q(u"istanbul"),
        Q(u"\u0130STANBUL"),     Q(u"\u0131stanbul"),     Q(u"ISTANBUL"),         Q(u"\u03c3\u03bf\u03c6\u03bf\u03c2"),
        Q(u"\u03a3\u039f\u03a6\u039f\u03a3"), Q(u"\ufb01le"), Q(u"file"),          Q(u"FILE"),
        Q(u"\U00010400.txt"),   Q(u"\U00010428.txt"),   Q(u"\U00010428.TXT"),   QString(QChar(0xD801)) + Q(u".txt"),
        Q(u"a\u200bb"),         Q(u"ab"),               Q(u"AB"),               Q(u"\u00e5ngstr\u00f6m"),
        Q(u"\u00c5NGSTR\u00d6M"), Q(u"a\u030angstro\u0308m"), Q(u"x9"),          Q(u"X09"),
    };
    const QLocale saved;
    for (const QLocale::Language language :
         {QLocale::C, QLocale::English, QLocale::Swedish, QLocale::German, QLocale::Turkish, QLocale::Greek}) {
        QLocale::setDefault(QLocale(language));
        SCOPED_TRACE(QLocale().name().toStdString());
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        EXPECT_EQ(TB_SavePathProbe::ComparesByFolding(collator), language == QLocale::C);
        EXPECT_EQ(TB_SavePathProbe::KeyEpoch(collator) != 0, language != QLocale::C);
        if (language == QLocale::C)
            for (const QString& a : names)
                for (const QString& b : names)
                    if (collator.compare(a, b) == 0) {
                        const UT_String ua(a), ub(b);
                        EXPECT_EQ(TB_SavePathProbe::FoldedHash(ua.data(), ua.size()),
                                  TB_SavePathProbe::FoldedHash(ub.data(), ub.size()))
                            << a.toStdString() << " / " << b.toStdString();
                    }
        // Every name but one in use, nested, each name asked in turn.
        for (size_t left = 0; left < names.size(); left += 5) {
            TestTempDir tmp;
            TB_CatalogRootNode root(U("Lib"));
            root.SetTemplateFolder(PL_FileSpec(UT_String(tmp.path().c_str())));
            auto* inner = new TB_CatalogNode(&root, U("Inner"), false);
            root.AddChild(inner);
            std::vector<UT_String> used;
            for (size_t i = 0; i < names.size(); ++i) {
                if (i == left)
                    continue;
                TB_CatalogNode* parent = i % 2 ? inner : &root;
                auto* node = new TB_ImageFileNode(parent, UT_String("N" + std::to_string(i)), false);
                node->SetSavePath(UT_String(names[i]));
                parent->AddChild(node);
                used.push_back(UT_String(names[i]));
            }
            for (const QString& name : names) {
                UT_String expected = TB_SafeFileName::Map(UT_String(name));
                auto inUse = [&](const UT_String& candidate) {
                    return std::any_of(used.begin(), used.end(), [&](const UT_String& u) {
                        return collator.compare(candidate.ToQString(), u.ToQString()) == 0;
                    });
                };
                while (inUse(expected)) {
                    const size_t dot = expected.rfind('.');
                    expected.insert(dot == UT_String::npos ? expected.size() : dot, 1,
                                    static_cast<unsigned short>('1'));
                }
                EXPECT_EQ(root.GetSavePath(UT_String(name)).GetName(true).ToQString(), expected.ToQString())
                    << name.toStdString();
            }
        }
    }
    QLocale::setDefault(saved);
}

// In English, a case-insensitive collator finds two names of printable ASCII
// equal only when they are equal with their letters folded: on a table of
// names (case, digits, punctuation, spaces, look-alike spellings) and on every
// name of up to three characters over a wide alphabet (every pair of
// printable characters among them), sorted by the collator so that its equal
// names stand side by side.
TEST(TemplateLibraryNames, EnglishCollatorFindsPlainNamesEqualOnlyWhenTheyFoldEqual)
{
    auto fold = [](const QString& s) {
        QString out = s;
        for (QChar& c : out)
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                c = QChar(c.unicode() + 32);
        return out;
    };
    std::vector<QString> names;
    for (const char* n : {"fox.png", "FOX.PNG", "Fox.png", "fox1.png", "fox01.png", "fox.png ", " fox.png",
                          "fo x.png", "fo-x.png", "fo_x.png", "fox..png", "fox,png", "Item10.png", "item10.PNG",
                          "Item1O.png", "co-op", "coop", "co op", "CO-OP", "a'b", "ab", "a`b", "a~b", "a^b",
                          "x9", "X09", "x 9", "ss", "SS", "sz", "ij", "IJ", "ae", "AE", "oe", "ch", "CH", "ll",
                          "LL", "aa", "AA", "dz", "DZ", "ny", "lj", "th", "1/2", "1-2", "12", "a.b.c", "A.B.C",
                          "#!", "!#", "@", "{}", "[]", "()", "<>", "|\\", "\"", "$%&*+=?"})
        names.push_back(QString::fromLatin1(n));
    // Every name of one, two and three characters over this alphabet.
    const QString alphabet = QString::fromLatin1("aAbBcCsSzZ019 -_.'~`^|\\@");
    for (QChar a : alphabet) {
        names.push_back(QString(a));
        for (QChar b : alphabet) {
            names.push_back(QString(a) + b);
            for (QChar c : alphabet)
                names.push_back(QString(a) + b + c);
        }
    }
    // Every pair of printable characters.
    for (char16_t a = 0x20; a < 0x7F; ++a)
        for (char16_t b = 0x20; b < 0x7F; ++b)
            names.push_back(QString(QChar(a)) + QChar(b));
    const QLocale saved;
    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::English, QLocale::UnitedKingdom),
          QLocale(QLocale::English, QLocale::Australia), QLocale(QLocale::English)}) {
        QLocale::setDefault(locale);
        SCOPED_TRACE(locale.name().toStdString());
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // The save path search passes such names by their folded hashes.
        EXPECT_TRUE(TB_SavePathProbe::FoldsPlainText(collator));
        std::vector<QString> sorted = names;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
        int equalPairs = 0;
        for (size_t i = 1; i < sorted.size(); ++i)
            if (collator.compare(sorted[i - 1], sorted[i]) == 0) {
                ++equalPairs;
                EXPECT_EQ(fold(sorted[i - 1]), fold(sorted[i]))
                    << sorted[i - 1].toStdString() << " / " << sorted[i].toStdString();
            }
        // Case and the table's repeats make many equal neighbours.
        EXPECT_GT(equalPairs, 1000);
    }
    // No other collator is taken to fold so.
    for (const QLocale::Language language : {QLocale::C, QLocale::Swedish, QLocale::German, QLocale::Turkish,
                                             QLocale::Czech, QLocale::Hungarian, QLocale::Danish, QLocale::Spanish}) {
        QLocale::setDefault(QLocale(language));
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        EXPECT_FALSE(TB_SavePathProbe::FoldsPlainText(collator)) << QLocale().name().toStdString();
    }
    QLocale::setDefault(QLocale(QLocale::English));
    QCollator sensitive;
    EXPECT_FALSE(TB_SavePathProbe::FoldsPlainText(sensitive));
    QCollator numeric;
    numeric.setCaseSensitivity(Qt::CaseInsensitive);
    numeric.setNumericMode(true);
    EXPECT_FALSE(TB_SavePathProbe::FoldsPlainText(numeric));
    QLocale::setDefault(saved);
    // Printable ASCII alone is plain.
    struct Plain {
        const char16_t* text;
        bool plain;
    } plains[] = {{u"Item1.png", true}, {u" ~", true}, {u"", true}, {u"a", false}, {u"a", false},
                  {u"é", false}, {u"Ａ", false}, {u"a​", false}, {u"𐐀", false}};
    for (const Plain& p : plains) {
        const UT_String text(QString::fromUtf16(p.text));
        EXPECT_EQ(TB_SavePathProbe::IsPlainText(text.data(), text.size()), p.plain) << text.utf8();
    }
}

// The folded hash of a save path is FNV-1a over its units folded one by one
// (a surrogate pair folded as one character): every unit alone, and a table
// of texts (plain, accented, cased beyond Latin, pairs that fold, a lone
// half), against that rule written out here.
TEST(TemplateLibraryNames, FoldedHashFoldsEveryUnitAsTheRuleSays)
{
    auto reference = [](const UT_String& text) {
        uint64_t hash = 14695981039346656037ull;
        char32_t last = 0;
        for (const unsigned short u : text) {
            char32_t folded;
            if (QChar::isLowSurrogate(u) && QChar::isHighSurrogate(last)) {
                const char32_t pair = QChar::toCaseFolded(QChar::surrogateToUcs4(last, u));
                folded = QChar::requiresSurrogates(pair) ? QChar::lowSurrogate(pair) : pair;
            } else {
                folded = QChar::toCaseFolded(char32_t(u));
            }
            last = u;
            hash = (hash ^ folded) * 1099511628211ull;
        }
        return hash;
    };
    for (uint32_t u = 0; u <= 0xFFFF; ++u) {
        const UT_String text(1, static_cast<unsigned short>(u));
        ASSERT_EQ(TB_SavePathProbe::FoldedHash(text.data(), text.size()), reference(text)) << u;
    }
    for (const char16_t* t : {u"Item10.PNG", u"item10.png", u"", u" ~!@#$%^&*()_+{}|:<>?`-=[]\\;',./",
                              u"F\u00d6X.png", u"stra\u00dfe", u"\u0130stanbul", u"\u03a3\u039f\u03a6\u039f\u03a3",
                              u"\U00010400.txt", u"a\U00010428b", u"\xd801.txt", u"x\xdc00", u"A\u212a\u2126"}) {
        UT_String text; // unit by unit: a lone half stays as it is
        for (const char16_t* p = t; *p; ++p)
            text.push_back(*p);
        EXPECT_EQ(TB_SavePathProbe::FoldedHash(text.data(), text.size()), reference(text)) << text.utf8();
    }
}

TEST(TemplateLibraryNames, FindFollowsWholeNamesOnly)
{
    TB_CatalogRootNode root(U("Lib"));
    auto* bird = new TB_ImageFileNode(&root, U("Bird"), false);
    auto* birds = new TB_CatalogNode(&root, U("Birds"), false);
    root.AddChild(bird);
    root.AddChild(birds);
    auto* x = new TB_VorlZaskTemplate(birds, U("x.vzt"), false);
    birds->AddChild(x);
    EXPECT_EQ(root.Find(U("Lib/Birds/x.vzt")), x);
    EXPECT_EQ(root.Find(U("Lib/Birds")), birds);
    EXPECT_EQ(root.Find(U("Lib/Bird")), bird);
    EXPECT_EQ(root.Find(U("Lib")), &root);
    EXPECT_EQ(root.Find(U("Lib/Birds/y.vzt")), nullptr);
    EXPECT_EQ(root.Find(U("Lib/Bird/x.vzt")), nullptr);
}

// ---- tree edits ----

class TemplateLibraryTree : public LibraryTest {};

TEST_F(TemplateLibraryTree, AddChildOfAPresentIdRegistersAndAppendsOnce)
{
    auto root = NewRoot();
    auto* cat = new TB_CatalogNode(root.get(), U("Animals"), false);
    auto* item = new TB_ImageFileNode(cat, U("Bird.png"), false);
    cat->AddChild(item);
    cat->SetModif(false);
    root->AddChild(cat);
    EXPECT_EQ(Media().GetTemplateNode(cat->GetId()), cat);
    EXPECT_EQ(Media().GetTemplateNode(item->GetId()), item);
    EXPECT_TRUE(cat->IsModif());
    root->SetModif(false);
    root->AddChild(cat);
    EXPECT_EQ(root->GetChildCount(), 1u);
    EXPECT_TRUE(root->IsModif());
    EXPECT_TRUE(root->HasChildren());
    EXPECT_FALSE(cat->HasChildren());
}

TEST_F(TemplateLibraryTree, DeleteChildTakesTheSubtreeAndListsItsFiles)
{
    auto root = NewRoot();
    auto* cat = new TB_CatalogNode(root.get(), U("Animals"), false);
    root->AddChild(cat);
    auto* sub = new TB_CatalogNode(cat, U("Birds"), false);
    cat->AddChild(sub);
    TB_ImageFileNode* a = AddSavedItem<TB_ImageFileNode>(*sub, "a.png", "A");
    a->SetThumbnailSavePath(U(LibPath("a_thumb.png").c_str()));
    TB_SoundFileNode* b = AddSavedItem<TB_SoundFileNode>(*cat, "b.wav", "B");
    const UT_Id ids[] = {cat->GetId(), sub->GetId(), a->GetId(), b->GetId()};
    root->SetModif(false);
    const auto next = root->DeleteChild(cat);
    EXPECT_TRUE(next == root->End());
    for (const UT_Id& id : ids)
        EXPECT_EQ(Media().GetTemplateNode(id), nullptr);
    EXPECT_EQ(root->GetChildCount(), 0u);
    EXPECT_TRUE(root->IsModif());
    EXPECT_EQ(root->GetDelList(), (std::set<UT_String>{U("a.png"), U("a_thumb.png"), U("b.wav")}));
    // Nothing is deleted before a save.
    EXPECT_TRUE(Exists(LibPath("a.png")));
}

TEST_F(TemplateLibraryTree, MoveInsideOneLibraryKeepsSavePaths)
{
    auto root = NewRoot();
    auto* cat = new TB_CatalogNode(root.get(), U("Animals"), false);
    root->AddChild(cat);
    TB_ImageFileNode* a = AddSavedItem<TB_ImageFileNode>(*root, "a.png", "AAA");
    root->Move(a->GetId(), cat->GetId());
    EXPECT_EQ(a->GetParent(), cat);
    EXPECT_EQ(a->GetSavePath().utf8(), "a.png");
    EXPECT_FALSE(a->HoldsData());
    EXPECT_TRUE(root->GetDelList().empty());

}

TEST_F(TemplateLibraryTree, MoveToAnotherLibraryLoadsBytesAndListsOldNames)
{
    auto root = NewRoot();
    TB_ImageFileNode* a = AddSavedItem<TB_ImageFileNode>(*root, "a.png", "AAA");
    a->SetThumbnailSavePath(U(LibPath("a_t.png").c_str()));
    auto* cat = new TB_CatalogNode(root.get(), U("Cat"), false);
    root->AddChild(cat);
    TB_SoundFileNode* s = AddSavedItem<TB_SoundFileNode>(*cat, "s.wav", "SS");

    TestTempDir otherDir;
    auto other = std::make_unique<TB_CatalogRootNode>(U("Other"));
    other->SetTemplateFolder(PL_FileSpec(UT_String(otherDir.path().c_str())));
    Media().InsertTemplateNode(other.get());
    root->Move(a->GetId(), other->GetId());
    root->Move(cat->GetId(), other->GetId());
    EXPECT_EQ(a->GetRoot(), other.get());
    EXPECT_EQ(s->GetRoot(), other.get());
    for (TB_TemplateNode* item : std::initializer_list<TB_TemplateNode*>{a, s}) {
        EXPECT_TRUE(item->HoldsData());
        EXPECT_TRUE(item->IsModif());
        EXPECT_TRUE(item->GetSavePath().empty());
        EXPECT_TRUE(item->GetThumbnailSavePath().empty());
    }
    EXPECT_EQ(BytesOf(*a), "AAA");
    EXPECT_EQ(root->GetDelList(), (std::set<UT_String>{U("a.png"), U("a_t.png"), U("s.wav")}));
    EXPECT_EQ(root->GetChildCount(), 0u);
    Media().RemoveTemplateNode(other->GetId());
}

TEST_F(TemplateLibraryTree, CopyChildrenReversesAndLinks)
{
    auto root = NewRoot();
    std::vector<TB_Node*> sources;
    for (const char* name : {"A.png", "B.png", "C.png"}) {
        auto data = Data(name);
        auto* node = new TB_ImageFileNode(root.get(), U(name), data.get(), true);
        node->SetVersionId(UT_Id());
        root->AddChild(node);
        sources.push_back(node);
    }
    auto* sub = new TB_CatalogNode(root.get(), U("Sub"), false);
    root->AddChild(sub);
    auto subData = Data("D");
    sub->AddChild(new TB_ImageFileNode(sub, U("D.png"), subData.get(), true));
    sources.push_back(sub);

    TB_CatalogNode destination(root.get(), U("Copy"), false);
    root->CopyChildren(&destination);
    ASSERT_EQ(destination.GetChildCount(), 4u);
    const char* expected[] = {"Sub", "C.png", "B.png", "A.png"};
    for (size_t i = 0; i < 4; ++i) {
        TB_Node* copy = *(destination.Begin() + static_cast<long>(i));
        const TB_Node* source = sources[3 - i];
        EXPECT_EQ(copy->GetName().utf8(), expected[i]);
        EXPECT_EQ(copy->GetLinkSrcId(), source->GetId());
        EXPECT_NE(copy->GetId(), source->GetId());
        EXPECT_EQ(copy->GetParent(), &destination);
        if (auto* item = dynamic_cast<TB_TemplateNode*>(copy)) {
            EXPECT_EQ(item->GetVersionId(), static_cast<const TB_TemplateNode*>(source)->GetVersionId());
            EXPECT_EQ(BytesOf(*item), std::string(expected[i]));
        }
    }
    auto* subCopy = dynamic_cast<TB_CatalogNode*>(*destination.Begin());
    ASSERT_NE(subCopy, nullptr);
    ASSERT_EQ(subCopy->GetChildCount(), 1u);
    EXPECT_EQ(BytesOf(*static_cast<TB_TemplateNode*>(*subCopy->Begin())), "D");
}

TEST_F(TemplateLibraryTree, CreateFileNodePerDescriptorKind)
{
    auto root = NewRoot();
    auto image = Data("IMG");
    auto* source = new TB_ImageFileNode(root.get(), U("Sky.png"), image.get(), true);
    root->AddChild(source);
    auto* catalog = new TB_CatalogNode(root.get(), U("Cat"), false);
    root->AddChild(catalog);
    auto inner = Data("IN");
    catalog->AddChild(new TB_SoundFileNode(catalog, U("In.wav"), inner.get(), true));

    struct Case {
        std::function<DD_DragFileDescriptor*()> descriptor;
        TB_Node* dragged;
        TB_Node::NodeType type;
        bool modified;
    } cases[] = {
        {[] { return new DD_DragImageFileDescriptor; }, source, TB_Node::kImageFile, false},
        {[] { return new DD_DragSoundFileDescriptor; }, source, TB_Node::kSoundFile, false},
        {[] { return new DD_DragMovieFileDescriptor; }, source, TB_Node::kMovieFile, false},
        {[] { return new DD_DragTemplateFileDescriptor; }, source, TB_Node::kTemplateFile, true},
        {[] { return new DD_DragCatalogFileDescriptor; }, catalog, TB_Node::kCatalog, false},
    };
    for (const Case& c : cases) {
        DD_DragObject payload(c.dragged->ConvertToDragFile(), c.descriptor(), nullptr, 0);
        std::unique_ptr<TB_Node> node(root->CreateFileNode(U("New"), payload, c.dragged));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetFileType(), c.type);
        EXPECT_EQ(node->IsModif(), c.modified);
        EXPECT_EQ(node->GetName().utf8(), "New");
        if (auto* item = dynamic_cast<TB_TemplateNode*>(node.get())) {
            EXPECT_EQ(BytesOf(*item), "IMG");
            EXPECT_EQ(item->GetLinkSrcId(), source->GetId());
        } else {
            auto* copy = dynamic_cast<TB_CatalogNode*>(node.get());
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->GetLinkSrcId(), catalog->GetId());
            ASSERT_EQ(copy->GetChildCount(), 1u);
            EXPECT_EQ((*copy->Begin())->GetName().utf8(), "In.wav");
        }
    }
    // A node no open library holds.
    DD_DragObject stranger(new DD_DragFile(UT_Id(), U("x.png")), new DD_DragImageFileDescriptor, nullptr, 0);
    try {
        root->CreateFileNode(U("New"), stranger, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "can't paste");
    }
    // A descriptor without drag file, and a payload of nothing known.
    DD_DragObject bare(nullptr, new DD_DragImageFileDescriptor, nullptr, 0);
    EXPECT_EQ(root->CreateFileNode(U("New"), bare, nullptr), nullptr);
}

TEST_F(TemplateLibraryTree, DetermineFileNameOfADraggedNode)
{
    auto root = NewRoot();
    DD_DragObject payload(new DD_DragFile(UT_Id(), U("Sky.png")), new DD_DragImageFileDescriptor, nullptr, 0);
    UT_String name = U("ignored");
    bool rename = false;
    DD_DropMode mode;
    EXPECT_EQ(root->DetermineFileName(name, payload, mode, nullptr, rename).utf8(), "png");
    EXPECT_EQ(name.utf8(), "Sky");
    EXPECT_TRUE(rename);
    mode.SetMove(true);
    TB_CatalogNode over(root.get(), U("Folder"), false);
    EXPECT_EQ(root->DetermineFileName(name, payload, mode, &over, rename).utf8(), "");
    EXPECT_EQ(name.utf8(), "Folder");
    EXPECT_FALSE(rename);
    DD_DragObject nothing;
    name = U("Keep");
    EXPECT_EQ(root->DetermineFileName(name, nothing, mode, nullptr, rename).utf8(), "Keep");
    EXPECT_FALSE(rename);
}

class Formats : public DD_FileFormatSupport {
public:
    Formats() : m_previous(SetInstance(this)) {}
    ~Formats() override { SetInstance(m_previous); }
    bool IsImageFormatSupported(const UT_String& e) const override { return e.compare_nocase(U("png")) == 0; }
    bool IsMovieFormatSupported(const UT_String&) const override { return false; }
    bool IsSoundFormatSupported(const UT_String& e) const override { return e == "wav"; }

private:
    DD_FileFormatSupport* m_previous;
};

TEST_F(TemplateLibraryTree, BuildNodeChoosesByExtension)
{
    Formats formats;
    UT_String& extension = UT_Config<UT_ConfigCore>::_stringConfigs[UT_ConfigCore::kString8_TemplateExtension];
    const UT_String savedExtension = extension;
    extension = U("vzt");
    auto root = NewRoot();
    struct Case {
        const char* file;
        TB_Node::NodeType type;
    } cases[] = {{"t.vzt", TB_Node::kTemplateFile}, {"s.wav", TB_Node::kSoundFile}, {"m.swf", TB_Node::kMovieFile},
                 {"i.PNG", TB_Node::kImageFile},    {"m.SWF", TB_Node::kUnknown},   {"x.txt", TB_Node::kUnknown}};
    for (const Case& c : cases) {
        WriteFile(tmp.file(c.file), "bytes");
        std::unique_ptr<TB_Node> node(TB_Node::BuildNode(PL_FileSpec(UT_String(tmp.file(c.file).c_str())), root.get()));
        if (c.type == TB_Node::kUnknown) {
            EXPECT_EQ(node, nullptr) << c.file;
            continue;
        }
        ASSERT_NE(node, nullptr) << c.file;
        EXPECT_EQ(node->GetFileType(), c.type);
        EXPECT_EQ(node->GetName().utf8(), c.file);
        EXPECT_EQ(root->GetChildCount(), 0u);
        EXPECT_EQ(BytesOf(*static_cast<TB_TemplateNode*>(node.get())), "bytes");
    }
    extension = savedExtension;
    EXPECT_EQ(root->CreateNodeFromFile(PL_FileSpec(UT_String(tmp.file("x.txt").c_str())), 0, UT_String()), nullptr);
    ASSERT_FALSE(messages.records.empty());
    EXPECT_NE(messages.records.back().text.utf8().find("Unable to open the file"), std::string::npos);
}

// ---- records ----

class TemplateLibraryRecords : public LibraryTest {};

TEST_F(TemplateLibraryRecords, TreesRoundTripInBothStores)
{
    auto root = NewRoot();
    auto* cat = new TB_CatalogNode(root.get(), U("Animals"), false);
    root->AddChild(cat);
    TB_ImageFileNode* a = AddSavedItem<TB_ImageFileNode>(*cat, "a.png", "PNG");
    a->SetThumbnailSavePath(U("/thumbs/a.png"));
    AddSavedItem<TB_SoundFileNode>(*root, "s.wav", "WAV");
    AddSavedItem<TB_MovieFileNode>(*root, "m.swf", "SWF");
    AddSavedItem<TB_VorlZaskTemplate>(*cat, "t.vzt", "TPL");
    for (bool oneFile : {false, true}) {
        // A one-file store carries the saved name of a renamed node too.
        if (oneFile)
            a->Rename(U("b"));
        const std::string expected = Describe(*root);
        const Bytes bytes = Write(64, oneFile, [&](CPersistentStore& s) { s.StoreObject(root.get()); });
        std::unique_ptr<CPersistentObjBase> object;
        EXPECT_EQ(Read(64, oneFile, bytes, [&](CPersistentStore& s) { object.reset(s.LoadDynamic()); }), 0u);
        auto* back = dynamic_cast<TB_CatalogRootNode*>(object.get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Describe(*back), expected);
        EXPECT_EQ(back->GetStoredVersion(), 64);
        EXPECT_FALSE(back->IsModif());
        const TB_Node* item = back->Find(U(oneFile ? "Lib/Animals/b.png" : "Lib/Animals/a.png"));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetRoot(), back);
        // One-file stores carry the bytes and the saved name; files neither.
        EXPECT_EQ(item->IsModif(), oneFile);
        EXPECT_EQ(static_cast<const TB_TemplateNode*>(item)->HoldsData(), oneFile);
        EXPECT_EQ(item->GetSavedName().utf8(), oneFile ? "a.png" : "");
    }
}

TEST_F(TemplateLibraryRecords, VersionGates)
{
    const UT_Id id = UT_Id::FromInt64(0x1122334455667788LL);
    const UT_Id link = UT_Id::FromInt64(42);
    const UT_Id version = UT_Id::FromInt64(77);
    auto fields = [&](CPersistentStore& s, bool thumbnail) {
        s << U("n.png") << id << U("png") << U("n.png") << uint32_t(TB_Node::kImageFile);
        if (thumbnail)
            s << U("/t.png");
    };
    struct Case {
        int version;
        bool thumbnailField;
        bool linkField;
        const char* thumbnail;
    } cases[] = {{60, false, false, ""}, {61, true, false, "/t.png"}, {10002, true, true, "/t.png"}};
    for (const Case& c : cases) {
        const Bytes bytes = Write(c.version, false, [&](CPersistentStore& s) {
            if (c.linkField)
                s << version << true;
            fields(s, c.thumbnailField);
            if (c.linkField)
                s << link;
        });
        TB_ImageFileNode node;
        EXPECT_EQ(Read(c.version, false, bytes, [&](CPersistentStore& s) { node.Load(s); }), 0u) << c.version;
        EXPECT_EQ(node.GetThumbnailSavePath().utf8(), c.thumbnail);
        EXPECT_EQ(node.GetId(), id);
        EXPECT_EQ(node.GetLinkSrcId(), c.linkField ? link : UT_Id(0));
        EXPECT_EQ(node.IsVersionIdSet(), c.linkField);
        if (c.linkField)
            EXPECT_EQ(node.GetVersionId(), version);
    }
    // Written records never carry the fields read only at 10001 and 10002.
    TB_ImageFileNode written(nullptr, U("n.png"), false);
    written.SetLinkSrcId(link);
    const Bytes plain = Write(64, false, [&](CPersistentStore& s) { written.Store(s); });
    const Bytes gated = Write(10002, false, [&](CPersistentStore& s) { written.Store(s); });
    EXPECT_EQ(plain, gated);
}

TEST_F(TemplateLibraryRecords, NestingBeyondTheBoundIsRefused)
{
    for (int depth : {150, 260}) {
        TB_CatalogRootNode root(U("Lib"));
        TB_CatalogNode* parent = &root;
        for (int i = 0; i < depth; ++i) {
            auto* child = new TB_CatalogNode(parent, U("c"), false);
            parent->AddChild(child);
            parent = child;
        }
        const Bytes bytes = Write(64, false, [&](CPersistentStore& s) { s.StoreObject(&root); });
        std::unique_ptr<CPersistentObjBase> back;
        auto read = [&] { Read(64, false, bytes, [&](CPersistentStore& s) { back.reset(s.LoadDynamic()); }); };
        if (depth < 200) {
            read();
            EXPECT_NE(back, nullptr);
        } else {
            EXPECT_THROW(read(), DB_Exception);
        }
    }
}

TEST_F(TemplateLibraryRecords, ItemWithoutBytesInAOneFileStream)
{
    auto root = NewRoot();
    auto* item = new TB_ImageFileNode(root.get(), U("gone.png"), false);
    item->SetSavePath(U("gone.png"));
    root->AddChild(item);
    item->SetModif(false);
    const Bytes bytes = Write(64, true, [&](CPersistentStore& s) { item->Store(s); });
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], 1); // the no-data flag
    TB_ImageFileNode back;
    Read(64, true, bytes, [&](CPersistentStore& s) { back.Load(s); });
    EXPECT_FALSE(back.HoldsData());
    EXPECT_TRUE(back.IsModif());
}

// ---- item bytes ----

class TemplateLibraryBytes : public LibraryTest {};

TEST_F(TemplateLibraryBytes, SizeReadsTheFileAndKeepsNoBytes)
{
    auto root = NewRoot();
    TB_ImageFileNode* item = AddSavedItem<TB_ImageFileNode>(*root, "a.png", "12345");
    EXPECT_FALSE(item->HoldsData());
    EXPECT_EQ(item->GetSize(), 5u);
    EXPECT_FALSE(item->HoldsData());
    EXPECT_TRUE(item->ArePropertiesLoaded());
    std::unique_ptr<DD_DragDataStore> copy(item->GetDataStore());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetStoreSize(), 5u);
    EXPECT_FALSE(item->HoldsData());
    EXPECT_EQ(item->GetOrigFile().GetFilePath().utf8(), LibPath("a.png"));
}

TEST_F(TemplateLibraryBytes, AMissingFileFailsOnceAndIsNotReadAgain)
{
    auto root = NewRoot();
    auto* item = new TB_SoundFileNode(root.get(), U("s.wav"), false);
    item->SetSavePath(U("s.wav"));
    root->AddChild(item);
    item->SetModif(false);
    EXPECT_EQ(item->CloneFileBuffer(), nullptr);
    EXPECT_TRUE(item->HasFailToLoad());
    WriteFile(LibPath("s.wav"), "now here");
    EXPECT_EQ(item->CloneFileBuffer(), nullptr);
    EXPECT_EQ(item->GetSize(), 0u);
    // New bytes clear the failure.
    auto data = Data("new");
    item->UpdateDataStore(data.get());
    EXPECT_FALSE(item->HasFailToLoad());
    EXPECT_EQ(BytesOf(*item), "new");
}

TEST_F(TemplateLibraryBytes, UpdateDataStoreKeepsBytesUntilASave)
{
    auto root = NewRoot();
    TB_ImageFileNode* item = AddSavedItem<TB_ImageFileNode>(*root, "a.png", "old");
    item->SetVersionId(UT_Id::FromInt64(5));
    auto data = Data("newer");
    item->UpdateDataStore(data.get());
    EXPECT_TRUE(item->IsModif());
    EXPECT_TRUE(item->HoldsData());
    EXPECT_NE(item->GetVersionId(), UT_Id::FromInt64(5));
    EXPECT_NE(item->GetVersionId(), UT_Id(0));
    EXPECT_EQ(item->GetSize(), 5u);
    EXPECT_TRUE(item->HoldsData());
    // A failed save keeps them.
    struct FailAll : DB_FileOperations {
        int Rename(const PL_FileSpec&, const UT_String&) override { return 5; }
        int Move(const PL_FileSpec&, const PL_FileSpec&) override { return 5; }
    } fail;
    DB_FileOperations::SetCurrent(&fail);
    EXPECT_FALSE(Save(*root));
    DB_FileOperations::SetCurrent(nullptr);
    EXPECT_TRUE(item->HoldsData());
    EXPECT_EQ(ReadFile(LibPath("a.png")), "old");
    ASSERT_TRUE(Save(*root));
    EXPECT_FALSE(item->HoldsData());
    EXPECT_FALSE(item->IsModif());
    EXPECT_EQ(ReadFile(LibPath("a.png")), "newer");
}

TEST_F(TemplateLibraryBytes, MovieKind)
{
    for (const char* name : {"m.swf", "m.SWF", "m.Swf"})
        EXPECT_EQ(TB_MovieFileNode(nullptr, U(name), false).GetType(), 0) << name;
    EXPECT_EQ(TB_MovieFileNode(nullptr, U("m.mov"), false).GetType(), 1);
}

// ---- saving ----

class TemplateLibrarySave : public LibraryTest {};

TEST_F(TemplateLibrarySave, RenamedAndDeletedItemsAtCommit)
{
    auto root = NewRoot();
    TB_ImageFileNode* bird = AddSavedItem<TB_ImageFileNode>(*root, "Bird.png", "BIRD");
    TB_SoundFileNode* song = AddSavedItem<TB_SoundFileNode>(*root, "Song.wav", "SONG");
    WriteFile(LibPath("Song_t.png"), "THUMB");
    song->SetThumbnailSavePath(U(LibPath("Song_t.png").c_str()));
    ASSERT_TRUE(Save(*root));
    bird->Rename(U("Eagle"));
    root->DeleteChild(song);
    auto fresh = Data("NEW");
    root->AddChild(new TB_VorlZaskTemplate(root.get(), U("Walk.vzt"), fresh.get(), true));
    EXPECT_TRUE(Exists(LibPath("Song.wav")));
    ASSERT_TRUE(Save(*root)) << (lastErrors.empty() ? std::string() : lastErrors[0].utf8());
    EXPECT_EQ(bird->GetSavePath().utf8(), "Eagle.png");
    const std::map<std::string, std::string> expected = {
        {"Eagle.png", "BIRD"}, {"Lib.vzc", ReadFile(LibPath("Lib.vzc"))}, {"Walk.vzt", "NEW"}};
    EXPECT_EQ(Listing(LibPath()), expected);
    EXPECT_TRUE(root->GetDelList().empty());
    auto back = LoadRoot();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Describe(*back), Describe(*root));
    EXPECT_EQ(BytesOf(*static_cast<TB_TemplateNode*>(back->Find(U("Lib/Eagle.png")))), "BIRD");
}

TEST_F(TemplateLibrarySave, ASavedItemTakesTheTimeOfItsNewFile)
{
    auto root = NewRoot();
    TB_ImageFileNode* item = AddSavedItem<TB_ImageFileNode>(*root, "a.png", "old");
    // The file being replaced dates from 2001.
    const struct utimbuf past {978307200, 978307200};
    ASSERT_EQ(::utime(LibPath("a.png").c_str(), &past), 0);
    auto data = Data("newer");
    item->UpdateDataStore(data.get());
    ASSERT_TRUE(Save(*root));
    struct stat info {};
    ASSERT_EQ(::stat(LibPath("a.png").c_str(), &info), 0);
    EXPECT_GT(info.st_mtime, 978307200);
    EXPECT_EQ(item->GetModifTime(), long(info.st_mtime)) << "the Last Modified column and the item's properties";
    auto back = LoadRoot();
    ASSERT_NE(back, nullptr);
    const auto* loaded = static_cast<TB_TemplateNode*>(back->Find(U("Lib/a.png")));
    ASSERT_NE(loaded, nullptr);
    loaded->AutoLoadProperties();
    EXPECT_EQ(loaded->GetModifTime(), long(info.st_mtime)) << "read back";
}

TEST_F(TemplateLibrarySave, CatalogHeaderReadByPython)
{
    auto root = NewRoot();
    AddSavedItem<TB_ImageFileNode>(*root, "a.png", "A");
    AddSavedItem<TB_ImageFileNode>(*root, "b.png", "B");
    ASSERT_TRUE(Save(*root));
    const char* script = R"PY(
import struct, sys
data = open(sys.argv[1], 'rb').read()
sig_end = data.index(b'\0')
ver_end = data.index(b'\0', sig_end + 1)
version = data[sig_end + 1:ver_end].decode()
pos = ver_end + 1
file_type, = struct.unpack_from('<i', data, pos); pos += 4
flag = data[pos]; pos += 1
type_id, count = struct.unpack_from('<HI', data, pos)
print(version, file_type, flag, type_id, count)
)PY";
    QProcess python;
    python.start("python3", {"-c", script, QString::fromStdString(LibPath("Lib.vzc"))});
    ASSERT_TRUE(vztest::WaitForFinished(python, 30000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed().toStdString(), "64 3 1 100 2");
}

TEST_F(TemplateLibrarySave, ACatalogWrittenByPythonFromTheLayoutOpens)
{
    const char* script = R"PY(
import struct, sys
def text(t):
    b = t.encode('utf-16-le')
    return struct.pack('<i', len(b) // 2) + b
def record(name, ident, ext, path, kind):
    return text(name) + struct.pack('<q', ident) + text(ext) + text(path) + struct.pack('<I', kind) + text('/t.png')
def item(type_id, name, ident, kind):
    return struct.pack('<H', type_id) + record(name, ident, name.rsplit('.', 1)[1], name, kind)
sub = struct.pack('<HI', 101, 1) + item(106, 'Sky.png', 11, 0xE822) + record('Animals', 2, '', '', 0xE833)
root = struct.pack('<HI', 100, 2) + sub + item(104, 'Song.wav', 12, 0xE823) + record('Lib', 1, '', 'Lib.vzc', 0xE833)
header = b'VorlZaskTechnologiesInc \0' + b'62\0' + struct.pack('<i', 3) + b'\x01'
open(sys.argv[1], 'wb').write(header + root)
)PY";
    QProcess python;
    python.start("python3", {"-c", script, QString::fromStdString(LibPath("Lib.vzc"))});
    ASSERT_TRUE(vztest::WaitForFinished(python, 30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    WriteFile(LibPath("Sky.png"), "SKY");
    auto root = LoadRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetStoredVersion(), 62);
    EXPECT_FALSE(root->UpgradeWantedOrNotNeeded(false));
    auto* sky = dynamic_cast<TB_ImageFileNode*>(root->Find(U("Lib/Animals/Sky.png")));
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->GetId(), UT_Id::FromInt64(11));
    EXPECT_EQ(sky->GetThumbnailSavePath().utf8(), "/t.png");
    EXPECT_EQ(BytesOf(*sky), "SKY");
    EXPECT_NE(dynamic_cast<TB_SoundFileNode*>(root->Find(U("Lib/Song.wav"))), nullptr);
    messages.messageReply = 0;
    EXPECT_FALSE(root->UpgradeWantedOrNotNeeded(true));
    ASSERT_FALSE(messages.records.empty());
    EXPECT_NE(messages.records.back().text.utf8().find("Saving the library \"Lib\" will convert it to version 5.0"),
              std::string::npos);
    messages.messageReply = 1;
    EXPECT_TRUE(root->UpgradeWantedOrNotNeeded(true));
    // Saved again it becomes a current library.
    ASSERT_TRUE(Save(*root));
    EXPECT_TRUE(root->UpgradeWantedOrNotNeeded(false));
    EXPECT_EQ(LoadRoot()->GetStoredVersion(), 64);
}

TEST_F(TemplateLibrarySave, AMissingFolderIsReported)
{
    struct Case {
        bool global;
        bool set;
        const char* message;
        bool hint;
    } cases[] = {{true, false, "The global library path doesn't exist ", true},
                 {true, true, "The global library path doesn't exist ", false},
                 {false, true, "The local library path doesn't exist ", false}};
    for (const Case& c : cases) {
        auto root = NewRoot(c.global);
        // A folder that cannot be made: below a file.
        WriteFile(tmp.file("file"), "x");
        root->SetTemplateFolder(c.set ? PL_FileSpec(UT_String(tmp.file("file/sub").c_str())) : PL_FileSpec());
        EXPECT_FALSE(Save(*root));
        ASSERT_EQ(lastErrors.size(), 1u);
        const std::string text = lastErrors[0].utf8();
        EXPECT_EQ(text.rfind(c.message, 0), 0u) << text;
        EXPECT_EQ(text.find("change the global library path in the preferences") != std::string::npos, c.hint);
    }
}

// Fails the n-th file operation of a save.
class FailAt : public DB_FileOperations {
public:
    explicit FailAt(int n) : m_n(n) {}
    int Rename(const PL_FileSpec& a, const UT_String& b) override
    {
        return step() ? 5 : DB_FileOperations::Rename(a, b);
    }
    int Move(const PL_FileSpec& a, const PL_FileSpec& b) override
    {
        return step() ? 5 : DB_FileOperations::Move(a, b);
    }
    int Copy(const PL_FileSpec& a, const PL_FileSpec& b) override
    {
        return step() ? 5 : DB_FileOperations::Copy(a, b);
    }
    int Delete(const PL_FileSpec& a) override { return step() ? 5 : DB_FileOperations::Delete(a); }
    int Sync(const PL_FileSpec& a) override { return step() ? 5 : DB_FileOperations::Sync(a); }
    int WriteFile(const PL_FileSpec& a, const std::string& b) override
    {
        return step() ? 5 : DB_FileOperations::WriteFile(a, b);
    }
    int count = 0;

private:
    bool step() { return ++count == m_n; }
    int m_n;
};

TEST_F(TemplateLibrarySave, AFailureAtAnyFileOperationLeavesTheFolder)
{
    // Each run starts from the same saved library, then renames one item,
    // deletes one and adds one.
    auto run = [&](DB_FileOperations* ops, std::map<std::string, std::string>* before) {
        QDir(QString::fromStdString(LibPath())).removeRecursively();
        folder.CreateFolder();
        auto root = NewRoot();
        TB_ImageFileNode* bird = AddSavedItem<TB_ImageFileNode>(*root, "Bird.png", "BIRD");
        TB_SoundFileNode* song = AddSavedItem<TB_SoundFileNode>(*root, "Song.wav", "SONG");
        EXPECT_TRUE(Save(*root));
        bird->Rename(U("Eagle"));
        root->DeleteChild(song);
        auto fresh = Data("NEW");
        root->AddChild(new TB_VorlZaskTemplate(root.get(), U("Walk.vzt"), fresh.get(), true));
        if (before)
            *before = Listing(LibPath());
        DB_FileOperations::SetCurrent(ops);
        const bool ok = Save(*root);
        DB_FileOperations::SetCurrent(nullptr);
        return ok;
    };
    FailAt counter(0);
    ASSERT_TRUE(run(&counter, nullptr));
    ASSERT_GT(counter.count, 3);
    int refused = 0;
    for (int n = 1; n <= counter.count; ++n) {
        FailAt failing(n);
        std::map<std::string, std::string> before;
        const bool ok = run(&failing, &before);
        if (ok)
            continue; // a failure the log may ignore (a flush it can do without)
        ++refused;
        EXPECT_EQ(Listing(LibPath()), before) << "failing operation " << n;
    }
    EXPECT_GT(refused, counter.count / 2);
}

// Saves of libraries whose new, renamed and nested items clash by case, by
// dotted and dotless i, by names without extension and by each other's old
// names: every item takes the same file as it always did, in the C, Turkish
// and English locales, over two saves in a row.
TEST_F(TemplateLibrarySave, ItemsTakeTheSameFilesThroughClashesInEveryLocale)
{
    struct Item {
        const char* parent; // "" for the root, else a catalog below it
        const char* name;
        bool saved;          // already in the folder under its name
        const char* renamed; // renamed before the first save (or null)
    };
    struct Library {
        const char* label;
        std::vector<Item> items;
        std::vector<Item> second; // added (or renamed, when saved) before the second save
    };
    const std::vector<Library> libraries = {
        {"case",
         {{"", "Bird.png", true, nullptr},
          {"", "bird1.png", true, nullptr},
          {"", "BIRD.png", false, nullptr},
          {"", "bird.PNG", false, nullptr},
          {"", "Bird.png", false, nullptr}},
         {{"", "BIRD.PNG", false, nullptr}, {"", "Bird1.png", false, nullptr}}},
        {"dotted and dotless i",
         {{"", "istanbul.png", true, nullptr},
          {"", "\xc4\xb0STANBUL.png", false, nullptr},
          {"", "ISTANBUL.png", false, nullptr},
          {"", "\xc4\xb1stanbul.png", false, nullptr},
          {"", "Istanbul.png", false, nullptr},
          {"", "i\xcc\x87stanbul.png", false, nullptr}},
         {{"", "\xc4\xb0stanbul.png", false, nullptr}, {"", "\xc4\xb1STANBUL.png", false, nullptr}}},
        {"renamed",
         {{"", "Fox.png", true, "Wolf"},
          {"", "Fox.png", false, nullptr},
          {"", "wolf.png", false, nullptr},
          {"", "Hare.png", true, "Fox"},
          {"", "Owl.png", true, "owl"}},
         {{"", "fox.png", false, nullptr}, {"", "Wolf.png", true, "Hare"}}},
        {"swapped",
         {{"", "A.png", true, "B"}, {"", "B.png", true, "A"}, {"", "a.png", false, nullptr}},
         {{"", "b.png", false, nullptr}}},
        {"nested",
         {{"", "Sky.png", true, nullptr},
          {"Sub", "sky.png", false, nullptr},
          {"Sub/Deep", "SKY.png", false, nullptr},
          {"Sub/Deep", "Sky1.png", false, nullptr},
          {"Sub", "Cloud.png", true, "Sky"},
          {"Other", "cloud.png", false, nullptr}},
         {{"Sub/Deep", "sky1.png", false, nullptr}, {"Other", "SKY11.png", false, nullptr}}},
        {"no extension",
         {{"", "Note", true, nullptr},
          {"", "note", false, nullptr},
          {"", "NOTE1", false, nullptr},
          {"", "Note.png", false, nullptr},
          {"", "Note11", true, "Memo"}},
         {{"", "noTe", false, nullptr}, {"", "memo", false, nullptr}}},
    };
    const std::vector<std::pair<QLocale, std::vector<std::string>>> locales = {
        {QLocale::c(),
         {
             "Bird.png>Bird.png bird1.png>bird1.png BIRD.png>BIRD11.png bird.PNG>bird111.PNG Bird.png>Bird1111.png | BIRD11.png=BIRD.png#3 Bird.png=Bird.png#1 Bird1111.png=Bird.png#5 bird1.png=bird1.png#2 bird111.PNG=bird.PNG#4\n"
             "Bird.png>Bird.png bird1.png>bird1.png BIRD.png>BIRD11.png bird.PNG>bird111.PNG Bird.png>Bird1111.png BIRD.PNG>BIRD11111.PNG Bird1.png>Bird111111.png | BIRD11.png=BIRD.png#3 BIRD11111.PNG=BIRD.PNG#6 Bird.png=Bird.png#1 Bird1111.png=Bird.png#5 Bird111111.png=Bird1.png#7 bird1.png=bird1.png#2 bird111.PNG=bird.PNG#4\n",
             "istanbul.png>istanbul.png \xc4\xb0STANBUL.png>\xc4\xb0STANBUL.png ISTANBUL.png>ISTANBUL1.png \xc4\xb1stanbul.png>\xc4\xb1stanbul.png Istanbul.png>Istanbul11.png i\xcc\x87stanbul.png>i\xcc\x87stanbul.png | ISTANBUL1.png=ISTANBUL.png#10 Istanbul11.png=Istanbul.png#12 istanbul.png=istanbul.png#8 i\xcc\x87stanbul.png=i\xcc\x87stanbul.png#13 \xc4\xb0STANBUL.png=\xc4\xb0STANBUL.png#9 \xc4\xb1stanbul.png=\xc4\xb1stanbul.png#11\n"
             "istanbul.png>istanbul.png \xc4\xb0STANBUL.png>\xc4\xb0STANBUL.png ISTANBUL.png>ISTANBUL1.png \xc4\xb1stanbul.png>\xc4\xb1stanbul.png Istanbul.png>Istanbul11.png i\xcc\x87stanbul.png>i\xcc\x87stanbul.png \xc4\xb0stanbul.png>\xc4\xb0stanbul1.png \xc4\xb1STANBUL.png>\xc4\xb1STANBUL1.png | ISTANBUL1.png=ISTANBUL.png#10 Istanbul11.png=Istanbul.png#12 istanbul.png=istanbul.png#8 i\xcc\x87stanbul.png=i\xcc\x87stanbul.png#13 \xc4\xb0STANBUL.png=\xc4\xb0STANBUL.png#9 \xc4\xb0stanbul1.png=\xc4\xb0stanbul.png#14 \xc4\xb1STANBUL1.png=\xc4\xb1STANBUL.png#15 \xc4\xb1stanbul.png=\xc4\xb1stanbul.png#11\n",
             "Wolf.png>Wolf.png Fox.png>Fox.png wolf.png>wolf1.png Fox.png>Fox1.png Owl.png>Owl.png | Fox.png=Fox.png#17 Fox1.png=Hare.png#19 Owl.png=Owl.png#20 Wolf.png=Fox.png#16 wolf1.png=wolf.png#18\n"
             "Hare.png>Hare.png Fox.png>Fox.png wolf.png>wolf1.png Fox.png>Fox1.png Owl.png>Owl.png fox.png>fox11.png | Fox.png=Fox.png#17 Fox1.png=Hare.png#19 Hare.png=Fox.png#16 Owl.png=Owl.png#20 fox11.png=fox.png#21 wolf1.png=wolf.png#18\n",
             "B.png>B1.png A.png>A.png a.png>a1.png | A.png=B.png#23 B1.png=A.png#22 a1.png=a.png#24\n"
             "B.png>B1.png A.png>A.png a.png>a1.png b.png>b.png | A.png=B.png#23 B1.png=A.png#22 a1.png=a.png#24 b.png=b.png#25\n",
             "Sky.png>Sky.png sky.png>sky1.png SKY.png>SKY11.png Sky1.png>Sky111.png Sky.png>Sky1111.png cloud.png>cloud.png | SKY11.png=SKY.png#28 Sky.png=Sky.png#26 Sky111.png=Sky1.png#29 Sky1111.png=Cloud.png#30 cloud.png=cloud.png#31 sky1.png=sky.png#27\n"
             "Sky.png>Sky.png sky.png>sky1.png SKY.png>SKY11.png Sky1.png>Sky111.png Sky.png>Sky1111.png cloud.png>cloud.png sky1.png>sky11111.png SKY11.png>SKY111111.png | SKY11.png=SKY.png#28 SKY111111.png=SKY11.png#33 Sky.png=Sky.png#26 Sky111.png=Sky1.png#29 Sky1111.png=Cloud.png#30 cloud.png=cloud.png#31 sky1.png=sky.png#27 sky11111.png=sky1.png#32\n",
             "Note>Note note>note1 NOTE1>NOTE111 Note.png>Note.png Memo>Memo | Memo=Note11#38 NOTE111=NOTE1#36 Note=Note#34 Note.png=Note.png#37 note1=note#35\n"
             "Note>Note note>note1 NOTE1>NOTE111 Note.png>Note.png Memo>Memo noTe>noTe11 memo>memo1 | Memo=Note11#38 NOTE111=NOTE1#36 Note=Note#34 Note.png=Note.png#37 memo1=memo#40 noTe11=noTe#39 note1=note#35\n"}},
        {QLocale(QLocale::Turkish, QLocale::Turkey),
         {
             "Bird.png>Bird.png bird1.png>bird1.png BIRD.png>BIRD.png bird.PNG>bird11.PNG Bird.png>Bird111.png | BIRD.png=BIRD.png#43 Bird.png=Bird.png#41 Bird111.png=Bird.png#45 bird1.png=bird1.png#42 bird11.PNG=bird.PNG#44\n"
             "Bird.png>Bird.png bird1.png>bird1.png BIRD.png>BIRD.png bird.PNG>bird11.PNG Bird.png>Bird111.png BIRD.PNG>BIRD1.PNG Bird1.png>Bird1111.png | BIRD.png=BIRD.png#43 BIRD1.PNG=BIRD.PNG#46 Bird.png=Bird.png#41 Bird111.png=Bird.png#45 Bird1111.png=Bird1.png#47 bird1.png=bird1.png#42 bird11.PNG=bird.PNG#44\n",
             "istanbul.png>istanbul.png \xc4\xb0STANBUL.png>\xc4\xb0STANBUL1.png ISTANBUL.png>ISTANBUL.png \xc4\xb1stanbul.png>\xc4\xb1stanbul1.png Istanbul.png>Istanbul11.png i\xcc\x87stanbul.png>i\xcc\x87stanbul.png | ISTANBUL.png=ISTANBUL.png#50 Istanbul11.png=Istanbul.png#52 istanbul.png=istanbul.png#48 i\xcc\x87stanbul.png=i\xcc\x87stanbul.png#53 \xc4\xb0STANBUL1.png=\xc4\xb0STANBUL.png#49 \xc4\xb1stanbul1.png=\xc4\xb1stanbul.png#51\n"
             "istanbul.png>istanbul.png \xc4\xb0STANBUL.png>\xc4\xb0STANBUL1.png ISTANBUL.png>ISTANBUL.png \xc4\xb1stanbul.png>\xc4\xb1stanbul1.png Istanbul.png>Istanbul11.png i\xcc\x87stanbul.png>i\xcc\x87stanbul.png \xc4\xb0stanbul.png>\xc4\xb0stanbul11.png \xc4\xb1STANBUL.png>\xc4\xb1STANBUL111.png | ISTANBUL.png=ISTANBUL.png#50 Istanbul11.png=Istanbul.png#52 istanbul.png=istanbul.png#48 i\xcc\x87stanbul.png=i\xcc\x87stanbul.png#53 \xc4\xb0STANBUL1.png=\xc4\xb0STANBUL.png#49 \xc4\xb0stanbul11.png=\xc4\xb0stanbul.png#54 \xc4\xb1STANBUL111.png=\xc4\xb1STANBUL.png#55 \xc4\xb1stanbul1.png=\xc4\xb1stanbul.png#51\n",
             "Wolf.png>Wolf.png Fox.png>Fox.png wolf.png>wolf1.png Fox.png>Fox1.png Owl.png>Owl.png | Fox.png=Fox.png#57 Fox1.png=Hare.png#59 Owl.png=Owl.png#60 Wolf.png=Fox.png#56 wolf1.png=wolf.png#58\n"
             "Hare.png>Hare.png Fox.png>Fox.png wolf.png>wolf1.png Fox.png>Fox1.png Owl.png>Owl.png fox.png>fox11.png | Fox.png=Fox.png#57 Fox1.png=Hare.png#59 Hare.png=Fox.png#56 Owl.png=Owl.png#60 fox11.png=fox.png#61 wolf1.png=wolf.png#58\n",
             "B.png>B1.png A.png>A.png a.png>a1.png | A.png=B.png#63 B1.png=A.png#62 a1.png=a.png#64\n"
             "B.png>B1.png A.png>A.png a.png>a1.png b.png>b.png | A.png=B.png#63 B1.png=A.png#62 a1.png=a.png#64 b.png=b.png#65\n",
             "Sky.png>Sky.png sky.png>sky1.png SKY.png>SKY11.png Sky1.png>Sky111.png Sky.png>Sky1111.png cloud.png>cloud.png | SKY11.png=SKY.png#68 Sky.png=Sky.png#66 Sky111.png=Sky1.png#69 Sky1111.png=Cloud.png#70 cloud.png=cloud.png#71 sky1.png=sky.png#67\n"
             "Sky.png>Sky.png sky.png>sky1.png SKY.png>SKY11.png Sky1.png>Sky111.png Sky.png>Sky1111.png cloud.png>cloud.png sky1.png>sky11111.png SKY11.png>SKY111111.png | SKY11.png=SKY.png#68 SKY111111.png=SKY11.png#73 Sky.png=Sky.png#66 Sky111.png=Sky1.png#69 Sky1111.png=Cloud.png#70 cloud.png=cloud.png#71 sky1.png=sky.png#67 sky11111.png=sky1.png#72\n",
             "Note>Note note>note1 NOTE1>NOTE111 Note.png>Note.png Memo>Memo | Memo=Note11#78 NOTE111=NOTE1#76 Note=Note#74 Note.png=Note.png#77 note1=note#75\n"
             "Note>Note note>note1 NOTE1>NOTE111 Note.png>Note.png Memo>Memo noTe>noTe11 memo>memo1 | Memo=Note11#78 NOTE111=NOTE1#76 Note=Note#74 Note.png=Note.png#77 memo1=memo#80 noTe11=noTe#79 note1=note#75\n"}},
        {QLocale(QLocale::English, QLocale::UnitedStates),
         {
             "Bird.png>Bird.png bird1.png>bird1.png BIRD.png>BIRD11.png bird.PNG>bird111.PNG Bird.png>Bird1111.png | BIRD11.png=BIRD.png#83 Bird.png=Bird.png#81 Bird1111.png=Bird.png#85 bird1.png=bird1.png#82 bird111.PNG=bird.PNG#84\n"
             "Bird.png>Bird.png bird1.png>bird1.png BIRD.png>BIRD11.png bird.PNG>bird111.PNG Bird.png>Bird1111.png BIRD.PNG>BIRD11111.PNG Bird1.png>Bird111111.png | BIRD11.png=BIRD.png#83 BIRD11111.PNG=BIRD.PNG#86 Bird.png=Bird.png#81 Bird1111.png=Bird.png#85 Bird111111.png=Bird1.png#87 bird1.png=bird1.png#82 bird111.PNG=bird.PNG#84\n",
             "istanbul.png>istanbul.png \xc4\xb0STANBUL.png>\xc4\xb0STANBUL.png ISTANBUL.png>ISTANBUL1.png \xc4\xb1stanbul.png>\xc4\xb1stanbul.png Istanbul.png>Istanbul11.png i\xcc\x87stanbul.png>i\xcc\x87stanbul1.png | ISTANBUL1.png=ISTANBUL.png#90 Istanbul11.png=Istanbul.png#92 istanbul.png=istanbul.png#88 i\xcc\x87stanbul1.png=i\xcc\x87stanbul.png#93 \xc4\xb0STANBUL.png=\xc4\xb0STANBUL.png#89 \xc4\xb1stanbul.png=\xc4\xb1stanbul.png#91\n"
             "istanbul.png>istanbul.png \xc4\xb0STANBUL.png>\xc4\xb0STANBUL.png ISTANBUL.png>ISTANBUL1.png \xc4\xb1stanbul.png>\xc4\xb1stanbul.png Istanbul.png>Istanbul11.png i\xcc\x87stanbul.png>i\xcc\x87stanbul1.png \xc4\xb0stanbul.png>\xc4\xb0stanbul11.png \xc4\xb1STANBUL.png>\xc4\xb1STANBUL1.png | ISTANBUL1.png=ISTANBUL.png#90 Istanbul11.png=Istanbul.png#92 istanbul.png=istanbul.png#88 i\xcc\x87stanbul1.png=i\xcc\x87stanbul.png#93 \xc4\xb0STANBUL.png=\xc4\xb0STANBUL.png#89 \xc4\xb0stanbul11.png=\xc4\xb0stanbul.png#94 \xc4\xb1STANBUL1.png=\xc4\xb1STANBUL.png#95 \xc4\xb1stanbul.png=\xc4\xb1stanbul.png#91\n",
             "Wolf.png>Wolf.png Fox.png>Fox.png wolf.png>wolf1.png Fox.png>Fox1.png Owl.png>Owl.png | Fox.png=Fox.png#97 Fox1.png=Hare.png#99 Owl.png=Owl.png#100 Wolf.png=Fox.png#96 wolf1.png=wolf.png#98\n"
             "Hare.png>Hare.png Fox.png>Fox.png wolf.png>wolf1.png Fox.png>Fox1.png Owl.png>Owl.png fox.png>fox11.png | Fox.png=Fox.png#97 Fox1.png=Hare.png#99 Hare.png=Fox.png#96 Owl.png=Owl.png#100 fox11.png=fox.png#101 wolf1.png=wolf.png#98\n",
             "B.png>B1.png A.png>A.png a.png>a1.png | A.png=B.png#103 B1.png=A.png#102 a1.png=a.png#104\n"
             "B.png>B1.png A.png>A.png a.png>a1.png b.png>b.png | A.png=B.png#103 B1.png=A.png#102 a1.png=a.png#104 b.png=b.png#105\n",
             "Sky.png>Sky.png sky.png>sky1.png SKY.png>SKY11.png Sky1.png>Sky111.png Sky.png>Sky1111.png cloud.png>cloud.png | SKY11.png=SKY.png#108 Sky.png=Sky.png#106 Sky111.png=Sky1.png#109 Sky1111.png=Cloud.png#110 cloud.png=cloud.png#111 sky1.png=sky.png#107\n"
             "Sky.png>Sky.png sky.png>sky1.png SKY.png>SKY11.png Sky1.png>Sky111.png Sky.png>Sky1111.png cloud.png>cloud.png sky1.png>sky11111.png SKY11.png>SKY111111.png | SKY11.png=SKY.png#108 SKY111111.png=SKY11.png#113 Sky.png=Sky.png#106 Sky111.png=Sky1.png#109 Sky1111.png=Cloud.png#110 cloud.png=cloud.png#111 sky1.png=sky.png#107 sky11111.png=sky1.png#112\n",
             "Note>Note note>note1 NOTE1>NOTE111 Note.png>Note.png Memo>Memo | Memo=Note11#118 NOTE111=NOTE1#116 Note=Note#114 Note.png=Note.png#117 note1=note#115\n"
             "Note>Note note>note1 NOTE1>NOTE111 Note.png>Note.png Memo>Memo noTe>noTe11 memo>memo1 | Memo=Note11#118 NOTE111=NOTE1#116 Note=Note#114 Note.png=Note.png#117 memo1=memo#120 noTe11=noTe#119 note1=note#115\n"}},
    };
    // The default locale comes back however the test ends.
    struct LocaleBack {
        QLocale previous;
        ~LocaleBack() { QLocale::setDefault(previous); }
    } back;
    int serial = 0;
    for (const auto& [locale, expected] : locales) {
        QLocale::setDefault(locale);
        for (size_t l = 0; l < libraries.size(); ++l) {
            const Library& library = libraries[l];
            SCOPED_TRACE(locale.name().toStdString() + ", " + library.label);
            QDir(QString::fromStdString(LibPath())).removeRecursively();
            folder.CreateFolder();
            auto root = NewRoot();
            std::map<std::string, TB_CatalogNode*> catalogs = {{"", root.get()}};
            auto catalogOf = [&](const std::string& path) {
                std::string sofar;
                TB_CatalogNode* parent = root.get();
                size_t start = 0;
                while (start < path.size()) {
                    const size_t slash = std::min(path.find('/', start), path.size());
                    sofar += (sofar.empty() ? "" : "/") + path.substr(start, slash - start);
                    if (!catalogs.count(sofar)) {
                        auto* catalog = new TB_CatalogNode(parent, U(path.substr(start, slash - start).c_str()), true);
                        parent->AddChild(catalog);
                        catalogs[sofar] = catalog;
                    }
                    parent = catalogs[sofar];
                    start = slash + 1;
                }
                return parent;
            };
            std::vector<TB_Node*> nodes;
            auto add = [&](const Item& item) {
                TB_CatalogNode* parent = catalogOf(item.parent);
                const std::string bytes = std::string(item.name) + "#" + std::to_string(++serial % 1000);
                TB_Node* node = nullptr;
                if (item.saved) {
                    node = AddSavedItem<TB_ImageFileNode>(*parent, item.name, bytes);
                } else {
                    auto data = Data(bytes);
                    node = new TB_ImageFileNode(parent, U(item.name), data.get(), true);
                    parent->AddChild(node);
                }
                nodes.push_back(node);
            };
            for (const Item& item : library.items)
                add(item);
            for (size_t i = 0; i < library.items.size(); ++i)
                if (library.items[i].renamed)
                    nodes[i]->Rename(U(library.items[i].renamed));
            std::string got;
            auto record = [&]() {
                for (TB_Node* node : nodes)
                    got += node->GetName().utf8() + ">" + node->GetSavePath().utf8() + " ";
                got += "|";
                for (const auto& [file, bytes] : Listing(LibPath()))
                    if (file != "Lib.vzc")
                        got += " " + file + "=" + bytes;
                got += "\n";
            };
            ASSERT_TRUE(Save(*root)) << (lastErrors.empty() ? std::string() : lastErrors[0].utf8());
            record();
            // Second save: new items, and renames of the items saved by now.
            for (const Item& item : library.second) {
                if (item.saved) {
                    for (TB_Node* node : nodes)
                        if (node->GetName().utf8() == item.name)
                            node->Rename(U(item.renamed));
                } else {
                    add(item);
                }
            }
            ASSERT_TRUE(Save(*root)) << (lastErrors.empty() ? std::string() : lastErrors[0].utf8());
            record();
            ASSERT_LT(l, expected.size());
            EXPECT_EQ(got, expected[l]);
        }
    }
}

// Saves of libraries whose names are equal only as a collator finds them:
// plain ASCII names beside the same names in full-width letters and digits,
// with soft hyphens or zero-width spaces inside, with ligatures, sharp s,
// other scripts' digits and letters, accents and punctuation. In several
// locales and orders, over two saves, every new item takes the name a walk
// asking a case-insensitive collator about every file taken before it gives.
TEST_F(TemplateLibrarySave, ItemsTakeTheCollatorsFileAcrossPlainAndOtherLetters)
{
    auto Q = [](const char16_t* text) { return QString::fromUtf16(text); };
    const std::vector<QString> names = {
        Q(u"fox.png"),           Q(u"\uff26\uff4f\uff58.png"), Q(u"FOX.PNG"),        Q(u"fo\u00adx.png"),
        Q(u"fo\u200bx.png"),     Q(u"f\u00f6x.png"),           Q(u"fox1.png"),       Q(u"FOX\uff11.png"),
        Q(u"Item1.png"),         Q(u"item\u0661.png"),         Q(u"Item\uff11.PNG"), Q(u"ITEM01.png"),
        Q(u"strasse.png"),       Q(u"Stra\u00dfe.png"),        Q(u"STRASSE.png"),    Q(u"\ufb01le.png"),
        Q(u"FILE.png"),          Q(u"file"),                   Q(u"co-op.png"),      Q(u"coop.png"),
        Q(u"co op.png"),         Q(u"CO-OP.png"),              Q(u"a.png"),          Q(u"\u0430.png"),
        Q(u"\u00e0.png"),        Q(u"a\u0300.png"),            Q(u"A.png"),          Q(u"\u03c3\u03bf\u03c6\u03bf\u03c2.png"),
        Q(u"\u03a3\u039f\u03a6\u039f\u03a3.png"), Q(u"sofos.png"), Q(u"x9.png"),    Q(u"X09.png"),
        Q(u"fox\u0001.png"),     Q(u"fox_.png"),               Q(u"fox.png "),       Q(u"Fox.png"),
    };
    struct LocaleBack {
        QLocale previous;
        ~LocaleBack() { QLocale::setDefault(previous); }
    } back;
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale(QLocale::Swedish),
                                  QLocale(QLocale::German), QLocale(QLocale::Turkish), QLocale(QLocale::Greek)}) {
        QLocale::setDefault(locale);
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        for (int order = 0; order < 3; ++order) {
            SCOPED_TRACE(locale.name().toStdString() + ", order " + std::to_string(order));
            std::vector<QString> ordered = names;
            if (order == 1)
                std::reverse(ordered.begin(), ordered.end());
            else if (order == 2)
                std::rotate(ordered.begin(), ordered.begin() + 17, ordered.end());
            QDir(QString::fromStdString(LibPath())).removeRecursively();
            folder.CreateFolder();
            auto root = NewRoot();
            std::vector<TB_Node*> nodes;
            std::vector<QString> taken;
            std::vector<QString> expected;
            auto add = [&](const QString& name) {
                auto data = Data(name.toStdString());
                auto* node = new TB_ImageFileNode(root.get(), UT_String(name), data.get(), true);
                root->AddChild(node);
                nodes.push_back(node);
                UT_String file = TB_SafeFileName::Map(UT_String(name));
                auto inUse = [&](const UT_String& candidate) {
                    return std::any_of(taken.begin(), taken.end(), [&](const QString& t) {
                        return collator.compare(candidate.ToQString(), t) == 0;
                    });
                };
                while (inUse(file)) {
                    const size_t dot = file.rfind('.');
                    file.insert(dot == UT_String::npos ? file.size() : dot, 1, static_cast<unsigned short>('1'));
                }
                taken.push_back(file.ToQString());
                expected.push_back(file.ToQString());
            };
            auto check = [&]() {
                ASSERT_TRUE(Save(*root)) << (lastErrors.empty() ? std::string() : lastErrors[0].utf8());
                for (size_t i = 0; i < nodes.size(); ++i)
                    EXPECT_EQ(nodes[i]->GetSavePath().utf8(), UT_String(expected[i]).utf8()) << nodes[i]->GetName().utf8();
            };
            // The first half, then the whole list again beside it.
            for (size_t i = 0; i < ordered.size() / 2; ++i)
                add(ordered[i]);
            check();
            for (const QString& name : ordered)
                add(name);
            check();
        }
    }
}

// ---- lock files ----

class TemplateLibraryLock : public LibraryTest {};

TEST_F(TemplateLibraryLock, UnlockingCreatesLockingAndClosingDelete)
{
    auto root = NewRoot();
    EXPECT_TRUE(root->Lock(true));
    EXPECT_TRUE(root->Lock(false));
    EXPECT_FALSE(root->IsLocked());
    EXPECT_TRUE(Exists(LibPath("Lib.lock")));
    EXPECT_TRUE(root->Lock(true));
    EXPECT_FALSE(Exists(LibPath("Lib.lock")));
    EXPECT_TRUE(root->Lock(false));
    root.reset();
    EXPECT_FALSE(Exists(LibPath("Lib.lock")));

    auto local = NewRoot(false);
    local->Lock(true);
    EXPECT_TRUE(local->Lock(false));
    EXPECT_TRUE(Listing(LibPath()).empty());
}

TEST_F(TemplateLibraryLock, AnotherRunningCopyKeepsTheLibraryLocked)
{
    const char* script = R"PY(
import os, socket, sys
fd = os.open(sys.argv[1], os.O_CREAT | os.O_EXCL | os.O_WRONLY, 0o644)
os.write(fd, ("%d %s\n" % (os.getpid(), socket.gethostname())).encode())
print("held", flush=True)
sys.stdin.readline()
os.close(fd)
os.unlink(sys.argv[1])
)PY";
    QProcess holder;
    holder.start("python3", {"-c", script, QString::fromStdString(LibPath("Lib.lock"))});
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    ASSERT_EQ(holder.readLine().trimmed().toStdString(), "held");
    auto root = NewRoot();
    root->Lock(true);
    EXPECT_FALSE(root->Lock(false));
    EXPECT_TRUE(root->IsLocked());
    EXPECT_TRUE(root->Lock(true));
    // Another host's lock is kept too, whatever its pid.
    holder.write("\n");
    ASSERT_TRUE(vztest::WaitForFinished(holder, 30000));
    ASSERT_FALSE(Exists(LibPath("Lib.lock")));
    WriteFile(LibPath("Lib.lock"), "1 another-host.example\n");
    EXPECT_FALSE(root->Lock(false));
    EXPECT_EQ(ReadFile(LibPath("Lib.lock")), "1 another-host.example\n");
}

TEST_F(TemplateLibraryLock, ALockOfAProcessThatEndedIsTakenOver)
{
    QProcess gone;
    gone.start("python3", {"-c", "import os; print(os.getpid())"});
    ASSERT_TRUE(vztest::WaitForFinished(gone, 30000));
    const std::string pid = gone.readAllStandardOutput().trimmed().toStdString();
    WriteFile(LibPath("Lib.lock"), pid + " " + PL_LockFile::HostName() + "\n");
    auto root = NewRoot();
    root->Lock(true);
    EXPECT_TRUE(root->Lock(false));
    EXPECT_TRUE(root->HoldsLockFile());
    PL_LockFile::Owner owner;
    ASSERT_TRUE(PL_LockFile::ReadOwner(PL_FileSpec(UT_String(LibPath("Lib.lock").c_str())), owner));
    EXPECT_EQ(owner.pid, static_cast<long>(::getpid()));
}

// ---- hostile names ----

class TemplateLibraryHostile : public LibraryTest {};

TEST_F(TemplateLibraryHostile, NamesWriteAndDeleteNothingOutside)
{
    const std::string longName(300, 'n');
    const char* names[] = {"../x.vzt", "/tmp/x", "a/b", "..", ".hidden", "a\\b"};
    std::vector<std::string> cases(std::begin(names), std::end(names));
    cases.push_back(longName + ".vzt");
    WriteFile(tmp.file("x.vzt"), "OUTSIDE");
    WriteFile(tmp.file("b"), "OUTSIDE");
    for (const std::string& hostile : cases) {
        QDir(QString::fromStdString(LibPath())).removeRecursively();
        folder.CreateFolder();
        const auto parentBefore = Listing(tmp.path());
        auto root = NewRoot();
        root->SetName(UT_String(hostile.c_str()));
        root->SetSavePath(U("Lib.vzc"));
        // An item saved under a hostile path, a new item with a hostile name,
        // then both deleted and saved again; and the lock file.
        auto* saved = new TB_ImageFileNode(root.get(), U("s.png"), false);
        saved->SetSavePath(UT_String(hostile.c_str()));
        saved->SetThumbnailSavePath(UT_String(hostile.c_str()));
        root->AddChild(saved);
        saved->SetModif(false);
        auto data = Data("HOSTILE");
        auto* fresh = new TB_ImageFileNode(root.get(), UT_String(hostile.c_str()), data.get(), true);
        root->AddChild(fresh);
        saved->Rename(U("renamed"));
        ASSERT_TRUE(Save(*root)) << hostile;
        EXPECT_EQ(fresh->GetName().utf8(), hostile); // the node keeps its name
        EXPECT_TRUE(TB_SafeFileName::IsSafe(fresh->GetSavePath())) << hostile;
        root->DeleteChild(fresh);
        root->DeleteChild(saved);
        ASSERT_TRUE(Save(*root)) << hostile;
        root->Lock(true);
        root->Lock(false);
        root->RemoveFromOldPath(PL_FileSpec(UT_String(LibPath().c_str())));
        root.reset();
        EXPECT_EQ(Listing(tmp.path()), parentBefore) << hostile;
        EXPECT_EQ(ReadFile(tmp.file("x.vzt")), "OUTSIDE");
    }
}

TEST(TemplateLibrarySafeNames, MapTable)
{
    struct Case {
        const char* name;
        bool safe;
        const char* mapped;
    } cases[] = {{"Bird.vzt", true, "Bird.vzt"}, {"../x.vzt", false, "_._x.vzt"}, {"/tmp/x", false, "_tmp_x"},
                 {"a/b", false, "a_b"},          {"..", false, "_."},             {"", false, "_"},
                 {".lock", false, "_lock"}};
    for (const Case& c : cases) {
        EXPECT_EQ(TB_SafeFileName::IsSafe(U(c.name)), c.safe) << c.name;
        EXPECT_EQ(TB_SafeFileName::Map(U(c.name)).utf8(), c.mapped) << c.name;
    }
    const UT_String longName = UT_String((std::string(300, 'n') + ".vzt").c_str());
    const UT_String mapped = TB_SafeFileName::Map(longName);
    EXPECT_TRUE(TB_SafeFileName::IsSafe(mapped));
    EXPECT_EQ(mapped.utf8().size(), 240u);
    EXPECT_EQ(mapped.substr(mapped.size() - 4).utf8(), ".vzt");
}

} // namespace
