/*
 * Shows the properties of the selected objects in a grid: a common category, and a second one when
 * the selected types map to one group. RefreshFromSelection drives it: it compares the selection
 * with remembered keys, rebuilds the rows only if these differ or a rebuild is forced, then fills
 * in the values and sets which rows are read-only. Values on which the objects disagree are shown
 * blank. The read-only rules look at what the grid shows, so they must run after the fill. Edits
 * leave through the gridNotify signal; this code does not write them to the objects.
 */
#include "CObjPropertiesPane.h"

#include "CDlgGalleryColor.h"

#include "document/CWObj.h"
#include "document/CGFld.h"
#include "document/DesignState.h"
#include "document/barcode/BarcodeListing.h"
#include "foundation/texts/TextLookup.h"
#include "platform/ui/PropertyGrid.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFontDialog>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace PaneRows;

namespace {

// Each number is both the row's key in the grid and the id of its caption text.
constexpr int SideItem = 1368, PanelItem = 1369;
constexpr int LeftItem = 1367, TopItem = 1371, WidthItem = 1372, HeightItem = 1362;
constexpr int LineStyleItem = 1360, LineWidthItem = 1361, LineColourItem = 1357;
constexpr int FillItem = 1355, FillColourItem = 1354;
constexpr int OriginalWidthItem = 1385, OriginalHeightItem = 1384;
constexpr int ImageFieldItem = 1379, TextFieldItem = 1397, BarcodeFieldItem = 1345;
constexpr int FontItem = 1398;
constexpr int BarcodeTypeItem = 1351, ModuleWidthItem = 1350, Option1Item = 1348, Option2Item = 1349;
constexpr int ShowDigitItem = 1347, FitWidthItem = 1346, StartCodeItem = 1342, StopCodeItem = 1341, ZipItem = 1352;
// List data: a line style without a line, a barcode fitted to its frame's width.
constexpr int NoBorder = 255, FitToWidth = 2;

// Tested against the symbology set of the selection. The first two masks do not overlap: bits 0 to
// 10 and 16 against bits 11 to 15. The third, bit 10, lies inside the first, so a Codabar
// selection also counts as one-dimensional.
constexpr std::uint32_t OneDimensionalMask = 0x107FF, TwoDimensionalMask = 0xF800, CodabarMask = 0x400;
constexpr int ForcedRepaintSpacing = 100; // ms

// An item's caption: its text up to the first comma.
QString captionOf(int id)
{
    return Utils::GetResString(id).section(QLatin1Char(','), 0, 0);
}

// Kinds without a case of their own become number rows.
PropertyGridItem::Kind gridKind(Kind kind)
{
    switch (kind) {
    case Kind::Enumeration:
        return PropertyGridItem::Kind::Enumeration;
    case Kind::Colour:
        return PropertyGridItem::Kind::Colour;
    case Kind::Text:
        return PropertyGridItem::Kind::Text;
    case Kind::Font:
        return PropertyGridItem::Kind::Font;
    default:
        return PropertyGridItem::Kind::Number;
    }
}

bool isFieldItem(int id)
{
    return id == ImageFieldItem || id == TextFieldItem || id == BarcodeFieldItem;
}

// Milliseconds since the first call, from one timer shared by all panes. Only differences between
// two readings mean anything.
qint64 monotonicMs()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

} // namespace

CObjPropertiesPane::CObjPropertiesPane(PropertyPaneContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_grid(new PropertyGrid(this))
    , m_clock(monotonicMs)
{
    setObjectName(QStringLiteral("CObjPropertiesPane"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    setFocusProxy(m_grid);
    // Kept as a function so that repaintSoon decides when to paint and this decides how.
    m_repaint = [this] { m_grid->repaint(); };
    m_grid->setHighlightChangedItems(true);
    m_grid->setColourEditor([](COLORREF current, QWidget *parent) -> std::optional<COLORREF> {
        CDlgGalleryColor picker(nullptr, parent);
        picker.position = QCursor::pos();
        picker.color = current;
        picker.hasColor = true;
        // Cancelling, or leaving the picker without a colour, returns no value.
        if (picker.exec() != QDialog::Accepted || !picker.hasColor)
            return std::nullopt;
        return picker.color;
    });
    m_grid->setFontEditor([](const PropertyGridItem::FontValue &current, QWidget *parent) -> std::optional<PropertyGridItem::FontValue> {
        QFont font(current.faceName.isEmpty() ? QStringLiteral("Tahoma") : current.faceName);
        // Font heights are stored negative, as LOGFONT does for character height, while QFont
        // needs a positive pixel size. A height of -16 becomes 16, and 0 is raised to 1.
        font.setPixelSize(std::max(1, std::abs(current.height)));
        // A weight of 0 means none was given and becomes 400, the normal weight.
        font.setWeight(QFont::Weight(current.weight > 0 ? current.weight : 400));
        font.setItalic(current.italic);
        font.setUnderline(current.underline);
        font.setStrikeOut(current.strikeOut);
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, parent);
        if (!ok)
            return std::nullopt;
        // A font chosen by point size reports no pixel size (-1), so it is worked out from the
        // screen resolution: 9 points at 96 dpi give 9 * 96 / 72 = 12 pixels, stored as -12 below.
        const int pixels = chosen.pixelSize() > 0 ? chosen.pixelSize() : int(std::lround(chosen.pointSizeF() * parent->logicalDpiY() / 72.0));
        return PropertyGridItem::FontValue{chosen.family(), -pixels, int(chosen.weight()), chosen.italic(), chosen.underline(), chosen.strikeOut()};
    });
    // Listeners get the row's id and text, so they need not keep a pointer to an item that a
    // rebuild may replace.
    connect(m_grid, &PropertyGrid::itemNotify, this,
            [this](int code, PropertyGridItem *item) { Q_EMIT gridNotify(code, item->id(), item->value()); });
    buildCommon();
}

CObjPropertiesPane::~CObjPropertiesPane() = default;

// Called by the constructor and by each rebuild. It only adds, so a rebuild has to remove the old
// common category first.
void CObjPropertiesPane::buildCommon()
{
    ++m_builds;
    PropertyGridItem *category = m_grid->addCategory(CommonCategory, captionOf(CommonCategory));
    m_grid->showHelp(false);
    m_grid->setCustomColors(0xF5F5F5, 0, 0xF0F0F0, 0xFFFFFF, 0, 0x5A5A5A);
    category->expand();
    addLines(category, Group::Common, -1);
    // A rebuild takes away the current row, so the left position is made current again.
    if (PropertyGridItem *left = m_grid->findItem(LeftItem))
        m_grid->tree()->setCurrentItem(left->treeItem());
}

void CObjPropertiesPane::buildType(Group group, int barcodeGroup)
{
    PropertyGridItem *category = m_grid->addCategory(TypeCategory, captionOf(TypeCategory));
    category->expand();
    addLines(category, group, barcodeGroup);
}

// Creates the rows of a group without values; RefreshFromSelection fills them in. Lists that
// depend on the design or the editing mode are set up here, and whatever they depend on must also
// be part of listKey, or they would go stale. A barcodeGroup below 0 means no restriction on the
// barcode types offered.
void CObjPropertiesPane::addLines(PropertyGridItem *category, Group group, int barcodeGroup)
{
    const DesignState &design = m_context.design();
    for (const Line &line : linesOf(group)) {
        if (line.groupCaption) {
            category->addSubCategory(QCoreApplication::translate("CObjPropertiesPane", line.groupCaption));
            continue;
        }
        PropertyGridItem *item = category->addChildItem(gridKind(line.kind), line.item, captionOf(line.item));
        for (const Entry &entry : line.entries)
            item->addConstraint(QCoreApplication::translate("CObjPropertiesPane", entry.caption), entry.data);
        if (line.item == SideItem) {
            // Back is offered only when the design uses its second side. The row is for display
            // and stays read-only.
            item->addConstraint(tr("Front"), 0);
            if (design.SideInUse[1])
                item->addConstraint(tr("Back"), 1);
            item->setReadOnly(true);
        } else if (line.item == PanelItem) {
            const int panels = m_context.sidePanels();
            const bool background = m_context.backgroundEditing();
            const std::pair<QString, int> offered[] = {{tr("Color"), Panel::Colour},
                                                       {tr("Black"), Panel::Black},
                                                       {tr("Overlay"), Panel::Overlay},
                                                       {tr("Fluorescent"), Panel::Fluorescent}};
            for (const auto &[caption, panel] : offered) {
                const bool layered = panel == Panel::Overlay || panel == Panel::Fluorescent;
                // The side's panels form a bit set, one bit per choice. Overlay and fluorescent
                // are left out while the background is edited, even if the side has them.
                if ((panels & panel) && !(layered && background))
                    item->addConstraint(caption, panel);
            }
        } else if (isFieldItem(line.item)) {
            addFieldEntries(item);
        } else if (line.item == BarcodeTypeItem) {
            for (const BarcodeListing::Entry &entry : BarcodeListing::entries()) {
                const int entryGroup = BarcodeListing::groupOf(entry.type);
                // When the selected barcodes belong to one group, only types of that group are
                // listed, so a choice cannot move them into another group.
                if (barcodeGroup < 0 || entryGroup == barcodeGroup)
                    item->addConstraint(BarcodeTypeTable::nameOf(entry.type), entry.listId);
            }
        } else if (line.item == FontItem) {
            // A starting font until the fill replaces it: 12 points at 96 dpi give 12 * 96 / 72 =
            // 16, stored as -16.
            item->setFont(LogFont{QStringLiteral("Tahoma"), -MulDiv(12, logicalDpiY(), 72), 400});
        }
    }
}

void CObjPropertiesPane::addFieldEntries(PropertyGridItem *item)
{
    // The blank first entry stands for no field; its -1 is also what FindConstraintData returns
    // when nothing matches.
    item->addConstraint(QString(), -1);
    for (const auto &field : m_context.design().FieldList)
        item->addConstraint(field->name, field->id);
}

// With force equal to 1 the grid is rebuilt even while a value is being edited; other values of
// force behave like the idle refresh.
void CObjPropertiesPane::RefreshFromSelection(int force)
{
    // The idle refresh leaves a value the operator is typing alone.
    if (force != 1 && m_grid->isEditing())
        return;
    const std::vector<CWObj *> &selection = m_context.design().SelectionList;
    int typeBits = 0;
    // One bit per object type present: types 1 and 3 together give 2 + 8 = 10, however many
    // objects there are of each.
    for (const CWObj *obj : selection)
        typeBits |= 1 << obj->objectType();
    const int barcodeGroup = PaneRows::barcodeGroup(selection);
    // The lists of the side, panel and field items are made with the categories: a
    // change of what they offer rebuilds them as a change of kinds does.
    const QString lists = listKey();
    // If none of the keys changed, the existing rows are kept and only their values and read-only
    // states are renewed.
    if (typeBits != m_typeBits || barcodeGroup != m_barcodeGroup || lists != m_listKey || force == 1) {
        // The grid's own updates would paint every row as it is added.
        m_grid->setUpdatesEnabled(false);
        m_grid->removeCategory(CommonCategory);
        buildCommon();
        m_grid->removeCategory(TypeCategory);
        Group group;
        // Mixed or unsupported types map to no group, and then only the common category is shown.
        // The check for the type category further down relies on this.
        if (typeGroupOf(typeBits, group))
            buildType(group, barcodeGroup);
        m_typeBits = typeBits;
        m_barcodeGroup = barcodeGroup;
        m_listKey = lists;
        m_grid->setUpdatesEnabled(true);
    }

    m_symbology = PaneRows::symbologySet(selection);
    // Has to come before the read-only rules below, which read the captions it puts into the rows.
    fillGroup(Group::Common, selection);
    const bool background = m_context.backgroundEditing();
    // By the entries' data: their captions are in the language shown.
    setReadOnly(LineColourItem, shownData(LineStyleItem) == NoBorder);
    setReadOnly(LineWidthItem, shownData(LineStyleItem) == NoBorder);
    setReadOnly(FillColourItem, shownData(FillItem) == 0);
    // Position and size are locked while the background is edited.
    for (int id : {LeftItem, TopItem, WidthItem, HeightItem})
        setReadOnly(id, background);

    Group group;
    if (m_grid->findItem(TypeCategory) && typeGroupOf(typeBits, group)) {
        fillGroup(group, selection);
        const bool designOnly = m_context.designOnly();
        switch (group) {
        case Group::Image:
            // Runs after the common rules and overrides the fill colour state set there. Nothing
            // in this method makes the fill row editable again; leaving the image type changes the
            // type bits, and that creates the rows anew.
            for (int id : {FillItem, FillColourItem, OriginalWidthItem, OriginalHeightItem})
                setReadOnly(id, true);
            setReadOnly(ImageFieldItem, background || designOnly);
            break;
        case Group::Text:
            setReadOnly(TextFieldItem, designOnly);
            break;
        case Group::Barcode: {
            const int type = shownData(BarcodeTypeItem);
            // Barcodes of differing types show no type and give -1, which must not reach the table
            // and counts as not two-dimensional.
            const bool twoDimensional = type >= 0 && BarcodeTypeTable::groupOfId(type) == BarcodeListing::TwoDimensional;
            // A row is editable as soon as the set shares one bit with its mask, so one matching
            // symbology in a mixed selection is enough.
            setReadOnly(ShowDigitItem, !(m_symbology & OneDimensionalMask));
            setReadOnly(ZipItem, !shows(BarcodeTypeItem, QStringLiteral("MaxiCode")));
            // A barcode fitted to its frame gets its module width from the frame, so the row is
            // locked, except for two-dimensional types.
            setReadOnly(ModuleWidthItem, !twoDimensional && shownData(FitWidthItem) == FitToWidth);
            setReadOnly(Option1Item, !(m_symbology & TwoDimensionalMask));
            setReadOnly(Option2Item, !(m_symbology & TwoDimensionalMask));
            setReadOnly(StartCodeItem, !(m_symbology & CodabarMask));
            setReadOnly(StopCodeItem, !(m_symbology & CodabarMask));
            setReadOnly(BarcodeFieldItem, designOnly);
            break;
        }
        default:
            break;
        }
    }
    repaintSoon();
}

// Joins everything the built lists depend on into one text, so a single comparison finds a change.
// Panels 3, no background editing, the back in use and one field 7 called Name give
// "3;0;1;7=Name". Renaming, adding or reordering fields changes it too.
QString CObjPropertiesPane::listKey() const
{
    const DesignState &design = m_context.design();
    QString key = QStringLiteral("%1;%2;%3").arg(m_context.sidePanels()).arg(m_context.backgroundEditing()).arg(design.SideInUse[1]);
    for (const auto &field : design.FieldList)
        key += QStringLiteral(";%1=%2").arg(field->id).arg(field->name);
    return key;
}

// The resolution is passed along because some values depend on it; each result names its row,
// whether the objects agree, and the value.
void CObjPropertiesPane::fillGroup(Group group, const std::vector<CWObj *> &selection)
{
    for (const Shown &s : fill(group, selection, logicalDpiY()))
        SetItemValue(s.item, s.same, s.value);
}

// Puts a value into a row in the form its kind needs, or blanks it when the objects disagree. Ids
// without a row are ignored, so callers need not know which rows the current group has.
void CObjPropertiesPane::SetItemValue(int itemId, bool same, const Value &value)
{
    PropertyGridItem *item = m_grid->findItem(itemId);
    if (!item)
        return;
    switch (item->kind()) {
    case PropertyGridItem::Kind::Enumeration: {
        QString caption;
        if (same) {
            const auto &entries = item->constraints();
            // Data that no entry carries leaves the caption empty, the same as for objects that
            // disagree.
            const auto it = std::find_if(entries.begin(), entries.end(), [&](const auto &c) { return c.data == value.number; });
            if (it != entries.end())
                caption = it->caption;
        }
        item->setValue(caption);
        break;
    }
    case PropertyGridItem::Kind::Colour:
        if (same) {
            item->setColour(COLORREF(value.number));
            item->setValue(PropertyGridItem::colourText(COLORREF(value.number)));
        } else {
            // The swatch and the text are separate, so both must be emptied or the previous
            // object's colour would remain.
            item->clearColour();
            item->setValue(QString());
        }
        break;
    case PropertyGridItem::Kind::Text:
        item->setValue(same ? value.text : QString());
        break;
    case PropertyGridItem::Kind::Font:
        item->setFont(same ? value.font : LogFont{QString(), 0, 0});
        // The size is shown in points: a height of -16 at 96 dpi reads as 16 * 72 / 96 = 12,
        // giving "Tahoma, 12". The max guards against dividing by 0.
        item->setValue(same ? QStringLiteral("%1, %2").arg(value.font.faceName).arg(MulDiv(std::abs(value.font.height), 72, std::max(1, logicalDpiY())))
                            : QString());
        break;
    default:
        item->setValue(same ? numberText(itemId, value.number) : QString());
        break;
    }
}

void CObjPropertiesPane::setReadOnly(int itemId, bool readOnly)
{
    if (PropertyGridItem *item = m_grid->findItem(itemId))
        item->setReadOnly(readOnly);
}

// Compares the caption exactly, including case; a missing row counts as not shown.
bool CObjPropertiesPane::shows(int itemId, const QString &caption) const
{
    const PropertyGridItem *item = m_grid->findItem(itemId);
    return item && item->value() == caption;
}

// Turns the caption on display back into its entry's data, or -1 if the row is missing or the
// caption matches no entry.
int CObjPropertiesPane::shownData(int itemId) const
{
    const PropertyGridItem *item = m_grid->findItem(itemId);
    return item ? FindConstraintData(itemId, item->value()) : -1;
}

void CObjPropertiesPane::repaintSoon()
{
    const qint64 now = m_clock();
    // Limits forced repaints during rapid refreshes. After one at 1000 ms, a call at 1100 is
    // skipped and one at 1101 paints. A skipped call is not queued; a later refresh has to come
    // along.
    if (now - m_lastRepaint > ForcedRepaintSpacing) {
        m_lastRepaint = now;
        if (m_repaint)
            m_repaint();
    }
}

// Returns -1 both for a missing row and for an unknown caption, so callers cannot tell them apart;
// in the field lists it is also the data of the blank entry.
int CObjPropertiesPane::FindConstraintData(int itemId, const QString &caption) const
{
    const PropertyGridItem *item = m_grid->findItem(itemId);
    if (!item)
        return -1;
    const PropertyGridItem::Constraint *entry = item->constraintAt(item->findConstraint(caption));
    return entry ? entry->data : -1;
}

// Returns the text as displayed; an empty one means a missing row, a blank value or objects that
// disagree.
QString CObjPropertiesPane::GetItemValue(int itemId) const
{
    const PropertyGridItem *item = m_grid->findItem(itemId);
    return item ? item->value() : QString();
}

// The full font, including what the row's text leaves out, such as weight and italics. After a
// mixed fill it has an empty face name and height 0.
PaneRows::Font CObjPropertiesPane::fontRecord() const
{
    const PropertyGridItem *item = m_grid->findItem(FontItem);
    return item ? item->font() : LogFont{};
}

// A missing row counts as not read-only, so false does not prove that the row exists.
bool CObjPropertiesPane::isItemReadOnly(int itemId) const
{
    const PropertyGridItem *item = m_grid->findItem(itemId);
    return item && item->isReadOnly();
}
