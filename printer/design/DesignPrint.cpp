/*
 * Turns a design into the panel images a card printer takes and sends them page by page to a print
 * job. GetPrintSides works out the sides from the print record, and its list is what printPages
 * indexes by page number. For each page sidePanels draws the mask and the panels the side offers,
 * at the size printedSize gives for the resolution mode. Each panel goes out as a letter escape
 * followed by its image, and a failed step aborts the whole job.
 */
#include "DesignPrint.h"

#include "platform/win/UserFile.h"

#include "document/CWObj.h"
#include "document/DesignState.h"
#include "document/DocDevMode.h"
#include "document/ModelCodes.h"
#include "document/ShapePainter.h"
#include "simulators/spooler/CardPrintJob.h"

#include "document/editing/ClipPicture.h"
#include "foundation/Places.h"
#include "foundation/ProgramLog.h"
#include "platform/win/WinPrintf.h"

#include <QDir>
#include <QPainter>
#include <QSaveFile>
#include <QtEndian>

#include <map>

namespace DesignPrint {

namespace {

constexpr int kPairFlag = 25148;

// Mode 0 takes the first side of the pair, 1 the second and 2 both; sides not in use are dropped.
// With front 2 and mode 2 that gives sides 2 and 3.
void addPage(QList<int> &sides, int use, int mode, int front, const std::array<int, 4> &sideInUse)
{
    if (use != 1)
        return;
    const auto add = [&](int side) {
        if (sideInUse[std::size_t(side)])
            sides.append(side);
    };
    if (mode == 0 || mode == 2)
        add(front);
    if (mode == 1 || mode == 2)
        add(front + 1);
}

QImage blank(const QSize &size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The larger card's image goes to the driver turned left to right.
QImage mirrored(const QImage &image, bool mirror)
{
    return mirror ? image.mirrored(true, false) : image;
}

// While the program log is on, every panel sent is also written under the log folder's
// "driver_image": the image as BMP, as a 24-bit top-down DIB ("_src24"), as the printer
// takes it ("_prncompat") and the blit's geometry ("_caps").
void writeDiagnostics(char letter, const QImage &image)
{
    static const std::map<char, const char16_t *> kNames = {
        {'r', u"driver_resin"}, {'i', u"driver_color"}, {'o', u"driver_overlay"}, {'u', u"driver_uv"}};
    const auto name = kNames.find(letter);
    // The mask's letter 'm' has no name in the map, so the mask panel leaves no files.
    if (name == kNames.end() || !Utils::IsLogSwitchOn())
        return;
    // The log folder is the user's own: its links are followed.
    const QDir folder(QDir(Places::logFolder()).filePath(QStringLiteral("driver_image")));
    const QString base = folder.filePath(QString::fromUtf16(name->second));
    const auto save = [](const QString &path, const QByteArray &bytes) { UserFile::replace(path, bytes); };
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (const Result<QByteArray> bmp = ClipPicture::bitmapFileBytes(rgb)) {
        save(base + QStringLiteral(".bmp"), *bmp);
        save(base + QStringLiteral("_prncompat.bmp"), *bmp);
    }
    // The top-down DIB: negative height, rows of blue, green, red padded to four bytes.
    const int stride = (rgb.width() * 24 + 31) / 32 * 4;
    // 54 bytes are the 14-byte file header and the 40-byte info header. The zero fill also covers
    // the row padding and the header fields not set below.
    QByteArray dib(54 + stride * rgb.height(), '\0');
    const auto put32 = [&](int offset, uint32_t value) { qToLittleEndian(value, dib.data() + offset); };
    dib[0] = 'B';
    dib[1] = 'M';
    put32(2, uint32_t(dib.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(rgb.width()));
    put32(22, uint32_t(-rgb.height()));
    qToLittleEndian<uint16_t>(1, dib.data() + 26);
    qToLittleEndian<uint16_t>(24, dib.data() + 28);
    put32(34, uint32_t(stride * rgb.height()));
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar *row = rgb.constScanLine(y);
        char *out = dib.data() + 54 + y * stride;
        for (int x = 0; x < rgb.width(); ++x) {
            // Format_RGB888 stores red first and the DIB blue first, so the outer bytes change
            // places.
            out[3 * x] = char(row[3 * x + 2]);
            out[3 * x + 1] = char(row[3 * x + 1]);
            out[3 * x + 2] = char(row[3 * x]);
        }
    }
    save(base + QStringLiteral("_src24.bmp"), dib);
    constexpr uint32_t kSrcCopy = 0x00CC0020;
    save(base + QStringLiteral("_caps.txt"),
         winFormat(u"dest=(%d,%d %dx%d) src=(%d,%d %dx%d) rop=0x%08X\r\n", 0, 0, rgb.width(), rgb.height(), 0, 0,
                   rgb.width(), rgb.height(), kSrcCopy)
             .toUtf8());
}

} // namespace

QList<int> GetPrintSides(const DocDevMode &record, const std::array<int, 4> &sideInUse)
{
    QList<int> sides;
    addPage(sides, record.pc1Use(), record.pc1Side(), 0, sideInUse);
    // With both pages in use, the pair flag set and ribbons 7 and 3, the second page adds no
    // sides. Two single-sided pages then give [0] instead of [0, 2].
    const bool onePass = record.pc1Use() == 1 && record.pc2Use() == 1 && record.i32(kPairFlag) == 1 &&
                         record.pc1Ribbon() == 7 && record.pc2Ribbon() == 3;
    if (!onePass)
        addPage(sides, record.pc2Use(), record.pc2Side(), 2, sideInUse);
    return sides;
}

// A print quality other than 300 is mode 3, whatever the y resolution. At 300 the y resolution
// chooses, so 600 gives 1, and an unlisted value keeps the current mode.
int PrintResolutionMode(int printQuality, int yResolution, int current)
{
    if (printQuality != 300)
        return 3;
    switch (yResolution) {
    case 300: return 0;
    case 600: return 1;
    case 1200: return 2;
    default: return current;
    }
}

// Both sides grow by the same factor: 1 for mode 0, 4 for mode 2 and 2 for the others. A 1000 x
// 600 card in mode 1 becomes 2000 x 1200.
QSize printedSize(int mode, const QSize &card)
{
    const int factor = mode == 0 ? 1 : mode == 2 ? 4 : 2;
    return card * factor;
}

// Builds the panels in sending order: 'm' always, then 'r', 'i', 'o' and 'u' as far as the side
// offers them. The offered flags are numbered differently: 0 is 'i' and 1 is 'r'.
QList<Panel> sidePanels(const DesignState &state, int side, const CardRenderer::MediaMasks &masks, int mode)
{
    const QSize card = CardRenderer::cardSize(state);
    const QSize size = printedSize(mode, card);
    const QRect cardRect(QPoint(0, 0), card);
    const bool wide = CardRenderer::isWideCard(state);
    const auto s = std::size_t(side);
    const auto &offered = state.PanelAllowed[s];
    QList<Panel> panels;

    // Without a card mask the panel is plain black and is not inverted; a given mask is scaled to
    // the printed size and then inverted.
    QImage mask = masks.card.isNull() ? blank(size, qRgb(0, 0, 0)) : masks.card.scaled(size).convertToFormat(QImage::Format_RGB32);
    if (!masks.card.isNull())
        mask.invertPixels();
    panels.append({'m', mirrored(mask, wide)});

    const auto render = [&](QRgb fill, const std::function<void(QPainter &)> &draw) {
        QImage image = blank(size, fill);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Lets the draw callbacks work in card units whatever the mode; a card unit covers two
        // pixels each way in mode 1.
        painter.scale(double(size.width()) / card.width(), double(size.height()) / card.height());
        draw(painter);
        // The painter has to let go of the image before it is returned.
        painter.end();
        return image;
    };
    if (offered[1]) {
        panels.append({'r', render(qRgb(255, 255, 255), [&](QPainter &p) {
                           CardRenderer::drawLayer(p, state, side, CardLayer::ColourAndBlack, ::Panel::Black, false);
                       })});
    }
    if (offered[0]) {
        const SideBackground &background = state.BackgroundObjectLists[s];
        panels.append({'i', render(ShapePainter::toQColor(background.color).rgb(), [&](QPainter &p) {
                           // The background content is drawn first, so the side's colour shapes
                           // lie over it.
                           if (background.current)
                               background.current->DrawContent(p, state);
                           CardRenderer::drawLayer(p, state, side, CardLayer::ColourAndBlack, ::Panel::Colour, false);
                       })});
    }
    if (offered[2]) {
        panels.append({'o', render(qRgb(255, 255, 255), [&](QPainter &p) {
                           CardRenderer::prepareOverlaySurface(p, cardRect, &masks, state.OverlayPanelFlag);
                           CardRenderer::drawLayer(p, state, side, CardLayer::Overlay, 0xF, false);
                       })});
    }
    if (offered[3]) {
        QImage uv = render(qRgb(255, 255, 255), [&](QPainter &p) {
            CardRenderer::prepareFluorescentSurface(p, cardRect, &masks, state.FluorescentPanelFlag);
            CardRenderer::drawLayer(p, state, side, CardLayer::Fluorescent, 0xF, false);
        });
        if (wide && mode == 3) {
            // Only the left half goes, turned into the right half.
            QImage half = blank(size, qRgb(255, 255, 255));
            QPainter painter(&half);
            // With a width of 2000, columns 0 to 999 are flipped and drawn from x = 1000, and the
            // left half stays white.
            painter.drawImage(size.width() / 2, 0, uv.copy(0, 0, size.width() / 2, size.height()).mirrored(true, false));
            painter.end();
            uv = half;
        } else {
            uv = mirrored(uv, wide);
        }
        panels.append({'u', uv});
    }
    return panels;
}

// Pages count from 1 and both ends are included: with sides [0, 2], pages 1 to 2 print side 0 and
// then side 2. Page 3 would abort the job, even with two pages already sent. An empty range only
// ends the job.
bool printPages(const DesignState &state, const QList<int> &sides, int from, int to, int mode,
                const std::function<CardRenderer::MediaMasks(int side)> &masks, CardPrintJob &job)
{
    for (int page = from; page <= to; ++page) {
        if (page < 1 || page > sides.size()) {
            job.abort();
            return false;
        }
        const int side = sides[page - 1];
        if (!job.startPage()) {
            job.abort();
            return false;
        }
        // Without a masks function the side gets empty masks, so its mask panel is plain black.
        for (const Panel &panel : sidePanels(state, side, masks ? masks(side) : CardRenderer::MediaMasks{}, mode)) {
            // The letter must go ahead of its image, and a refused escape means the image is not
            // sent.
            if (!job.escape(CardPrintJob::PanelEscape, QByteArray(1, panel.letter)) || !job.panelImage(panel.image)) {
                job.abort();
                return false;
            }
            writeDiagnostics(panel.letter, panel.image);
        }
        if (!job.endPage()) {
            job.abort();
            return false;
        }
    }
    // The job's own end decides the result, so false can still come back after every page went
    // through.
    return job.end();
}

} // namespace DesignPrint
