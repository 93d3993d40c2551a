/*
 * Turns a selection into the values and masks the property dialog works on, and edited content
 * back into change bits. CollectSelectionProperties compares each selected object with the first
 * one, taking bits out of a same mask that starts full, and records types and content in the
 * summary and data blocks. GatherContent builds on that record: it goes by singleType and compares
 * the page's content with the text the scan read, so a scan has to come first. VisibleTabs
 * likewise needs the scanned commonType.
 */
#include "ObjPropScan.h"

#include "BarcodePage.h"
#include "ImagePage.h"
#include "ObjPropBits.h"
#include "PropertyRows.h"
#include "SizePage.h"
#include "TextPage.h"

#include "document/CGBar.h"
#include "document/CGImg.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"

using namespace ObjPropBits;

namespace {

constexpr int SeveralObjects = 9;

// What a differing value shows: no fill, white, opaque, no line, black, thinnest.
constexpr std::array<PropertyRow<FillLineBlock>, 6> FillLineRows{{
    propertyRow<FillLineBlock, PropW1::LineStyle, &CGBase::lineStyle, &FillLineBlock::lineStyle>(),
    propertyRow<FillLineBlock, PropW1::LineWidth, &CGBase::lineWidth, &FillLineBlock::lineWidth>(),
    propertyRow<FillLineBlock, PropW1::LineColor, &CGBase::lineColor, &FillLineBlock::lineColor>(),
    propertyRow<FillLineBlock, PropW1::Fill, &CGBase::fill, &FillLineBlock::fill>(),
    propertyRow<FillLineBlock, PropW1::FillColor, &CGBase::fillColor, &FillLineBlock::fillColor>(),
    propertyRow<FillLineBlock, PropW1::FillTransparency, &CGBase::fillTransparency, &FillLineBlock::transparency>(),
}};

constexpr std::array<PropertyRow<LaserBlock>, 3> LaserRows{{
    propertyRow<LaserBlock, PropW1::LaserPower, &CGBase::laserPower, &LaserBlock::power>(),
    propertyRow<LaserBlock, PropW1::LaserSpeed, &CGBase::laserSpeed, &LaserBlock::speed>(),
    propertyRow<LaserBlock, PropW1::LaserAngle, &CGBase::laserAngle, &LaserBlock::angle>(),
}};

void readContent(ObjPropDataBlock &data, int type, const CGBase &e)
{
    // Both strings are emptied first because the state outlives a dialog, and an earlier
    // selection's text would otherwise stay. The casts rely on type being that of e.
    data.readText.clear();
    data.readZip.clear();
    if (type == ObjectType::Text)
        data.readText = static_cast<const CGTxt &>(e).text.left(ObjPropDataBlock::TextCapacity);
    else if (type == ObjectType::Barcode) {
        const auto &bar = static_cast<const CGBar &>(e);
        data.readText = bar.data.left(ObjPropDataBlock::TextCapacity);
        data.readZip = bar.postalCode.left(ObjPropDataBlock::ZipCapacity);
    }
    // Counted after the cut: a text of 2000 characters gives 1023.
    data.readLength = int(data.readText.size());
}

bool isBackgroundImage(const CWObj &object)
{
    // The type test has to come first, since the cast holds only for images.
    return object.objectType() == ObjectType::Image
           && static_cast<const CGImg *>(object.element())->background != 0;
}

} // namespace

namespace ObjPropScan {

int CollectSelectionProperties(ObjPropState &state, const std::vector<CWObj *> &list)
{
    ObjPropValues &values = state.Values;
    ObjPropMask &same = state.ObjPropSameMask;
    values.summary.list = &list;
    values.summary.backgroundImage = 0;
    // An empty list leaves singleType, commonType and the read blocks as they were; the result 0
    // tells the caller not to use them.
    if (list.empty()) {
        same = ObjPropMask();
        return 0;
    }
    same = ObjPropMask::all();
    const CWObj &q = *list.front();
    const CGBase &first = *q.element();
    values.summary.commonType = q.objectType();

    for (const CWObj *r : list) {
        const bool isFirst = r == &q;
        if (isFirst) {
            values.summary.singleType = q.objectType();
            readContent(values.data, q.objectType(), first);
        } else {
            values.summary.singleType = SeveralObjects;
        }
        // Content is edited only for a single text or barcode.
        const bool hasContent = q.objectType() == ObjectType::Text || q.objectType() == ObjectType::Barcode;
        // A second object clears these bits even when its content equals the first one's.
        if (!isFirst || !hasContent) {
            clear(same, W3, BarcodeContent);
            clear(same, W2, TextContent | PropW2::FileBits);
        }

        // The first object is also compared with itself; in a list of one, this is the only pass
        // that hands over the read blocks.
        const CGBase &other = *r->element();
        compareRows(same, FillLineRows, first, other, values.fillLine.read, FillLineBlock());
        SizePage::CompareSelection(state, first, other);
        compareRows(same, LaserRows, first, other, values.laser.read, LaserBlock());
        ImagePage::CompareSelection(state, q, *r);
        TextPage::CompareSelection(state, q, *r);
        BarcodePage::CompareSelection(state, q, *r);

        const int common = values.summary.commonType;
        if (r->objectType() != common) {
            const bool lineAndImage = (common == ObjectType::Line && r->objectType() == ObjectType::Image)
                                      || (common == ObjectType::Image && r->objectType() == ObjectType::Line);
            // Image, Line, Image stays Line, but Image, Line, Text ends at 0, and 0 is kept
            // whatever follows.
            values.summary.commonType = lineAndImage ? ObjectType::Line : 0;
        }
        if (isBackgroundImage(*r))
            values.summary.backgroundImage = 1;
    }
    return q.objectType();
}

void ConvertPropertyUnits(ObjPropValues &values, int toDevice, int set, int dpi)
{
    SizeBlock &size = set == 0 ? values.size.read : values.size.edited;
    ImageBlock &image = set == 0 ? values.image.read : values.image.edited;
    TextFrameBlock &text = set == 0 ? values.text.read : values.text.edited;
    // The line width is left out, as its block holds tenths of a millimetre.
    int *lengths[] = {&size.left,         &size.top,           &size.width,      &size.height,
                      &image.originalWidth, &image.originalHeight, &image.offsetX, &image.offsetY,
                      &text.spaceLeft,    &text.spaceTop,      &text.spaceRight, &text.spaceBottom};
    // The lengths are overwritten in place, so a second call in the same direction would scale
    // them twice. MulDiv rounds: at 300 dpi, 100 hundredths become 12 dots, and those come back as
    // 102.
    for (int *length : lengths)
        *length = toDevice ? MulDiv(*length, dpi, 2540) : MulDiv(*length, 2540, dpi);
}

void GatherContent(ObjPropState &state, const QString *content, const QString *zip)
{
    ObjPropDataBlock &data = state.Values.data;
    ObjPropMask &change = state.ObjPropChangeMask;
    const int type = state.Values.summary.singleType;
    if (!content || (type != ObjectType::Text && type != ObjectType::Barcode))
        return;
    // Cut to the same capacity as the read text; otherwise an untouched longer text would count as
    // changed.
    data.editedText = content->left(ObjPropDataBlock::TextCapacity);
    data.editedLength = int(data.editedText.size());
    const bool contentChanged = data.editedText != data.readText;
    if (type == ObjectType::Text) {
        set(change, W2, TextContent, contentChanged);
        return;
    }
    set(change, W3, BarcodeData, contentChanged);
    // Without a zip the postal code bit keeps its earlier value.
    if (zip) {
        data.editedZip = zip->left(ObjPropDataBlock::ZipCapacity);
        set(change, W3, PropW3::PostalCode, data.editedZip != data.readZip);
    }
}

std::vector<int> VisibleTabs(const ObjPropSummary &summary, int selectionCount, int selectedTypeBits)
{
    namespace Kind = ObjPropPageKind;
    const int contentTypes = (1 << ObjectType::Text) | (1 << ObjectType::Barcode);
    std::vector<int> tabs;
    // A single text gets Data, FillLine, Size, Text and Laser; two texts lose Data, and a line
    // with an image has commonType Line and so no Image tab.
    if (selectionCount == 1 && (selectedTypeBits & contentTypes))
        tabs.push_back(Kind::Data);
    tabs.push_back(Kind::FillLine);
    tabs.push_back(Kind::Size);
    if (summary.commonType == ObjectType::Image)
        tabs.push_back(Kind::Image);
    if (summary.commonType == ObjectType::Text)
        tabs.push_back(Kind::Text);
    if (summary.commonType == ObjectType::Barcode)
        tabs.push_back(Kind::Barcode);
    tabs.push_back(Kind::Laser);
    return tabs;
}

} // namespace ObjPropScan
