/*
 * Moves card objects between the design's selection and the system clipboard. Copy serialises the
 * selection through ClipBlock and remembers its bounds. Paste tries the private format, then text,
 * then a picture, and leaves the new objects in a list this class owns until takePasteList hands
 * them over or the next paste clears it. The text and image builders share one pattern: create
 * through the factory, set the content, fit and centre on the host's card where the size is known,
 * then update the handles.
 */
#include "ObjectClipboard.h"

#include "ClipPicture.h"
#include "EditingHost.h"

#include "document/CGImg.h"
#include "document/CGTrack.h"
#include "document/CGTxt.h"
#include "document/CardObjectFactory.h"
#include "document/DesignState.h"

#include "foundation/ProgramLog.h"
#include "platform/win/RegularFile.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <algorithm>

namespace {

// No outline, in the view's current line width and colour.
LineSettings noOutline(const DrawingDefaults &d)
{
    // The style sits in the low word and the width in the high word.
    return LineSettings{std::uint32_t(LineStyle::None) | (std::uint32_t(d.lineWidth) << 16), d.lineColor};
}

} // namespace

const QString &ObjectClipboard::formatName()
{
    static const QString name = QStringLiteral("_VADESIGN_CLIPFMT_");
    return name;
}

const QString &ObjectClipboard::mimeType()
{
    // The form Qt gives a registered format of that name on every platform, so the
    // block also meets programs that ask for the format by its name.
    static const QString type = QStringLiteral("application/x-qt-windows-mime;value=\"_VADESIGN_CLIPFMT_\"");
    return type;
}

ObjectClipboard::ObjectClipboard(EditingHost &host, DesignState *state)
    : m_host(host)
    , m_state(state)
{}

DesignState &ObjectClipboard::state() const
{
    // Looked up on each call, so without a fixed design the object follows whichever one is
    // current at that moment.
    return m_state ? *m_state : DesignState::current();
}

Status ObjectClipboard::Copy()
{
    // The block is complete before the clipboard is touched; a failure leaves its content and
    // m_bounds as they were.
    Result<ClipBlock::Built> built = ClipBlock::build(state().SelectionList);
    if (!built)
        return built.status();
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return Status::failure(QStringLiteral("The clipboard is not available."));
    m_bounds = built->bounds;
    auto *data = new QMimeData;
    data->setData(mimeType(), built->bytes);
    // The clipboard takes ownership of data, so it is not deleted here.
    clipboard->setMimeData(data);
    return Status::success();
}

int ObjectClipboard::Paste()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        m_pasteList.clear();
        return 0;
    }
    return Paste(clipboard->mimeData());
}

int ObjectClipboard::Paste(const QMimeData *data)
{
    m_pasteList.clear();
    m_lastError.clear();
    if (!data)
        return 0;
    // The private format wins over anything else offered. If its block is refused the paste ends
    // here, without falling back to text or a picture.
    if (data->hasFormat(mimeType())) {
        Result<ClipBlock::ObjectList> objects = ClipBlock::read(data->data(mimeType()));
        if (!objects) {
            m_lastError = objects.message();
            Utils::WriteLog(u"ObjectClipboard::Paste", u"%s", m_lastError);
            return 0;
        }
        m_pasteList = objects.takeValue();
        return int(m_pasteList.size());
    }
    // Text is preferred to a picture when both are present, and a failure here does not go on to
    // the picture.
    if (data->hasText()) {
        // The platform hands legacy text over already converted.
        if (OwnedPtr<CWObj> obj = TextObjectFromString(data->text())) {
            m_pasteList.push_back(std::move(obj));
            return 1;
        }
        return 0;
    }
    if (data->hasImage()) {
        Result<QByteArray> file = ClipPicture::bitmapFileBytes(qvariant_cast<QImage>(data->imageData()));
        if (!file) {
            m_lastError = file.message();
            return 0;
        }
        if (OwnedPtr<CWObj> obj = ImageObjectFromDib(*file)) {
            m_pasteList.push_back(std::move(obj));
            return 1;
        }
    }
    return 0;
}

std::vector<OwnedPtr<CWObj>> ObjectClipboard::takePasteList()
{
    std::vector<OwnedPtr<CWObj>> list = std::move(m_pasteList);
    // A moved-from vector is only guaranteed to be valid, so clearing it makes sure the list is
    // empty.
    m_pasteList.clear();
    return list;
}

OwnedPtr<CWObj> ObjectClipboard::TextObjectFromString(const QString &text) const
{
    OwnedPtr<CWObj> obj = CreateCardObject(0, Panel::Black, 0, ObjectType::Text, RECT{0, 0, 20, 20},
                                           LineSettings{std::uint32_t(LineStyle::None) | (1u << 16), 0},
                                           FillSettings{0, 0xFFFFFF, 255}, m_host.textDefaults());
    auto *t = obj ? dynamic_cast<CGTxt *>(obj->element()) : nullptr;
    if (!t)
        return makeOwned<CWObj>(nullptr);
    // The text ends at the first CR or LF, whichever comes first, and a missing one counts as the
    // full length: "one\r\ntwo" has them at 3 and 4, so "one" is kept. Text that starts with a
    // line break gives an empty string.
    const qsizetype end = std::min(text.indexOf(QLatin1Char('\r')) < 0 ? text.size() : text.indexOf(QLatin1Char('\r')),
                                   text.indexOf(QLatin1Char('\n')) < 0 ? text.size() : text.indexOf(QLatin1Char('\n')));
    t->text = text.left(end);

    const SIZE card = m_host.cardSize();
    const SIZE measured = t->CalcTextSize(m_host.textMeasurer(), state(), t->text);
    // Margins are added to the measured text and the result is capped at the card's size.
    const LONG width = std::min<LONG>(card.cx, t->marginLeft + measured.cx + t->marginRight);
    const LONG height = std::min<LONG>(card.cy, t->marginTop + measured.cy + t->marginBottom);
    t->width = width;
    t->height = height;
    t->x = (card.cx - width) / 2;
    t->y = (card.cy - height) / 2;
    obj->track().UpdateHandles();
    return obj;
}

OwnedPtr<CWObj> ObjectClipboard::ImageObjectFromDib(const QByteArray &bitmapFile) const
{
    const QSize size = ClipPicture::bitmapFileSize(bitmapFile);
    if (!size.isValid())
        return makeOwned<CWObj>(nullptr);
    const SIZE card = m_host.cardSize();
    int w = size.width();
    int h = size.height();
    // The larger ratio is used for both sides, which keeps the proportions: 2000 x 900 on a 1000 x
    // 600 card gives f = 2 and 1000 x 450. Smaller pictures are not enlarged, and an empty card
    // size skips the step to avoid dividing by zero.
    if ((w > card.cx || h > card.cy) && card.cx > 0 && card.cy > 0) {
        const float f = std::max(float(w) / float(card.cx), float(h) / float(card.cy));
        w = int(float(w) / f);
        h = int(float(h) / f);
    }
    // Applies only when both sides are below 8; a 4 x 100 picture keeps its size.
    if (w < 8 && h < 8) {
        w = 8;
        h = 8;
    }
    const DrawingDefaults d = m_host.drawingDefaults();
    OwnedPtr<CWObj> obj = CreateCardObject(0, Panel::Colour, 0, ObjectType::Image, RECT{0, 0, w, h}, noOutline(d),
                                           FillSettings{0, d.fillColor, d.fillTransparency});
    auto *img = obj ? dynamic_cast<CGImg *>(obj->element()) : nullptr;
    if (!img)
        return makeOwned<CWObj>(nullptr);
    img->raw = bitmapFile;
    // With a card 1000 wide and w = 200, x is 400, leaving equal space on both sides.
    img->x = (card.cx - w) / 2;
    img->y = (card.cy - h) / 2;
    img->Reprocess();
    obj->track().UpdateHandles();
    return obj;
}

// The object starts as 300 x 400 at the origin and is not centred here. A file that cannot be read
// is logged, and the object is still returned without picture data, so a non-null result does not
// prove that the file was loaded.
OwnedPtr<CWObj> ObjectClipboard::ImageObjectFromFile(const QString &path) const
{
    const DrawingDefaults d = m_host.drawingDefaults();
    OwnedPtr<CWObj> obj = CreateCardObject(0, Panel::Colour, 0, ObjectType::Image, RECT{0, 0, 300, 400},
                                           noOutline(d), FillSettings{0, d.fillColor, d.fillTransparency});
    auto *img = obj ? dynamic_cast<CGImg *>(obj->element()) : nullptr;
    if (!img)
        return makeOwned<CWObj>(nullptr);
    // Only a regular file is read: a FIFO would block the paste, a device never end.
    if (RegularFile::Contents file = RegularFile::read(path, CGImg::MaxRawLength); file.ok()) {
        // The size limit passed to the read is the one ClipBlock applies to a pasted image record.
        img->raw = std::move(file.bytes);
        img->setFileName(QFileInfo(path).fileName());
        img->sourcePath = path;
        img->Reprocess();
    } else {
        Utils::WriteLog(u"ObjectClipboard::ImageObjectFromFile", u"Cannot load %s", path);
    }
    return obj;
}
