/*
 * Builds widgets from XML nodes, with one builder object for each tag name. getWidget picks the
 * builder by tag; its build() resolves the style and calls _build, which makes the widget and
 * applies the shared attributes, and container builders come back to getWidget for their children.
 * A widget that takes a style becomes its parent, and build() deletes a style left without one.
 * Apart from this, the factory holds static tables of builders, of known actions and of the
 * actions in use, the last of which is handed over and emptied on request.
 */
#include "gui/kit/DUV_BuilderFactory.h"

#include "gui/kit/DUV_Button.h"
#include "gui/kit/DUV_InterativeAnimatedElement.h"
#include "gui/kit/DUV_Layout.h"
#include "gui/kit/DUV_Localizer.h"
#include "gui/kit/DUV_Style.h"
#include "gui/kit/DUV_StyleFactory.h"
#include "gui/kit/DUV_ToolButton.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>

DUV_BuilderFactory::BuilderMap DUV_BuilderFactory::_builders;

DUV_BuilderFactory::BuilderMap::~BuilderMap()
{
    // The map owns its builders: registerBuilder takes them over, and they go with the static map
    // at program end.
    qDeleteAll(*this);
}
DUV_BuilderFactory::ActionMap DUV_BuilderFactory::_actions;
DUV_BuilderFactory::UsedActionMap DUV_BuilderFactory::_usedActions;

namespace {

// The default stands only for a missing attribute. Text that is no number gives 0, so
// margin="wide" means margin 0, not the default.
int IntAttribute(const QDomElement& e, const char* name, int defaultValue)
{
    return e.hasAttribute(name) ? e.attribute(name).toInt() : defaultValue;
}

// Widget attribute "given": present and not empty.
bool Given(const QDomElement& e, const char* name)
{
    // Stricter than hasAttribute: min="" counts as not given.
    return !e.attribute(name).isEmpty();
}

// The viewport margins are protected; builders set them as the frame margin.
struct ScrollAreaAccess : QAbstractScrollArea {
    static void SetMargins(QAbstractScrollArea* area, int m)
    {
        using Setter = void (QAbstractScrollArea::*)(int, int, int, int);
        // Access to a protected member must be named through the derived class, yet the resulting
        // pointer has the type of the base and so fits any scroll area. The declared type also
        // picks the overload with four ints.
        const Setter set = &ScrollAreaAccess::setViewportMargins;
        (area->*set)(m, m, m, m);
    }
};

// The first child element's layout for frames and button groups, then "margin".
QGridLayout* SetUpContainerLayout(const QDomNode& node, const QDomElement& element, QWidget* owner,
                                  QWidget* widget, DUV_Style* style)
{
    QGridLayout* grid;
    const QDomNode child = node.firstChild();
    // The whole layout is described by the first child; without children the widget gets an empty
    // grid.
    if (!child.isNull()) {
        DUV_Layout layout(owner, widget);
        layout.parse(child);
        grid = layout.grid();
    } else {
        grid = new QGridLayout(widget);
    }
    // -1 marks "not given", and any negative margin is treated the same. margin="0" is a real
    // value and overrides the style.
    const int margin = IntAttribute(element, "margin", -1);
    if (margin >= 0)
        grid->setContentsMargins(margin, margin, margin, margin);
    else if (style) {
        // The larger margin wins: a grid margin of 9 with a style margin of 4 stays 9, with a
        // style margin of 12 it becomes 12. The left margin speaks for all four sides.
        const int m = std::max(style->margin(), grid->contentsMargins().left());
        grid->setContentsMargins(m, m, m, m);
    }
    return grid;
}

// Changes the palette only. Whether a child widget fills its area with the colour depends on
// autoFillBackground, which callers set themselves.
void SetBackground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(widget->backgroundRole(), colour);
    widget->setPalette(palette);
}

// Builds a frame and its contents. The layout is set up after the style and font attributes are
// applied to the frame.
class DUV_FrameBuilder : public DUV_WidgetBuilder {
protected:
    QWidget* _build(const QDomNode& node, const QDomElement& e, QWidget* owner, QWidget* parent,
                    const QString& name, Qt::WindowFlags flags, DUV_Style* style) override
    {
        auto* frame = new DUV_QFrame(parent, name, flags);
        setCommonAttributes(frame, e);
        setStyleAttributes(frame, style);
        setFontAttributes(frame, e);
        SetUpContainerLayout(node, e, owner, frame, style);
        return frame;
    }
};

class DUV_ButtonGroupBuilder : public DUV_WidgetBuilder {
protected:
    QWidget* _build(const QDomNode& node, const QDomElement& e, QWidget* owner, QWidget* parent,
                    const QString& name, Qt::WindowFlags, DUV_Style* style) override
    {
        auto* group = new DUV_QButtonGroup(parent, name);
        setCommonAttributes(group, e);
        setStyleAttributes(group, style);
        // Exclusive unless the attribute is exactly "false"; a missing attribute leaves the group
        // exclusive.
        group->group()->setExclusive(e.attribute("exclusive") != "false");
        SetUpContainerLayout(node, e, owner, group, style);
        // Has to follow the layout: the buttons built with it exist only from then on.
        group->collectButtons();
        return group;
    }
};

class DUV_ImageBuilder : public DUV_WidgetBuilder {
protected:
    QWidget* _build(const QDomNode&, const QDomElement& e, QWidget*, QWidget* parent, const QString& name,
                    Qt::WindowFlags, DUV_Style* style) override
    {
        const QString src = DUV_Localizer::Instance()->GetResourcePath(e.attribute("src"));
        // Without a picture no label is made. build() then finds the style without a parent and
        // deletes it, and BuildChildren leaves the null out.
        if (src.isNull())
            return nullptr;
        auto* label = new QLabel(parent);
        label->setObjectName(name);
        setCommonAttributes(label, e);
        setStyleAttributes(label, style);
        label->setPixmap(QPixmap(src));
        return label;
    }
};

class DUV_TextBuilder : public DUV_WidgetBuilder {
protected:
    QWidget* _build(const QDomNode&, const QDomElement& e, QWidget*, QWidget* parent, const QString& name,
                    Qt::WindowFlags, DUV_Style* style) override
    {
        auto* label = new QLabel(parent);
        label->setObjectName(name);
        setCommonAttributes(label, e);
        setStyleAttributes(label, style);
        setFontAttributes(label, e);
        // The attribute is a key for the localizer, not the text itself.
        label->setText(DUV_Localizer::Instance()->GetString(e.attribute("value")));
        return label;
    }
};

class DUV_ListViewBuilder : public DUV_WidgetBuilder {
protected:
    QWidget* _build(const QDomNode&, const QDomElement& e, QWidget*, QWidget* parent, const QString& name,
                    Qt::WindowFlags, DUV_Style* style) override
    {
        auto* view = new QTreeWidget(parent);
        view->setObjectName(name);
        setCommonAttributes(view, e);
        // Reads the view's background to colour the scroll bars, so it has to come after
        // setCommonAttributes, which sets that background.
        setScrollViewAttributes(view, e);
        setStyleAttributes(view, style);
        return view;
    }
};

class DUV_ListBoxBuilder : public DUV_WidgetBuilder {
protected:
    QWidget* _build(const QDomNode&, const QDomElement& e, QWidget*, QWidget* parent, const QString& name,
                    Qt::WindowFlags flags, DUV_Style* style) override
    {
        auto* box = new DUV_QListBox(parent, name, flags);
        setCommonAttributes(box, e);
        setScrollViewAttributes(box, e);
        setStyleAttributes(box, style);
        return box;
    }
};

// Children skip comments here: the registry would skip a comment to its next
// sibling, which the loop then visits again.
template <typename Add>
void BuildChildren(const QDomNode& node, QWidget* owner, QWidget* parent, Add add)
{
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isComment())
            continue;
        // A node with an unregistered tag gives null and is left out, so positions count built
        // widgets, not nodes.
        if (QWidget* w = DUV_BuilderFactory::getWidget(child, owner, parent))
            add(w);
    }
}

class DUV_StackBuilder : public DUV_WidgetBuilder {
protected:
    QWidget* _build(const QDomNode& node, const QDomElement& e, QWidget* owner, QWidget* parent,
                    const QString& name, Qt::WindowFlags, DUV_Style*) override
    {
        auto* stack = new QStackedWidget(parent);
        stack->setObjectName(name);
        setCommonAttributes(stack, e);
        // Pages get their indexes in document order: the first child that yields a widget is page
        // 0. The style is not used here, so build() drops it.
        BuildChildren(node, owner, stack, [stack](QWidget* w) { stack->addWidget(w); });
        return stack;
    }
};

class DUV_TabbarBuilder : public DUV_WidgetBuilder {
protected:
    QWidget* _build(const QDomNode& node, const QDomElement& e, QWidget* owner, QWidget* parent,
                    const QString&, Qt::WindowFlags, DUV_Style* style) override
    {
        auto* bar = new QTabBar(parent);
        setCommonAttributes(bar, e);
        setStyleAttributes(bar, style);
        // The slot is found by name on the owner at run time. The format puts a 1 in front, just
        // as Qt's SLOT macro does: slot="show(int)" becomes "1show(int)". Being connected before
        // the tabs are added, the slot is already called with 0 when the first tab becomes
        // current.
        if (e.hasAttribute("slot") && owner)
            QObject::connect(bar, SIGNAL(currentChanged(int)), owner,
                             QString("%1%2").arg(1).arg(e.attribute("slot")).toLatin1().constData());
        // Only direct "tab" elements count; they are read here as plain data and do not go through
        // the builders.
        for (QDomElement tab = node.firstChildElement("tab"); !tab.isNull(); tab = tab.nextSiblingElement("tab"))
            bar->addTab(DUV_Localizer::Instance()->GetString(tab.attribute("text")));
        return bar;
    }
};

class DUV_SliderBuilder : public DUV_WidgetBuilder {
protected:
    QWidget* _build(const QDomNode&, const QDomElement& e, QWidget*, QWidget* parent, const QString& name,
                    Qt::WindowFlags, DUV_Style* style) override
    {
        auto* slider = new QSlider(parent);
        slider->setObjectName(name);
        setCommonAttributes(slider, e);
        setStyleAttributes(slider, style);
        // Only "hor" gives a horizontal slider; any other value or none gives a vertical one.
        slider->setOrientation(e.attribute("orientation") == "hor" ? Qt::Horizontal : Qt::Vertical);
        // The minimum comes first because it is the default for both maximum and value.
        if (Given(e, "min"))
            slider->setMinimum(e.attribute("min").toInt());
        // With min="10" and no max the range is 10 to 10, so pos="50" ends up as 10, since the
        // slider clamps its value. With max="90" the same position stays 50.
        slider->setMaximum(Given(e, "max") ? e.attribute("max").toInt() : slider->minimum());
        slider->setValue(Given(e, "pos") ? e.attribute("pos").toInt() : slider->minimum());
        if (Given(e, "step"))
            slider->setSingleStep(e.attribute("step").toInt());
        // Needs the step set above. With step="5" and nothing else, tick interval and page step
        // are both 5; with no step either, both take the slider's default single step.
        slider->setTickInterval(Given(e, "tickInterval") ? e.attribute("tickInterval").toInt()
                                                          : slider->singleStep());
        slider->setPageStep(Given(e, "pageStep") ? e.attribute("pageStep").toInt() : slider->singleStep());
        return slider;
    }
};

class DUV_ComboBoxBuilder : public DUV_WidgetBuilder {
protected:
    QWidget* _build(const QDomNode&, const QDomElement& e, QWidget*, QWidget* parent, const QString& name,
                    Qt::WindowFlags, DUV_Style* style) override
    {
        auto* box = new QComboBox(parent);
        box->setObjectName(name);
        setCommonAttributes(box, e);
        setStyleAttributes(box, style);
        return box;
    }
};

class DUV_LineEditBuilder : public DUV_WidgetBuilder {
protected:
    QWidget* _build(const QDomNode&, const QDomElement& e, QWidget*, QWidget* parent, const QString& name,
                    Qt::WindowFlags, DUV_Style*) override
    {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(name);
        DUV_Localizer* loc = DUV_Localizer::Instance();
        // The localizer's answer only decides whether the attribute counts as set; the value used
        // is the raw one. Once set, anything but "left" or "center" aligns right.
        if (!loc->GetString(e.attribute("align")).isNull()) {
            const QString align = e.attribute("align");
            if (align == "left")
                edit->setAlignment(Qt::AlignLeft);
            else if (align == "center")
                edit->setAlignment(Qt::AlignCenter);
            else
                edit->setAlignment(Qt::AlignRight);
        }
        // The same test as for align: the number itself is read from the raw attribute.
        if (!loc->GetString(e.attribute("maxlength")).isNull())
            edit->setMaxLength(e.attribute("maxlength").toInt());
        return edit;
    }
};

class DUV_TabWidgetBuilder : public DUV_WidgetBuilder {
protected:
    QWidget* _build(const QDomNode& node, const QDomElement& e, QWidget* owner, QWidget* parent,
                    const QString& name, Qt::WindowFlags, DUV_Style*) override
    {
        auto* tabs = new QTabWidget(parent);
        tabs->setObjectName(name);
        setCommonAttributes(tabs, e);
        const QString list = DUV_Localizer::Instance()->GetString(e.attribute("tabs"));
        // Empty parts are kept so that labels stay matched to their pages: "One,,Three" gives
        // three labels, the middle one blank.
        const QStringList labels = list.isNull() ? QStringList() : list.split(',', Qt::KeepEmptyParts);
        int next = 0;
        BuildChildren(node, owner, tabs, [&](QWidget* w) {
            // Labels go by the count of pages built so far. With labels "One,Two" and three pages
            // the third gets an empty title; labels beyond the last page are not used.
            tabs->addTab(w, next < labels.size() ? labels[next] : QString());
            ++next;
        });
        return tabs;
    }
};

class DUV_ToolBarBuilder : public DUV_WidgetBuilder {
protected:
    QWidget* _build(const QDomNode& node, const QDomElement& e, QWidget* owner, QWidget* parent,
                    const QString& name, Qt::WindowFlags, DUV_Style* style) override
    {
        auto* bar = new QToolBar(parent);
        bar->setObjectName(name);
        setCommonAttributes(bar, e);
        setStyleAttributes(bar, style);
        // A main window as owner docks the bar and becomes its parent; with any other owner the
        // bar stays under the parent it was made with.
        if (auto* main = qobject_cast<QMainWindow*>(owner))
            main->addToolBar(bar);
        BuildChildren(node, owner, bar, [bar](QWidget* w) { bar->addWidget(w); });
        return bar;
    }
};

} // namespace

// --- DUV_WidgetBuilder ------------------------------------------------------

DUV_WidgetBuilder::~DUV_WidgetBuilder() = default;

// The frame around every builder: it reads style and name from the element, leaves the making to
// _build, and settles who owns the style. The parent of the style is the mark: setStyleAttributes
// sets it when a widget takes the style, so a _build that ignores the style, or makes no widget,
// leaves it for deletion here.
QWidget* DUV_WidgetBuilder::build(const QDomNode& node, QWidget* owner, QWidget* parent)
{
    const QDomElement element = node.toElement();
    DUV_Style* style = DUV_StyleFactory::getStyle(element.attribute("style"));
    QWidget* widget = _build(node, element, owner, parent, element.attribute("name"), {}, style);
    // A style no widget took is the builder's to drop.
    if (style && !style->parent())
        delete style;
    return widget;
}

// Does nothing by default, so polishWidget may be called for any tag; a builder overrides this
// when its widgets need work after loading.
void DUV_WidgetBuilder::polish(QWidget*) {}

// Applies background, size limits and tool tip. The background comes from the first source that is
// present: a picture, then r, g, b and alpha together, then backgroundcolor, then the parent's
// colour. With r, g and b but no alpha the numbers are ignored and the next source is tried.
void DUV_WidgetBuilder::setCommonAttributes(QWidget* widget, const QDomElement& e)
{
    DUV_Localizer* loc = DUV_Localizer::Instance();
    const QString image = loc->GetResourcePath(e.attribute("backgroundimage"));
    if (!image.isNull()) {
        widget->setAutoFillBackground(true);
        QPalette palette = widget->palette();
        palette.setBrush(widget->backgroundRole(), QBrush(QPixmap(image)));
        widget->setPalette(palette);
    } else if (e.hasAttribute("r") && e.hasAttribute("g") && e.hasAttribute("b") && e.hasAttribute("alpha")) {
        SetBackground(widget, QColor(e.attribute("r").toInt(), e.attribute("g").toInt(), e.attribute("b").toInt(),
                                     e.attribute("alpha").toInt()));
        widget->setAutoFillBackground(true);
    } else if (e.hasAttribute("backgroundcolor")) {
        widget->setAutoFillBackground(true);
        SetBackground(widget, QColor::fromString(e.attribute("backgroundcolor")));
    } else if (QWidget* parent = widget->parentWidget()) {
        // Takes over the parent's colour in the palette without turning on autoFillBackground,
        // unlike the branches above.
        const QColor colour = parent->palette().color(parent->backgroundRole());
        if (colour.isValid())
            SetBackground(widget, colour);
    }

    // 0 stands for "not given"; negative numbers and text that is no number are ignored in the
    // same way.
    const int minW = e.attribute("minwidth", "0").toInt(), maxW = e.attribute("maxwidth", "0").toInt();
    const int minH = e.attribute("minheight", "0").toInt(), maxH = e.attribute("maxheight", "0").toInt();
    if (minW > 0)
        widget->setMinimumWidth(minW);
    if (maxW > 0)
        widget->setMaximumWidth(maxW);
    if (minH > 0)
        widget->setMinimumHeight(minH);
    if (maxH > 0)
        widget->setMaximumHeight(maxH);
    // Applied last because a fixed size sets minimum and maximum at once: minwidth="50" with
    // fixedwidth="80" ends as 80 to 80.
    const int fixW = e.attribute("fixedwidth", "0").toInt(), fixH = e.attribute("fixedheight", "0").toInt();
    if (fixW > 0)
        widget->setFixedWidth(fixW);
    if (fixH > 0)
        widget->setFixedHeight(fixH);

    const QString tip = loc->GetHelpString(e.attribute("tooltip"));
    if (!tip.isNull())
        widget->setToolTip(tip);
}

void DUV_WidgetBuilder::setFontAttributes(QWidget* widget, const QDomElement& e)
{
    const QFont current = widget->font();
    const QString family = e.attribute("font", current.family());
    const int size = e.hasAttribute("size") ? e.attribute("size").toInt() : current.pointSize();
    // Missing means false, not "as before": a widget whose current font is bold goes back to
    // normal weight unless the element says bold="true".
    const bool bold = e.attribute("bold") == "true";
    const bool italic = e.attribute("italic") == "true";
    const bool currentBold = current.weight() > QFont::Normal;
    const bool currentItalic = current.style() != QFont::StyleNormal;
    // Set only when something differs, because a widget with no font of its own keeps following
    // its parent's font.
    if (family != current.family() || size != current.pointSize() || bold != currentBold || italic != currentItalic)
        widget->setFont(QFont(family, size, bold ? QFont::Bold : QFont::Normal, italic));
}

// Gives the widget its style and, for a style that has no parent yet, its ownership as well. Null
// for either is accepted and does nothing.
void DUV_WidgetBuilder::setStyleAttributes(QWidget* widget, DUV_Style* style)
{
    if (!widget || !style)
        return;
    widget->setStyle(style);
    // setStyle does not take ownership. The parent makes the style die with the widget and tells
    // build() not to delete it.
    if (!style->parent())
        style->setParent(widget);
    // A scroll area takes the style's margin around its viewport; frames and button groups take it
    // through their grid in SetUpContainerLayout.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        ScrollAreaAccess::SetMargins(area, style->margin());
    // Labels, list boxes and tree views are QFrames too, so they also get the panel. StyledPanel
    // leaves the drawing of the frame to the style just set.
    if (auto* frame = qobject_cast<QFrame*>(widget))
        frame->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
}

// Reads one attribute for each scroll bar: "false" switches the bar off, any other value is taken
// as the name of a style for it. A name without a style changes nothing.
void DUV_WidgetBuilder::setScrollViewAttributes(QAbstractScrollArea* view, const QDomElement& e)
{
    const struct {
        const char* name;
        Qt::Orientation orientation;
    } bars[] = {{"hscrollbar", Qt::Horizontal}, {"vscrollbar", Qt::Vertical}};
    for (const auto& b : bars) {
        if (!e.hasAttribute(b.name))
            continue;
        const QString value = e.attribute(b.name);
        // The bar belongs to the view and is only borrowed here.
        QScrollBar* bar = b.orientation == Qt::Horizontal ? view->horizontalScrollBar() : view->verticalScrollBar();
        if (value == "false") {
            if (b.orientation == Qt::Horizontal)
                view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            else
                view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        } else if (DUV_Style* style = DUV_StyleFactory::getStyle(value)) {
            if (bar) {
                bar->setStyle(style);
                // Ownership passes to the bar in the same way as to a widget in
                // setStyleAttributes; without a bar no one would own the style, so it is deleted.
                style->setParent(bar);
            } else {
                delete style;
            }
        }
    }
    // The bars get the view's own background colour, so they match it whichever source that colour
    // came from.
    const QColor colour = view->palette().color(view->backgroundRole());
    if (colour.isValid()) {
        SetBackground(view->horizontalScrollBar(), colour);
        SetBackground(view->verticalScrollBar(), colour);
    }
}

// --- DUV_BuilderFactory -----------------------------------------------------

void DUV_BuilderFactory::registerBuilders()
{
    // Called at first use, while the table is empty. Tags are compared exactly, including case,
    // with the node names of the XML.
    registerBuilder("frame", new DUV_FrameBuilder);
    registerBuilder("button", new DUV_ButtonBuilder);
    registerBuilder("buttongroup", new DUV_ButtonGroupBuilder);
    registerBuilder("image", new DUV_ImageBuilder);
    registerBuilder("text", new DUV_TextBuilder);
    registerBuilder("listview", new DUV_ListViewBuilder);
    registerBuilder("listbox", new DUV_ListBoxBuilder);
    registerBuilder("stack", new DUV_StackBuilder);
    registerBuilder("tabbar", new DUV_TabbarBuilder);
    registerBuilder("slider", new DUV_SliderBuilder);
    registerBuilder("toolbutton", new DUV_ToolButtonBuilder);
    registerBuilder("animatedElement", new DUV_InterativeAnimatedElementBuilder);
    registerBuilder("combobox", new DUV_ComboBoxBuilder);
    registerBuilder("lineedit", new DUV_LineEditBuilder);
    registerBuilder("tabwidget", new DUV_TabWidgetBuilder);
    registerBuilder("toolbar", new DUV_ToolBarBuilder);
}

void DUV_BuilderFactory::registerBuilder(const QString& tag, DUV_WidgetBuilder* builder)
{
    // The first registration of a tag wins. The builder belongs to the factory from the call on,
    // so a rejected one is deleted and the caller must not use its pointer afterwards.
    if (_builders.contains(tag)) {
        delete builder;
        return;
    }
    _builders.insert(tag, builder);
}

QWidget* DUV_BuilderFactory::getWidget(const QDomNode& start, QWidget* owner, QWidget* parent)
{
    QDomNode node = start;
    // Starting on a comment means building the next sibling that is none; the caller is not told
    // which node was used.
    while (!node.isNull() && node.isComment())
        node = node.nextSibling();
    if (node.isNull())
        return nullptr;
    if (_builders.isEmpty())
        registerBuilders();
    // An unknown tag is no error: it gives null, and callers have to expect that.
    DUV_WidgetBuilder* b = _builders.value(node.nodeName(), nullptr);
    return b ? b->build(node, owner, parent) : nullptr;
}

void DUV_BuilderFactory::polishWidget(QWidget* widget, const QString& tag)
{
    if (_builders.isEmpty())
        registerBuilders();
    // A tag without a builder is passed over silently.
    if (DUV_WidgetBuilder* b = _builders.value(tag, nullptr))
        b->polish(widget);
}

// Replaces the whole table of names. The actions are not owned, so they have to outlive their
// entries here; the record of used actions is left as it is.
void DUV_BuilderFactory::setActions(const ActionMap& actions) { _actions = actions; }

QAction* DUV_BuilderFactory::getAction(const QString& name)
{
    if (name.isNull())
        return nullptr;
    return _actions.value(name, nullptr);
}

void DUV_BuilderFactory::setActionUsed(const QString& name, QWidget* widget)
{
    // Only names known from setActions are recorded, so with an empty action table nothing is ever
    // marked as used.
    if (name.isNull() || !_actions.contains(name))
        return;
    // A null widget takes the name's record back.
    if (widget)
        _usedActions.insert(name, qMakePair(_actions.value(name), widget));
    else
        _usedActions.remove(name);
}

// Hands the record over and empties it, so a use is delivered to one caller only. What the
// argument held before is overwritten.
void DUV_BuilderFactory::getActionUsed(UsedActionMap& used)
{
    used = _usedActions;
    _usedActions.clear();
}

void DUV_BuilderFactory::clearActionUsed() { _usedActions.clear(); }

// --- containers -------------------------------------------------------------

DUV_QFrame::DUV_QFrame(QWidget* parent, const QString& name, Qt::WindowFlags flags) : QFrame(parent, flags)
{
    setObjectName(name);
}

// The box is what the user sees; the QButtonGroup, its child, keeps the buttons exclusive and is
// deleted with it.
DUV_QButtonGroup::DUV_QButtonGroup(QWidget* parent, const QString& name)
    : QGroupBox(parent), m_group(new QButtonGroup(this))
{
    setObjectName(name);
}

void DUV_QButtonGroup::collectButtons()
{
    // Only direct children are taken, so buttons inside a nested container do not join this group.
    // Members are skipped, which allows another call after more buttons were added.
    for (QAbstractButton* b : findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (!m_group->buttons().contains(b))
            m_group->addButton(b);
}

DUV_QListBox::DUV_QListBox(QWidget* parent, const QString& name, Qt::WindowFlags flags) : QListWidget(parent)
{
    setObjectName(name);
    // setWindowFlags hides a widget that is already showing, so it is called only when there are
    // flags to set; build() passes none.
    if (flags)
        setWindowFlags(flags);
}
