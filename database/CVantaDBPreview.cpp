// The current record on the design: its values set into the printer library's copy of
// the design (never the operator's), the rendered pages reloaded, and the preview
// pages of chosen records saved as BMP files.

#include "CVantaDB.h"

#include "foundation/TempImages.h"

#include "platform/win/NoLinkFile.h"

#include "FieldGridView.h"
#include "RecordCellView.h"
#include "RecordView.h"

#include "foundation/images/ImageUtils.h"
#include "foundation/sqlite/CellPicture.h"
#include "foundation/sqlite/SqlText.h"

#include "DatabaseConstants.h"
#include "DesignFieldSdk.h"
#include "PrintJobRows.h"
#include "document/DesignState.h"
#include "ImageEditSettings.h"
#include "RecordPreviewHooks.h"
#include "RecordShowQueue.h"

#include "foundation/FormatProgress.h"
#include "foundation/OffGuiThread.h"
#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/texts/BusyState.h"
#include "foundation/texts/MessageBoxes.h"

#include <QCoreApplication>
#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kValueLimit = 1023;
constexpr int kTextColumn = 10;
constexpr int kImageColumn = 11;
// A picture unit's zoom at the picture's own scale, where its pixels decide its size.
constexpr quint8 kOwnScaleZoom = 3;
// A picture shown in a fitted frame needs no longer side than a card's at 300 dpi (1011
// pixels). 1000 looks the same and lets a photo 4000 pixels long, as phones take them,
// decode at a quarter directly, not at half and then scaled down.
constexpr int kShownPictureLongSide = 1000;

// The temporary pictures of one operation, deleted by exact path when it ends.
class TemporaryPictures
{
public:
    ~TemporaryPictures() { removeAll(); }
    void add(const QString &path) { m_paths.append(path); }
    void removeAll()
    {
        for (const QString &path : std::as_const(m_paths))
            Utils::RemoveProjectFile(path);
        m_paths.clear();
    }

private:
    QStringList m_paths;
};

// Busy while the record is applied, unless a caller already is (it ends its own).
class BusyWhileApplying
{
public:
    BusyWhileApplying() : m_began(!BusyState::instance().isBusy())
    {
        if (m_began)
            BusyState::instance().begin();
    }
    ~BusyWhileApplying()
    {
        if (m_began)
            BusyState::instance().end();
    }
    BusyWhileApplying(const BusyWhileApplying &) = delete;
    BusyWhileApplying &operator=(const BusyWhileApplying &) = delete;

private:
    bool m_began;
};

quint64 threadNumber()
{
    return quint64(reinterpret_cast<quintptr>(QThread::currentThreadId()));
}

} // namespace

QString CVantaDB::safeFileNamePart(const QString &name)
{
    QString part;
    part.reserve(name.size());
    for (const QChar c : name)
        part.append(c.isLetterOrNumber() || c == u'_' || c == u'-' ? c : u'_');
    return part.isEmpty() ? u"_"_s : part;
}

DesignFieldSdk::Library CVantaDB::previewLibrary()
{
    return usesVanta60() ? DesignFieldSdk::Library::VantaComm60 : DesignFieldSdk::Library::VantaComm2;
}

const SdkImageUnit *CVantaDB::designUnitOf(const QString &designField) const
{
    for (qsizetype i = 0; i < m_designFields.size() && i < m_designUnits.size(); ++i)
        if (m_designFields[i].name == designField)
            return &m_designUnits[i];
    return nullptr;
}

bool CVantaDB::applyImageEntry(int position, const BindingEntry &entry, std::optional<qint64> index,
                               const QString &pictureFolder, QStringList &temporaryFiles, SQLiteWrapper &reader)
{
    DesignFieldSdk &sdk = *m_fieldSdk;
    const auto library = previewLibrary();
    SdkImageUnit unit{};
    unit.version = SdkUnitKind::RecordVersion;
    if (sdk.getLinkedUnit(library, entry.designField, unit, false) != 0) {
        Utils::WriteLog(u"CVantaDB::ApplyRecordToDesign", u"GetFieldLinkedUnitInfo2 FAILED: %s", entry.designField);
        sdk.closeDocument(library);
        return false;
    }
    int previousUnit = unit.unitNumber;

    const QString settingsText =
        index ? recordValue(reader, ImageSettingsText::columnOf(entry.tableField), *index, m_tableName) : QString();
    const ImageEditSettings settings = ImageSettingsText::parse(settingsText);
    m_imageSettingsFlag = settingsText.isEmpty() ? 0 : 1;
    const SdkImageUnit *designUnit = designUnitOf(entry.designField);
    if (settingsText.isEmpty() && designUnit) {
        // The record has no settings of its own: the design's unit comes back.
        unit = *designUnit;
        sdk.setFieldValue(library, entry.designField, QString());
        sdk.setUnitInfo2(library, unit);
        sdk.getUnitInfo2Direct(library, unit);
    }

    const QString picture = pictureFolder
                            + u"preview_img_temp_%1_%2_%3_%4_%5.png"_s.arg(QCoreApplication::applicationPid())
                                  .arg(threadNumber())
                                  .arg(index.value_or(-1))
                                  .arg(position)
                                  .arg(safeFileNamePart(entry.tableField));
    temporaryFiles.append(picture);
    if (!index || !reader.SaveBlobDataInTable(picture, entry.tableField, *index))
        return true;
    if (!m_imageSettingsFlag) {
        // A photo fitted to its frame needs no more pixels than the card shows: one of
        // 12 megapixels is handed to the library at the card's size (decoded scaled, as
        // the thumbnails are), where it lays out the same and is read and drawn many
        // times faster. A picture at its own scale keeps every pixel.
        const QString shrunk = picture.chopped(4) + u"_shown.png"_s;
        if (unit.zoomMethod != kOwnScaleZoom && Utils::WriteShrunkPicture(picture, shrunk, kShownPictureLongSide)) {
            temporaryFiles.append(shrunk);
            sdk.setFieldValue(library, entry.designField, shrunk);
            return true;
        }
        sdk.setFieldValue(library, entry.designField, picture);
        return true;
    }

    if (designUnit)
        unit = *designUnit;
    sdk.setFieldValue(library, entry.designField, QString());
    sdk.setUnitInfo2(library, unit);
    sdk.setFieldValue(library, entry.designField, picture);
    sdk.getLinkedUnit(library, entry.designField, unit, false);
    if (unit.kind == SdkUnitKind::Image) {
        unit.flags |= 1;
        sdk.getUnitInfo2Direct(library, unit);
    }

    int baseScale = unit.scaleX;
    if (settings.rotation == 90 || settings.rotation == 270) {
        // The SDK refits a quarter-turned picture: the base scale is the rotated unit's.
        SdkImageUnit turned = unit;
        turned.rotation = (unit.rotation + settings.rotation) % 360;
        sdk.setUnitInfo2(library, turned);
        sdk.getUnitInfo2Direct(library, turned);
        baseScale = turned.scaleX;
    }
    unit.flags = 1;
    unit.brightness = qint16(unit.brightness + settings.brightness);
    unit.contrast = qint16(unit.contrast + settings.contrast);
    unit.rotation = unit.rotation + settings.rotation;
    unit.offsetX += settings.offsetX;
    unit.offsetY += settings.offsetY;
    unit.alignment = quint16(settings.alignment);
    unit.zoomMethod = quint8(settings.zoomMethod);
    unit.autoPortrait = settings.autoPortrait;
    unit.autoEffect = settings.autoEffect;
    const qint64 scale = qint64(baseScale) * settings.zoom / ImageSettingsText::kNeutralZoom;
    unit.scaleX = unit.scaleY = scale == 0 ? ImageSettingsText::kNeutralZoom : int32_t(scale);
    sdk.setUnitInfo2(library, unit);
    sdk.getUnitInfo2Direct(library, unit);

    // Every further unit linked to the field shares the block; a unit number seen
    // before ends the walk (a cycling library would never report the end).
    QSet<int> seen{previousUnit, unit.unitNumber};
    for (;;) {
        SdkImageUnit linked{};
        linked.version = SdkUnitKind::RecordVersion;
        if (sdk.getLinkedUnit(library, entry.designField, linked, true) != 0 || linked.unitNumber < 0
            || linked.unitNumber == previousUnit || seen.contains(linked.unitNumber))
            break;
        previousUnit = linked.unitNumber;
        seen.insert(linked.unitNumber);
        linked.rotation = unit.rotation;
        std::memcpy(reinterpret_cast<char *>(&linked) + kSdkUnitBlockOffset,
                    reinterpret_cast<const char *>(&unit) + kSdkUnitBlockOffset, kSdkUnitBlockSize);
        sdk.setUnitInfo2(library, linked);
        sdk.getUnitInfo2Direct(library, linked);
    }
    return true;
}

bool CVantaDB::applyRecordValues(std::optional<qint64> index, QStringList &temporaryFiles,
                                 const std::atomic<bool> *superseded, SQLiteWrapper *reader)
{
    SQLiteWrapper &cards = reader ? *reader : *m_cardDatabase;
    const QString folder = m_projectFolder + DatabaseConstants::kImageTmpFolder;
    NoLinkFile::makeFolders(m_projectFolder, folder);
    const auto library = previewLibrary();
    for (int i = 0; i < m_bindings.size(); ++i) {
        if (superseded && superseded->load())
            return false;
        const BindingEntry &entry = m_bindings[i];
        if (entry.columnKind == kTextColumn) {
            QString value = index ? recordValue(cards, entry.tableField, *index, m_tableName) : QString();
            if (!value.isEmpty()) {
                value.truncate(kValueLimit);
                if (value.contains(u"=SEQ"_s))
                    value = GetSeqPreviewValue(value);
            }
            m_fieldSdk->setFieldValue(library, entry.designField, value);
        } else if (entry.columnKind == kImageColumn
                   && !applyImageEntry(i, entry, index, folder, temporaryFiles, cards)) {
            return false;
        }
    }
    return true;
}

CVantaDB::RenderedPages CVantaDB::shownPages() const
{
    RenderedPages pages{};
    for (int k = 0; k < 2; ++k) {
        const int number = 2 * m_previewCard + 1 + k;
        pages[std::size_t(k)] = {number, DesignState::current().SideInUse[std::size_t(number - 1)] != 0, QImage()};
    }
    return pages;
}

void CVantaDB::renderPages(RenderedPages &pages)
{
    for (RenderedPage &page : pages) {
        const auto library = page.number > 2 || usesVanta60() ? DesignFieldSdk::Library::VantaComm60
                                                               : DesignFieldSdk::Library::VantaComm2;
        if (page.inUse && m_fieldSdk->getPreviewBitmap(library, page.number - 1, page.picture) != 0)
            page.picture = QImage();
    }
}

int CVantaDB::ApplyRecordToDesign(int row, std::optional<qint64> index)
{
    (void)row;
    if (!m_fieldSdk)
        return 0;
    // A record shown while another one's pictures are applied (an event served during
    // that wait) follows it: the printer library's document takes one record at a time.
    if (m_applyingRecord && OffGuiThread::deferWhileWaiting([this, row, index] { ApplyRecordToDesign(row, index); }))
        return 1;
    // A record shown later is dropped: this one is applied now.
    settleShows();
    const BusyWhileApplying busy;
    TemporaryPictures pictures;
    QStringList files;
    bool applied = true;
    const auto apply = [&] {
        applied = applyRecordValues(index, files);
        for (const QString &file : std::as_const(files))
            pictures.add(file);
    };
    QStringList pictureColumns;
    for (const BindingEntry &entry : std::as_const(m_bindings))
        if (entry.columnKind == kImageColumn)
            pictureColumns.append(entry.tableField);
    // A print worker may hold the printer library as long as the printer or a busy disk
    // keeps it: the window keeps its events meanwhile too.
    const bool printing = m_printJobs && m_printJobs->printWorkerRunning();
    if (!printing && !holdsLargePicture(index, pictureColumns)) {
        apply();
        if (!applied)
            return 0;
        LoadPreviewPages();
        return 1;
    }
    // The library decodes a record's photo whole to lay it out and scales it into each
    // page it renders (a camera photo took half a second): the shown card's pages are
    // rendered on the worker too, while the window keeps its events.
    RenderedPages pages = shownPages();
    m_applyingRecord = true;
    const auto applying = qScopeGuard([this] { m_applyingRecord = false; });
    RunOffGuiThread([&] {
        apply();
        if (applied)
            renderPages(pages);
    });
    if (!applied)
        return 0;
    if (m_previewHooks)
        for (const RenderedPage &page : pages)
            m_previewHooks->showPreviewPage(page.number, page.picture);
    return 1;
}

void CVantaDB::LoadPreviewPages()
{
    if (m_previewHooks) {
        m_previewHooks->loadPreviewPage(2 * m_previewCard + 1);
        m_previewHooks->loadPreviewPage(2 * m_previewCard + 2);
    }
}

int CVantaDB::ResetPreview()
{
    for (QImage &page : m_previews)
        page = QImage();
    if (m_previewHooks) {
        m_previewHooks->drawPreviewPage(1);
        m_previewHooks->drawPreviewPage(2);
    }
    ApplyRecordToDesign(2, std::nullopt);
    return 1;
}

void CVantaDB::fetchPreviewPages()
{
    for (QImage &page : m_previews)
        page = QImage();
    if (!m_fieldSdk)
        return;
    const auto library = previewLibrary();
    // The card-2 sides come only from the library that prints two cards.
    const int sides = library == DesignFieldSdk::Library::VantaComm60 ? 4 : 2;
    for (int side = 0; side < sides; ++side)
        m_fieldSdk->getPreviewBitmap(library, side, m_previews[side]);
}

QString CVantaDB::FindImageFieldAt(int pane, const QRect &paneRect, int x, int y)
{
    settleShows();
    const QRect window = paneRect.adjusted(0, 0, -4, -4);
    if (window.isEmpty())
        return {};
    fetchPreviewPages();
    const int side = 2 * m_previewCard + (pane == 0 ? 0 : 1);
    const QImage &page = m_previews[side];
    if (page.isNull())
        return {};
    const int pageWidth = page.width();
    const int pageHeight = page.height();
    QRect area = window;
    if (pageHeight >= pageWidth) {
        // A portrait page is fitted to the pane's height and centred.
        const int drawnWidth = qRound(double(pageWidth) * window.height() / pageHeight);
        area = QRect(window.left() + (window.width() - drawnWidth) / 2, window.top() + 1, drawnWidth,
                     window.height() - 2);
    }
    for (const DesignFieldEntry &field : std::as_const(m_designFields)) {
        if (field.kind != SdkUnitKind::Image || field.side != side)
            continue;
        const QRect onScreen(area.left() + area.width() * field.x / pageWidth,
                             area.top() + area.height() * field.y / pageHeight, area.width() * field.width / pageWidth,
                             area.height() * field.height / pageHeight);
        if (onScreen.contains(x, y))
            return field.name;
    }
    return {};
}

int CVantaDB::SavePreviewBitmaps(const QList<qint64> &keys, const QList<int> &rows, bool largeCardBorder)
{
    settleShows();
    if (!m_fieldSdk)
        return 0;
    static std::atomic<long> pictureCounter{0};
    const QString folder = m_projectFolder + DatabaseConstants::kImageTmpFolder;
    NoLinkFile::makeFolders(m_projectFolder, folder);
    const auto library = previewLibrary();
    static const char *const kSideNames[4] = {"p1front", "p1back", "p2front", "p2back"};
    // Opened here and closed on every way out.
    struct ProgressWindow {
        FormatProgress *window;
        explicit ProgressWindow(FormatProgress *w) : window(w)
        {
            if (window)
                window->open();
        }
        ~ProgressWindow()
        {
            if (window)
                window->close();
        }
        void set(int percent) const
        {
            if (window)
                window->setPercent(percent);
        }
    };
    bool allWritten = true;
    try {
        const ProgressWindow progress(m_previewSaveProgress);
        const qsizetype count = std::min(keys.size(), rows.size());
        for (qsizetype k = 0; k < count; ++k) {
            TemporaryPictures pictures;
            const qint64 index = keys[k];
            const int number = rows[k] - 1;
            for (const BindingEntry &entry : std::as_const(m_bindings)) {
                if (entry.columnKind == kImageColumn) {
                    const QString picture = folder
                                            + u"import_%1_%2_%3_%4_%5.png"_s.arg(QCoreApplication::applicationPid())
                                                  .arg(threadNumber())
                                                  .arg(++pictureCounter)
                                                  .arg(number)
                                                  .arg(safeFileNamePart(entry.tableField));
                    pictures.add(picture);
                    const bool written = m_cardDatabase->SaveBlobDataInTable(picture, entry.tableField, index);
                    m_fieldSdk->setFieldValue(library, entry.designField, written ? picture : QString());
                } else {
                    m_fieldSdk->setFieldValue(library, entry.designField, GetRecordValue(entry.tableField, index));
                }
            }
            fetchPreviewPages();
            for (int side = 0; side < 4; ++side) {
                if (m_previews[side].isNull())
                    continue;
                const QString path =
                    m_projectFolder + u"Preview/index_%1_%2.bmp"_s.arg(number).arg(QLatin1String(kSideNames[side]));
                allWritten = SaveBitmap(path, m_previews[side], largeCardBorder) && allWritten;
            }
            pictures.removeAll();
            progress.set(int(k * 100 / count));
        }
        progress.set(100);
    } catch (const std::exception &failure) {
        // The record's temporary pictures went with the unwinding; the window is closed.
        Utils::ErrorBox(QString::fromLocal8Bit(failure.what()));
        return 0;
    }
    if (!allWritten) {
        Prompts::show(PromptKind::Error, u"CARD_PICTURES_NOT_SAVED"_s, {m_projectFolder + u"Preview"_s});
        return 0;
    }
    return 1;
}

int CVantaDB::FilteredRecordCount()
{
    int count = 0;
    if (!m_cardDatabase->isOpen())
        return 0;
    const SqlStatement counting = BuildIndexQuery(u"COUNT(*)"_s);
    // A count reads every record of the table.
    bool counted = false;
    readOffGuiThread([&] { counted = m_cardDatabase->PrepareQueryGetInt(counting.sql, count, counting.values); });
    return counted ? count : 0;
}

bool CVantaDB::HasFilteredRecords()
{
    if (indexSnapshotCurrent() && !m_snapshot->empty())
        return true;
    return holdsFilteredRecord(std::nullopt);
}

bool CVantaDB::holdsFilteredRecord(std::optional<qint64> key)
{
    if (!m_cardDatabase->isOpen())
        return false;
    const SqlStatement presence = RecordQueries::presenceQuery(recordQueryState(), key);
    bool found = false;
    m_cardDatabase->SelectRows(presence.sql, presence.values, [&](const QVariantList &) { found = true; });
    return found;
}

bool CVantaDB::holdsLargePicture(std::optional<qint64> index, const QStringList &columns)
{
    if (!index || !m_cardDatabase->isOpen())
        return false;
    for (const QString &column : columns) {
        // The pixels decide, as the picture's header tells them: a phone's 12-megapixel
        // photo often takes less than 1 MB. A picture whose first bytes do not tell its
        // size goes to the worker too (bytes read whole that do not tell are no picture
        // to decode), and so does one whose bytes alone take long to read.
        const QString sql = u"SELECT length(%1), substr(%1, 1, ?) FROM %2 WHERE INDEX_ = ?"_s.arg(
            SqlText::quoteIdentifier(column), SqlText::quoteIdentifier(m_tableName));
        bool large = false;
        m_cardDatabase->SelectRows(sql, {Utils::kPictureHeadBytes, *index}, [&](const QVariantList &cells) {
            const qint64 bytes = cells.value(0).toLongLong();
            if (bytes <= 0)
                return;
            const std::optional<quint64> pixels = Utils::EncodedPicturePixels(cells.value(1).toByteArray());
            large = bytes > kPaneWorkerPictureBytes
                    || (pixels ? *pixels > Utils::kWorkerPicturePixels : bytes > Utils::kPictureHeadBytes);
        });
        if (large)
            return true;
    }
    return false;
}

namespace {

constexpr std::uint32_t kNameRowColour = 0xFFECDE;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// LoadBlobData's picture for a field grid row, as a thumbnail 80 pixels high; made on
// a worker, so it is only kept here and set into the grid by the GUI thread.
class FieldRowPicture : public CellPicture
{
public:
    void setCellPicture(const QImage &picture, int) override
    {
        thumbnail = picture.isNull() ? picture : picture.scaledToHeight(80, Qt::SmoothTransformation);
    }
    QImage thumbnail;
};

// A field grid row with nothing in it, at the given height.
void blankRow(FieldGridView &grid, int row, int twips)
{
    grid.setRowColour(row, kWhite);
    grid.setRowPicture(row, QImage());
    grid.setRowText(row, QString());
    grid.setRowHeight(row, twips);
}

// The pane's pictures of a record's picture rows, each 80 pixels high (null where none).
QList<QImage> readFieldPictures(SQLiteWrapper &cards, const QList<std::pair<int, QString>> &rows, qint64 index)
{
    QList<QImage> pictures;
    for (const auto &[row, column] : rows) {
        FieldRowPicture cell;
        cards.LoadBlobData(cell, column, index);
        pictures.append(cell.thumbnail);
    }
    return pictures;
}

} // namespace

int CVantaDB::ShowRecordInPane(int row, bool select)
{
    const bool gridHolds = !m_recordCells || row < m_recordCells->rowCount();
    if (row <= 1 || !gridHolds || !HasRecordRow(row)) {
        ClearFieldGrid();
        ResetPreview();
        return 0;
    }
    const qint64 index = GetRecordIndex(row);
    m_currentRow = row;
    // The pane never reads the card database on the window thread, where a commit that a
    // slow disk keeps would hold the window: the grid's own values show at once, and the
    // record's values, photos and card follow from a read on the show queue's worker.
    // After a write the grid keeps its rows (an edit in place, a mark) while the snapshot
    // is no longer current: that read also asks whether the print filter still lets the
    // record through (counting the table would read every record).
    const FieldGridFill fill = fillFieldGrid(row, index);
    std::optional<SqlStatement> presence;
    if (!indexSnapshotCurrent())
        presence = RecordQueries::presenceQuery(recordQueryState(), index);
    showRecordLater(index, fill, presence);
    if (select && m_recordView)
        m_recordView->SelectRow(row);
    return 1;
}

void CVantaDB::settleShows()
{
    if (m_showQueue)
        m_showQueue->settle();
}

void CVantaDB::stopRecordShows()
{
    if (m_showQueue)
        m_showQueue->stop();
}

bool CVantaDB::showsIdle() const
{
    return !m_showQueue || m_showQueue->idle();
}

RecordShowQueue &CVantaDB::showQueue()
{
    if (!m_showQueue)
        m_showQueue = std::make_unique<RecordShowQueue>();
    return *m_showQueue;
}

void CVantaDB::showRecordLater(qint64 index, const FieldGridFill &fill, const std::optional<SqlStatement> &presence)
{
    const bool preview = m_fieldSdk != nullptr;
    if (!preview && !m_fieldGrid && !presence)
        return;
    showQueue().request([this, index, fill, presence, preview, table = m_tableName,
                         pages = shownPages()](const std::atomic<bool> &superseded) mutable -> RecordShowQueue::Result {
        if (superseded)
            return {};
        if (m_recordPhotoHook)
            m_recordPhotoHook(index);
        // Read on a connection of its own, read-only: the window's statements never wait
        // for a copy of megabytes, nor a commit of printed marks for this read.
        bool present = true, applied = false;
        QStringList texts;
        QList<QImage> pictures;
        const bool read = m_cardDatabase->readOnOwnConnection([&](SQLiteWrapper &own) {
            if (presence) {
                present = false;
                own.SelectRows(presence->sql, presence->values, [&](const QVariantList &) { present = true; });
            }
            if (!present || superseded)
                return;
            for (const auto &[gridRow, column] : fill.texts)
                texts.append(recordValue(own, column, index, table));
            pictures = readFieldPictures(own, fill.pictures, index);
            if (preview && !superseded) {
                TemporaryPictures temporary;
                QStringList files;
                applied = applyRecordValues(index, files, &superseded, &own);
                for (const QString &file : std::as_const(files))
                    temporary.add(file);
                if (applied && !superseded)
                    renderPages(pages);
            }
        });
        if (!read || superseded)
            return {};
        if (!present) {
            return [this, fill] {
                if (fill.number != m_fieldGridFills)
                    return;
                ClearFieldGrid();
                ResetPreview();
            };
        }
        return [this, fill, texts, pictures, applied, pages] {
            setFieldValues(fill, texts, pictures);
            if (applied && m_previewHooks)
                for (const RenderedPage &page : pages)
                    m_previewHooks->showPreviewPage(page.number, page.picture);
        };
    });
}

CVantaDB::FieldGridFill CVantaDB::fillFieldGrid(int recordRow, qint64 index)
{
    FieldGridFill fill;
    if (!m_fieldGrid)
        return fill;
    FieldGridView &grid = *m_fieldGrid;
    const int tab = grid.nameTab();
    fill.number = ++m_fieldGridFills;
    int row = 0;
    const auto nameRow = [&](const QString &name) {
        if (row >= grid.rowCount())
            return;
        grid.setRowColour(row, kNameRowColour);
        grid.setRowPicture(row, QImage());
        grid.setRowText(row, name);
        grid.setRowHeight(row, FieldGridView::kRowTwips);
        ++row;
    };
    const auto valueRow = [&](const QString &column, short kind) {
        if (row >= grid.rowCount())
            return;
        grid.setRowColour(row, kWhite);
        if (kind == 11) {
            grid.setRowText(row, QString());
            grid.setRowPicture(row, QImage());
            fill.pictures.append({row, column});
            grid.setRowHeight(row, FieldGridView::kPictureRowTwips);
        } else if (kind == 10) {
            grid.setRowPicture(row, QImage());
            const std::optional<QString> held = m_recordView ? m_recordView->heldValue(recordRow, index, column)
                                                             : std::nullopt;
            grid.setRowText(row, held.value_or(QString()));
            fill.texts.append({row, column});
            grid.setRowHeight(row, FieldGridView::kRowTwips);
        }
        ++row;
    };
    const auto gapRow = [&] {
        if (row >= grid.rowCount())
            return;
        blankRow(grid, row, FieldGridView::kGapTwips);
        ++row;
    };
    for (const BindingEntry &binding : std::as_const(m_bindings)) {
        nameRow(tab == 0 ? binding.designField : binding.tableField);
        valueRow(binding.tableField, tab == 0 ? binding.columnKind : binding.kind);
        gapRow();
    }
    if (tab == 1) {
        const auto textRows = [&](const QString &column) {
            nameRow(column);
            valueRow(column, 10);
        };
        textRows(u"PRTMARK"_s);
        textRows(u"PRTINFO"_s);
        for (const BindingEntry &binding : std::as_const(m_bindings))
            if (binding.kind == 11 || binding.columnKind == 11)
                textRows(binding.tableField + u"_CONFIG"_s);
    }
    // The rows left from a record with more fields are blanked.
    for (; row < grid.rowCount(); ++row)
        blankRow(grid, row, FieldGridView::kRowTwips);
    return fill;
}

void CVantaDB::setFieldValues(const FieldGridFill &fill, const QStringList &texts, const QList<QImage> &pictures)
{
    // Another record shown while these were read has filled the grid anew.
    if (!m_fieldGrid || fill.number != m_fieldGridFills)
        return;
    for (qsizetype i = 0; i < fill.texts.size() && i < texts.size(); ++i)
        m_fieldGrid->setRowText(fill.texts[i].first, texts[i]);
    for (qsizetype i = 0; i < fill.pictures.size() && i < pictures.size(); ++i)
        m_fieldGrid->setRowPicture(fill.pictures[i].first, pictures[i]);
}

void CVantaDB::ClearRecordSelection()
{
    m_selectedRows.clear();
    if (m_recordView)
        m_recordView->clearSelection();
}

int CVantaDB::ClearFieldGrid()
{
    if (!m_fieldGrid)
        return 1;
    for (int row = 0; row < m_fieldGrid->rowCount(); ++row)
        blankRow(*m_fieldGrid, row, FieldGridView::kRowTwips);
    return 1;
}
