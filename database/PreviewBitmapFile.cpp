// The preview pages as BMP files: the page stretched onto a card-sized 24-bit picture
// and written with the bitmap file writer the clipboard uses.

#include "CVantaDB.h"

#include "document/editing/ClipPicture.h"
#include "foundation/ProgramLog.h"
#include "platform/win/NoLinkFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>

namespace {

constexpr int kCardLong = 1012;
constexpr int kCardShort = 636;
// The larger card format's pages carry a border the card picture leaves out.
constexpr int kLargeCardBorder = 14;

} // namespace

QImage CVantaDB::previewCardPicture(const QImage &page, bool largeCardBorder)
{
    const QSize size = page.width() < page.height() ? QSize(kCardShort, kCardLong) : QSize(kCardLong, kCardShort);
    QImage card(size, QImage::Format_RGB888);
    card.fill(Qt::white);
    QRect source = page.rect();
    if (largeCardBorder)
        source = source.adjusted(kLargeCardBorder, kLargeCardBorder, -kLargeCardBorder, -kLargeCardBorder);
    QPainter painter(&card);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(card.rect(), page, source);
    return card;
}

bool CVantaDB::SaveBitmap(const QString &path, const QImage &bitmap, bool largeCardBorder)
{
    if (bitmap.isNull())
        return false;
    const QImage card = previewCardPicture(bitmap, largeCardBorder);
    const QString folder = QFileInfo(path).absolutePath();
    const bool inProject = !m_projectFolder.isEmpty() && NoLinkFile::isBelow(m_projectFolder, path);
    if (!(inProject ? NoLinkFile::makeFolders(m_projectFolder, folder) : QDir().mkpath(folder)))
        Utils::WriteLog(u"CVantaDB::SaveBitmap", u"Create Preview Folder Fail..");

    const Result<QByteArray> bytes = ClipPicture::bitmapFileBytes(card);
    if (!bytes)
        return false;
    // Inside the project neither Preview nor the file may be a link.
    if (inProject)
        return NoLinkFile::replace(m_projectFolder, path, *bytes);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size())
        return false;
    return file.commit();
}
