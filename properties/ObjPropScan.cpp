#include "ObjPropScan.h"

#include "FillLinePage.h"
#include "ObjPropBits.h"
#include "SizePage.h"

#include "document/CGBar.h"
#include "document/CGImg.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"

using namespace ObjPropBits;

namespace {

constexpr int SeveralObjects = 9;

FillLineBlock fillLineOf(const CGBase &e)
{
    return {e.fill, e.fillColor, e.fillTransparency, e.lineStyle, e.lineColor, e.lineWidth};
}

void compareFillLine(ObjPropState &state, const CGBase &q, const CGBase &r)
{
    ObjPropMask &same = state.ObjPropSameMask;
    keepIfEqual(same, W1, PropW1::LineStyle, q.lineStyle, r.lineStyle);
    keepIfEqual(same, W1, PropW1::LineWidth, q.lineWidth, r.lineWidth);
    keepIfEqual(same, W1, PropW1::LineColor, q.lineColor, r.lineColor);
    keepIfEqual(same, W1, PropW1::Fill, q.fill, r.fill);
    keepIfEqual(same, W1, PropW1::FillColor, q.fillColor, r.fillColor);
    keepIfEqual(same, W1, PropW1::FillTransparency, q.fillTransparency, r.fillTransparency);

    // What a differing value shows: no fill, white, opaque, no line, black, thinnest.
    FillLineBlock &read = state.Values.fillLine.read;
    read = FillLineBlock();
    const FillLineBlock first = fillLineOf(q);
    if (same.has(W1, PropW1::Fill))
        read.fill = first.fill;
    if (same.has(W1, PropW1::FillColor))
        read.fillColor = first.fillColor;
    if (same.has(W1, PropW1::FillTransparency))
        read.transparency = first.transparency;
    if (same.has(W1, PropW1::LineStyle))
        read.lineStyle = first.lineStyle;
    if (same.has(W1, PropW1::LineColor))
        read.lineColor = first.lineColor;
    if (same.has(W1, PropW1::LineWidth))
        read.lineWidth = first.lineWidth;
}

void compareLaser(ObjPropState &state, const CGBase &q, const CGBase &r)
{
    ObjPropMask &same = state.ObjPropSameMask;
    keepIfEqual(same, W1, PropW1::LaserPower, q.laserPower, r.laserPower);
    keepIfEqual(same, W1, PropW1::LaserSpeed, q.laserSpeed, r.laserSpeed);
    keepIfEqual(same, W1, PropW1::LaserAngle, q.laserAngle, r.laserAngle);
    LaserBlock &read = state.Values.laser.read;
    read = LaserBlock();
    if (same.has(W1, PropW1::LaserPower))
        read.power = q.laserPower;
    if (same.has(W1, PropW1::LaserSpeed))
        read.speed = q.laserSpeed;
    if (same.has(W1, PropW1::LaserAngle))
        read.angle = q.laserAngle;
}

// The image, text frame and barcode pages are not built yet: their bits are cleared so
// no stale value shows and none is reported.
void clearPagesNotBuilt(ObjPropMask &same)
{
    clear(same, W1, ImageW1 | TextW1);
    clear(same, W2, ImageW2 | TextW2 | BarcodeW2);
    clear(same, W3, BarcodeW3);
}

void readContent(ObjPropDataBlock &data, int type, const CGBase &e)
{
    data.readText.clear();
    data.readZip.clear();
    if (type == ObjectType::Text)
        data.readText = static_cast<const CGTxt &>(e).text.left(ObjPropDataBlock::TextCapacity);
    else if (type == ObjectType::Barcode) {
        const auto &bar = static_cast<const CGBar &>(e);
        data.readText = bar.data.left(ObjPropDataBlock::TextCapacity);
        data.readZip = bar.postalCode.left(ObjPropDataBlock::ZipCapacity);
    }
    data.readLength = int(data.readText.size());
}

bool isBackgroundImage(const CWObj &object)
{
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
        if (!isFirst || !hasContent) {
            clear(same, W3, BarcodeContent);
            clear(same, W2, TextContent | PropW2::FileBits);
        }

        const CGBase &other = *r->element();
        compareFillLine(state, first, other);
        SizePage::CompareSelection(state, first, other);
        compareLaser(state, first, other);
        clearPagesNotBuilt(same);

        const int common = values.summary.commonType;
        if (r->objectType() != common) {
            const bool lineAndImage = (common == ObjectType::Line && r->objectType() == ObjectType::Image)
                                      || (common == ObjectType::Image && r->objectType() == ObjectType::Line);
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
    int *lengths[] = {&size.left,         &size.top,           &size.width,      &size.height,
                      &image.originalWidth, &image.originalHeight, &image.offsetX, &image.offsetY,
                      &text.spaceLeft,    &text.spaceTop,      &text.spaceRight, &text.spaceBottom};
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
    data.editedText = content->left(ObjPropDataBlock::TextCapacity);
    data.editedLength = int(data.editedText.size());
    const bool contentChanged = data.editedText != data.readText;
    if (type == ObjectType::Text) {
        set(change, W2, TextContent, contentChanged);
        return;
    }
    set(change, W3, BarcodeData, contentChanged);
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
