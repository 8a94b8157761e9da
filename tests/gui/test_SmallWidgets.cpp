// The small widgets that need no real display: the OK/Cancel pair, the
// layout-direction base, the file icon provider, the hot-key button's shift
// table, and the drag list box's item move and drag data.
#include "gui/GuiTestSupport.h"
#include "gui/widgets/UI_DragListBox.h"
#include "gui/widgets/UI_FileIconProvider.h"
#include "gui/widgets/UI_HotKeyButton.h"
#include "gui/widgets/UI_MultipleDirectionWidgetInterface.h"
#include "gui/widgets/UI_OKCancelButtons.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTranslator>

#include <cstdint>
#include <cstring>
#include <unistd.h>

// ---------------------------------------------------------------- OK/Cancel

namespace {

// Lengthens "Cancel" as a translation would.
class LongCancel : public QTranslator {
public:
    // Only the exact pair of context and source text is answered, so the labels of other widgets
    // stay as they are.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // Wrapping the pointers in QByteArray makes == compare characters; two bare const char*
        // would compare addresses.
        if (QByteArray(context) == "UI_OKCancelButtons" && QByteArray(source) == "Cancel")
            return QStringLiteral("Cancel the whole operation now");
        // A null QString tells Qt that this translator has no entry, so the lookup goes on and
        // ends at the source text.
        return QString();
    }
    // The base class reports empty while no translation file is loaded, and installTranslator()
    // asks for this. A translator that keeps its text in code therefore has to answer false.
    bool isEmpty() const override { return false; }
};

} // namespace

TEST(OKCancelButtons, CancelLeftOKRightInEqualHalves)
{
    UI_OKCancelButtons pair;
    QPushButton* ok = pair.findChild<QPushButton*>("btnOK");
    QPushButton* cancel = pair.findChild<QPushButton*>("btnCancel");
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(pair.getOKButton(), ok);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(cancel->text(), "Cancel");
    // Both halves take the larger hint in each dimension. With hints of 80x24 and 90x22 the common
    // size is 90x24, so Cancel sits at x 0, OK at x 90, and the pair is 180x24.
    const QSize button = ok->sizeHint().expandedTo(cancel->sizeHint());
    // The pair is never shown here, so these geometries must already be set when the constructor
    // returns.
    EXPECT_EQ(cancel->geometry(), QRect(0, 0, button.width(), button.height()));
    EXPECT_EQ(ok->geometry(), QRect(button.width(), 0, button.width(), button.height()));
    EXPECT_EQ(pair.sizeHint(), QSize(2 * button.width(), button.height()));
    // Equal minimum and maximum sizes mean that a surrounding layout can neither stretch nor
    // squeeze the pair.
    EXPECT_EQ(pair.minimumSize(), pair.maximumSize());
    EXPECT_EQ(pair.size(), pair.sizeHint());
    EXPECT_TRUE(ok->isDefault());
    EXPECT_TRUE(ok->autoDefault());
    EXPECT_FALSE(cancel->autoDefault());
    // The focus order follows the positions on screen: Tab goes from Cancel on the left to OK on
    // the right.
    EXPECT_EQ(cancel->nextInFocusChain(), ok);

    QSignalSpy okSpy(&pair, &UI_OKCancelButtons::clickedOK);
    QSignalSpy cancelSpy(&pair, &UI_OKCancelButtons::clickedCancel);
    ok->click();
    EXPECT_EQ(okSpy.count(), 1);
    // Checked before Cancel is clicked, so a button wired to the wrong signal would show up here.
    EXPECT_EQ(cancelSpy.count(), 0);
    cancel->click();
    EXPECT_EQ(cancelSpy.count(), 1);

    pair.EnableBtnOK(false);
    EXPECT_FALSE(ok->isEnabled());
    pair.EnableBtnCancel(false);
    EXPECT_FALSE(cancel->isEnabled());
    pair.EnableBtnOK(true);
    EXPECT_TRUE(ok->isEnabled());

    // Taking the default away from OK must clear both of its flags and must not hand them to
    // Cancel. With either autoDefault left on, a dialog could still pick that button for the Enter
    // key.
    pair.SetOKDefault(false);
    EXPECT_FALSE(ok->isDefault());
    EXPECT_FALSE(ok->autoDefault());
    EXPECT_FALSE(cancel->isDefault());
    EXPECT_FALSE(cancel->autoDefault());
}

TEST(OKCancelButtons, BothButtonsWidenTogetherUnderALongerTranslation)
{
    // Built before the translator is installed, so its button width is the untranslated measure
    // for the comparison below.
    UI_OKCancelButtons plain;
    const int plainWidth = plain.getOKButton()->width();
    LongCancel translator;
    QCoreApplication::installTranslator(&translator);
    UI_OKCancelButtons translated;
    // The translator is present only while the pair is being constructed. The checks run after its
    // removal and still expect the long text, so the label has to be taken at construction.
    QCoreApplication::removeTranslator(&translator);

    QPushButton* ok = translated.getOKButton();
    QPushButton* cancel = translated.findChild<QPushButton*>("btnCancel");
    EXPECT_EQ(cancel->text(), "Cancel the whole operation now");
    EXPECT_GT(cancel->width(), plainWidth);
    // OK keeps its short label but must grow with Cancel, or the two halves would no longer be
    // equal.
    EXPECT_EQ(ok->width(), cancel->width());
    EXPECT_EQ(ok->x(), cancel->width());
    EXPECT_EQ(translated.width(), 2 * cancel->width());
    EXPECT_GE(cancel->width(), cancel->sizeHint().width());
}

TEST(OKCancelButtons, BackgroundColourReachesBothButtons)
{
    UI_OKCancelButtons pair;
    pair.setPaletteBackgroundColor(QColor(10, 20, 30));
    // The casts give the list one element type. Each widget is asked through its own
    // backgroundRole(), because a button and a plain widget may paint their background from
    // different palette roles.
    for (QWidget* w : {static_cast<QWidget*>(&pair), static_cast<QWidget*>(pair.getOKButton()),
                       static_cast<QWidget*>(pair.findChild<QPushButton*>("btnCancel"))})
        EXPECT_EQ(w->palette().color(w->backgroundRole()), QColor(10, 20, 30));
}

// --------------------------------------------------------- layout direction

namespace {

class CountingPanel : public UI_MultipleDirectionWidgetInterface {
public:
    // Stands in for a real panel: it counts the calls made by the base class and builds a layout
    // whose direction can be read back.
    void UpdateLayout() override
    {
        ++rebuilds;
        // A widget holds one layout at a time, and a new one is not installed while the old one
        // exists, so the old one goes first. On the first call layout() is null and the delete
        // does nothing.
        delete layout();
        new QBoxLayout(layoutDirection() == eVertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    }
    int rebuilds = 0;
};

} // namespace

TEST(LayoutDirection, OnlyAChangeRebuildsAndEveryShowDoes)
{
    CountingPanel panel;
    EXPECT_EQ(panel.layoutDirection(), UI_MultipleDirectionWidgetInterface::eVertical);
    EXPECT_EQ(panel.rebuilds, 0); // nothing is built at construction
    // The panel is vertical already, so this call changes nothing and must not rebuild.
    panel.setLayoutDirection(UI_MultipleDirectionWidgetInterface::eVertical);
    EXPECT_EQ(panel.rebuilds, 0);
    panel.setLayoutDirection(UI_MultipleDirectionWidgetInterface::eHorizontal);
    // The second identical call is the point: two calls with one change give one rebuild.
    panel.setLayoutDirection(UI_MultipleDirectionWidgetInterface::eHorizontal);
    EXPECT_EQ(panel.rebuilds, 1);
    // The cast relies on UpdateLayout() above, which builds nothing but a QBoxLayout.
    EXPECT_EQ(static_cast<QBoxLayout*>(panel.layout())->direction(), QBoxLayout::LeftToRight);
    // Showing rebuilds even with the direction unchanged. The count goes from 1 to 2 here and to 3
    // at the second show; hide() adds nothing.
    panel.show();
    EXPECT_EQ(panel.rebuilds, 2);
    panel.hide();
    panel.show();
    EXPECT_EQ(panel.rebuilds, 3);
    EXPECT_EQ(panel.layoutDirection(), UI_MultipleDirectionWidgetInterface::eHorizontal);
}

// --------------------------------------------------------------- file icons

namespace {

// Gives each test its own temporary folder holding a text file and a subfolder, the two kinds
// whose icons are compared.
class FileIcons : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp() early, and the test body is then not run.
        ASSERT_TRUE(tmp.isValid());
        folder = QString::fromStdString(tmp.path());
        Write("notes.txt", "some text\n");
        QDir().mkpath(folder + "/sub");
    }
    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString Path(const QString& name) const { return folder + "/" + name; }
    // Takes an image at once, because the provider hands out one pixmap and overwrites it on the
    // next call. A null pointer becomes a null image instead of a crash.
    static QImage Copy(QPixmap* p) { return p ? p->toImage() : QImage(); }

    TestTempDir tmp;
    QString folder;
    UI_FileIconProvider provider;
};

} // namespace

TEST_F(FileIcons, IconsAreSixteenPixelsSquare)
{
    // The name "absent.bin" is never created: a path with no file behind it must still get an
    // icon.
    for (const QString& name : {QString("notes.txt"), QString("sub"), QString("absent.bin")}) {
        QPixmap* p = provider.pixmap(QFileInfo(Path(name)));
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(p->isNull()) << name.toStdString();
        EXPECT_EQ(p->size(), QSize(16, 16)) << name.toStdString();
    }
    QPixmap* web = provider.webPagePixmap();
    ASSERT_NE(web, nullptr);
    EXPECT_FALSE(web->isNull());
    EXPECT_EQ(web->size(), QSize(16, 16));
}

TEST_F(FileIcons, ALinkShowsItsTargetsIcon)
{
    const QImage folderIcon = Copy(provider.pixmap(QFileInfo(Path("sub"))));
    const QImage fileIcon = Copy(provider.pixmap(QFileInfo(Path("notes.txt"))));
    // ImageDifference() gives an empty string for equal images. If the two icons were alike, the
    // link checks below would pass whichever icon was returned.
    ASSERT_NE(ImageDifference(folderIcon, fileIcon), "") << "a folder and a file should look different";
    // A link named like a text file pointing at the folder, through a second link.
    ASSERT_EQ(::symlink(Path("sub").toUtf8().constData(), Path("first.txt").toUtf8().constData()), 0);
    ASSERT_EQ(::symlink(Path("first.txt").toUtf8().constData(), Path("second.txt").toUtf8().constData()), 0);
    EXPECT_EQ(ImageDifference(Copy(provider.pixmap(QFileInfo(Path("first.txt")))), folderIcon), "");
    EXPECT_EQ(ImageDifference(Copy(provider.pixmap(QFileInfo(Path("second.txt")))), folderIcon), "");
}

TEST_F(FileIcons, ALinkCycleEndsAsAPlainFile)
{
    // symlink() does not need its target to exist, so "a" can point at "b" before "b" is made. The
    // next line closes the cycle, and "self" is a cycle of length one.
    ASSERT_EQ(::symlink(Path("b").toUtf8().constData(), Path("a").toUtf8().constData()), 0);
    ASSERT_EQ(::symlink(Path("a").toUtf8().constData(), Path("b").toUtf8().constData()), 0);
    ASSERT_EQ(::symlink(Path("self").toUtf8().constData(), Path("self").toUtf8().constData()), 0);
    for (const char* name : {"a", "self"}) {
        QPixmap* p = provider.pixmap(QFileInfo(Path(name)));
        ASSERT_NE(p, nullptr);
        // The main demand is that the call returns at all; which icon it gives is left open and
        // only the size is checked.
        EXPECT_EQ(p->size(), QSize(16, 16)) << name;
    }
}

TEST_F(FileIcons, TwoCallsShareOnePixmapShowingTheSecondFile)
{
    // The expected images come from a second provider, so making them does not disturb the pixmap
    // under test.
    UI_FileIconProvider other;
    const QImage folderIcon = Copy(other.pixmap(QFileInfo(Path("sub"))));
    const QImage fileIcon = Copy(other.pixmap(QFileInfo(Path("notes.txt"))));
    QPixmap* first = provider.pixmap(QFileInfo(Path("notes.txt")));
    // Has to be compared before the next pixmap() call, which replaces the contents behind this
    // same pointer.
    EXPECT_EQ(ImageDifference(first->toImage(), fileIcon), "");
    QPixmap* second = provider.pixmap(QFileInfo(Path("sub")));
    EXPECT_EQ(first, second);
    EXPECT_EQ(ImageDifference(first->toImage(), folderIcon), "");
    EXPECT_EQ(provider.webPagePixmap(), first);
}

// ------------------------------------------------------- hot-key shift table

TEST(HotKeyButton, IsShiftKeyTable)
{
    // The expected answer goes by the key code alone: Key_1 and Key_BracketLeft count as shifted,
    // while the letters Key_A and Key_Z do not.
    const struct {
        int key;
        bool shifted;
    } cases[] = {
        {Qt::Key_Backtab, true},  {Qt::Key_Exclam, true},       {Qt::Key_1, true},      {Qt::Key_At, true},
        {Qt::Key_Colon, true},    {Qt::Key_BracketLeft, true},  {Qt::Key_QuoteLeft, true}, {Qt::Key_BraceLeft, true},
        {Qt::Key_AsciiTilde, true}, {Qt::Key_Space, false},     {Qt::Key_A, false},     {Qt::Key_Z, false},
        {Qt::Key_Tab, false},     {Qt::Key_F1, false},          {Qt::Key_Delete, false}, {0x7F, false},
        {0x20, false},            {0x41, false},                {0x5A, false},          {0x61, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UI_HotKeyButton::IsShiftKey(c.key), c.shifted) << std::hex << c.key;
}

TEST(HotKeyButton, ShowsItsSequenceOrNone)
{
    UI_HotKeyButton button;
    EXPECT_TRUE(button.isCheckable());
    EXPECT_FALSE(button.isDefault());
    EXPECT_EQ(button.text(), "None");
    button.SetKeySequence(QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(button.text(), QKeySequence(Qt::CTRL | Qt::Key_S).toString(QKeySequence::NativeText));
    EXPECT_EQ(button.KeySequence(), QKeySequence(Qt::CTRL | Qt::Key_S));
    // An empty sequence is the way to clear the button, and brings back the text it had at
    // construction.
    button.SetKeySequence(QKeySequence());
    EXPECT_EQ(button.text(), "None");
}

// ------------------------------------------------- drag list box, no display

TEST(DragListBox, MoveItemPlacesTheItemBeforeTheDestination)
{
    // The destination counts positions before the item is taken out. For 2 to 4, item 2 goes
    // before item 4 and gives 01324; its removal shifts the rest down, so it ends at 3. For 4 to 0
    // nothing before it shifts and it ends at 0. A destination of 5, the item count, means the end
    // of the list.
    const struct {
        int src, dest, finalIndex;
        const char* order;
    } cases[] = {
        {2, 4, 3, "01324"}, {2, 5, 4, "01342"}, {4, 0, 0, "40123"}, {1, 3, 2, "02134"},
        {3, 1, 1, "03124"}, {0, 5, 4, "12340"}, {2, 2, 2, "01234"},
    };
    for (const auto& c : cases) {
        UI_DragListBox list;
        for (int i = 0; i < 5; ++i)
            list.addItem(QString::number(i));
        // MoveItem() writes the final index back into this argument, so it needs a variable of its
        // own and not the constant table entry.
        int dest = c.dest;
        list.MoveItem(c.src, dest);
        QString order;
        for (int i = 0; i < list.count(); ++i)
            order += list.item(i)->text();
        EXPECT_EQ(order.toStdString(), c.order) << c.src << "->" << c.dest;
        EXPECT_EQ(dest, c.finalIndex);
        // The moved item must also become the current row, so the selection follows the drag.
        EXPECT_EQ(list.currentRow(), c.finalIndex);
    }
    // Out of range: nothing moves.
    UI_DragListBox list;
    list.addItem("0");
    list.addItem("1");
    // With two items, sources -1 and 2 and destinations 3 and -1 are out of range. Destination 2
    // is not listed, since it equals the count and means the end.
    for (auto [src, d] : {std::pair{-1, 0}, {2, 0}, {0, 3}, {0, -1}}) {
        int dest = d;
        list.MoveItem(src, dest);
        // A refused move must leave the caller's destination as it was.
        EXPECT_EQ(dest, d);
        EXPECT_EQ(list.item(0)->text(), "0");
    }
}

TEST(DragListBox, DragDataIsTheIndexInFourBytes)
{
    UI_DragListBox list;
    auto* drag = new UI_DragListBox::DragObject(7, &list, "move");
    EXPECT_EQ(drag->objectName(), "move");
    const QMimeData* data = drag->mimeData();
    ASSERT_TRUE(UI_DragListBox::DragObject::canDecode(data));
    EXPECT_STREQ(UI_DragListBox::DragObject::MIME_TYPE, "application/vzs.ui.draglistbox");
    const QByteArray bytes = data->data(UI_DragListBox::DragObject::MIME_TYPE);
    ASSERT_EQ(bytes.size(), 4);
    std::int32_t raw;
    // The bytes are copied instead of read through a cast pointer, which could break alignment
    // rules. The value is therefore expected in the machine's own byte order.
    std::memcpy(&raw, bytes.constData(), 4);
    EXPECT_EQ(raw, 7);
    // Starts at a value other than 7, so the check proves that decode() wrote to it.
    int index = -5;
    EXPECT_TRUE(UI_DragListBox::DragObject::decode(data, index));
    EXPECT_EQ(index, 7);

    // Lengths of 3, 5 and 0 bytes: anything but exactly four is refused, and the output argument
    // keeps its value.
    for (const QByteArray& bad : {QByteArray("abc"), QByteArray("abcde"), QByteArray()}) {
        QMimeData other;
        // The type name is the right one, so the refusal can come only from the length.
        other.setData(UI_DragListBox::DragObject::MIME_TYPE, bad);
        int untouched = -5;
        EXPECT_FALSE(UI_DragListBox::DragObject::decode(&other, untouched));
        EXPECT_EQ(untouched, -5);
    }
    QMimeData text;
    text.setText("7");
    EXPECT_FALSE(UI_DragListBox::DragObject::canDecode(&text));
    EXPECT_FALSE(UI_DragListBox::DragObject::canDecode(nullptr));
    // No drag is started here, so the test deletes the object itself, after the last use of the
    // data taken from it.
    delete drag;
}
