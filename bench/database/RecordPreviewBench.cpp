// Showing 200 records on the design through the simulated printer library: a design
// of twelve fields (ten texts, two pictures), each record applied with
// ApplyRecordToDesign (values read from the card table, pictures written to temporary
// files, both preview pages of the card fetched), against the same library calls with
// the values and picture files prepared beforehand (goal: within 1.5 times). Best of
// several runs. Run offscreen: QT_QPA_PLATFORM=offscreen bench_record_preview

#include "database/CVantaDB.h"
#include "database/RecordPreviewHooks.h"
#include "document/CGFld.h"
#include "document/CGImg.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/DesignState.h"
#include "document/FieldList.h"
#include "document/designfile/DesignFile.h"
#include "printer/EmptyDevice.h"
#include "printer/SdkDesignFields.h"
#include "printer/SdkTables.h"
#include "simulators/spooler/Spooler.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "bench/common/BestTime.h"
#include "bench/common/GoalLine.h"

#include "FakeDesignFileHost.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kRecords = 200;
// Also the border between the two kinds of field: indexes 0 to 9 are texts, 10 and 11 the
// pictures. Field ids, table kinds and bindings all lean on this split.
constexpr int kTextFields = 10;
constexpr int kRuns = 3;
const char *const kPhotoFields[2] = {"PHOTO", "SIGNATURE"};

using Library = DesignFieldSdk::Library;

// Counts from 1 in the name: index 0 gives TEXT1, index 9 gives TEXT10. Design, table, bindings
// and the prepared run all take their names from here, so they match.
QString textField(int i)
{
    return QStringLiteral("TEXT%1").arg(i + 1);
}

// Twelve fields on the front of a VANTA-31 card: ten text frames and two pictures.
QByteArray designBytes()
{
    DesignState state;
    DocDevMode &record = state.DocDevModeRecord;
    record.setDeviceName(QStringLiteral("Corvel VANTA-31 Card Printer"));
    record.setU16(DocDevMode::Orientation, 2);
    record.setI32(DocDevMode::PC1Use, 1);
    record.setI32(DocDevMode::PC1Side, 2);
    const auto add = [&](int type, const RECT &frame) {
        OwnedPtr<CWObj> obj = CreateCardObject(0, Panel::Colour, 0, type, frame, LineSettings{LineStyle::None, 0},
                                               FillSettings{0, 0xFFFFFF, 0});
        // Taken before the move, which leaves obj empty. The layer list in state then owns the
        // object, so the returned element can be used as long as state lives.
        CWObj *raw = obj.get();
        state.LayerObjectLists[0][CardLayer::ColourAndBlack].push_back(std::move(obj));
        return raw->element();
    };
    for (int i = 0; i < kTextFields; ++i) {
        FieldList::add(state, createOwned<CGFld>(i, textField(i)));
        // Frames are 50 high and 55 apart: field 0 runs from 40 to 90, field 9 from 535 to 585.
        // The cast relies on the type passed to add in the same line.
        auto &text = static_cast<CGTxt &>(*add(ObjectType::Text, RECT{400, 40 + i * 55, 980, 90 + i * 55}));
        text.fieldId = i;
        text.text.clear();
        text.fontSize = 12;
        text.faceName = QStringLiteral("Liberation Sans");
    }
    for (int i = 0; i < 2; ++i) {
        FieldList::add(state, createOwned<CGFld>(kTextFields + i, QString::fromLatin1(kPhotoFields[i])));
        // The first frame runs from 60 to 340, the second from 360 to 600, so they do not overlap
        // although their heights differ.
        auto &photo = static_cast<CGImg &>(*add(ObjectType::Image, RECT{40, 60 + i * 300, 340, 340 + i * 260}));
        // Ids carry on after the texts, 10 and 11, and must equal the id given to the CGFld added
        // just above.
        photo.fieldId = kTextFields + i;
        photo.zoomMethod = 2;
    }
    FieldList::recomputeMaxFieldId(state);
    FakeDesignFileHost host;
    return DesignFile::write(state, host);
}

// The background's red follows the record and its green the field (40 or 140), so with 200 records
// no two pictures are alike.
QByteArray pictureBytes(int record, int field)
{
    QImage image(300, 400, QImage::Format_RGB32);
    image.fill(QColor(record % 256, 40 + field * 100, 200));
    // The temporary painter ends with this statement, so the drawing is finished before the image
    // is saved.
    QPainter(&image).fillRect(QRect(60, 80, 180, 220), QColor(230, 190, 150));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The frame's part of showing a record: both preview pages of the card fetched.
class FetchingPreviews : public RecordPreviewHooks
{
public:
    explicit FetchingPreviews(SdkDesignFields &library) : m_library(library) {}
    bool refreshDesign() override { return true; }
    int savePreviewBitmaps(const QList<qint64> &, const QList<int> &) override { return 0; }
    // Pages count from 1 here and from 0 in the library, so page 1 fetches index 0. The picture is
    // dropped after the fetch; the prepared run calls this same method, so both sides pay for it
    // alike.
    void loadPreviewPage(int page) override
    {
        QImage picture;
        m_library.getPreviewBitmap(Library::VantaComm2, page - 1, picture);
    }
    void drawPreviewPage(int) override {}

private:
    // Not owned: the library object has to outlive this one.
    SdkDesignFields &m_library;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    const QString programFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/");
    Spooler::instance().configure({programFolder + QStringLiteral("PrinterSim.ini"), folder.filePath(QStringLiteral("store")),
                                   programFolder});
    // Success is 1 for loading but 0 for opening the device. The tests run left to right, so the
    // device is opened only once both libraries are loaded.
    if (g_vantaComm2.Load(programFolder + SdkTables::vantaComm2FileName()) != 1
        || g_vantaComm60.Load(programFolder + SdkTables::vantaComm60FileName()) != 1 || OpenEmptyDevice() != 0) {
        std::fprintf(stderr, "the simulated printer libraries did not load from %s\n", qPrintable(programFolder));
        return 1;
    }
    const QString design = folder.filePath(QStringLiteral("Staff.vdz"));
    {
        // The inner block closes the file, so all its bytes are on disk before the library opens
        // it by path.
        QFile file(design);
        if (!file.open(QIODevice::WriteOnly) || file.write(designBytes()) <= 0)
            return 1;
    }
    const std::u16string designPath = design.toStdU16String();
    if (g_vantaComm2.callDevice(g_vantaComm2.m_pfnOpenDocument, designPath.c_str()) != 0) {
        std::fprintf(stderr, "the design did not open in the library\n");
        return 1;
    }

    // The card table: ten text columns and two pictures per record.
    CVantaDB db;
    // QTemporaryDir gives its path without a closing slash, so one is added.
    db.m_projectFolder = folder.path() + QLatin1Char('/');
    db.m_databasePath = folder.filePath(QStringLiteral("cards.db"));
    db.m_tableName = QStringLiteral("cards");
    QStringList columns;
    for (int i = 0; i < kTextFields; ++i)
        columns << textField(i);
    for (const char *photo : kPhotoFields)
        columns << QString::fromLatin1(photo);
    // The design's fields as the library lists them: the table gets a column for each.
    for (const QString &column : std::as_const(columns)) {
        DesignFieldEntry field;
        field.name = column;
        field.kind = columns.indexOf(column) < kTextFields ? 32 : 16;
        db.m_designFields << field;
    }
    if (!db.OpenDatabase() || !db.CreateCardTable(columns.join(QLatin1Char('|')))) {
        std::fprintf(stderr, "the card table could not be made\n");
        return 1;
    }
    QList<QList<QString>> texts(kRecords);
    QList<QStringList> pictureFiles(kRecords);
    QDir().mkpath(folder.filePath(QStringLiteral("prepared")));
    // One transaction around all the inserts, so that they are not committed one by one.
    db.cardDatabase().PrepareQuery(QStringLiteral("BEGIN"), {});
    for (int r = 0; r < kRecords; ++r) {
        // Keys run from 1 to 200. Values and placeholders grow together to 13 each: the key, ten
        // texts and two pictures, in the order of columns.
        QVariantList values{r + 1};
        QStringList placeholders{QStringLiteral("?")};
        for (int i = 0; i < kTextFields; ++i) {
            texts[r] << QStringLiteral("Record %1 value %2 Åke Ödman 設計部").arg(r + 1).arg(i + 1);
            values << texts[r].last();
            placeholders << QStringLiteral("?");
        }
        for (int p = 0; p < 2; ++p) {
            const QByteArray bytes = pictureBytes(r, p);
            // The same bytes go into the table and into a prepared file, so both timed runs show
            // equal pictures.
            values << bytes;
            placeholders << QStringLiteral("?");
            const QString file = folder.filePath(QStringLiteral("prepared/%1_%2.png").arg(r).arg(p));
            QFile out(file);
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
            pictureFiles[r] << file;
        }
        db.cardDatabase().PrepareQuery(QStringLiteral("INSERT INTO cards (INDEX_, %1) VALUES (%2)")
                                           .arg(columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
                                       values);
    }
    db.cardDatabase().PrepareQuery(QStringLiteral("COMMIT"), {});

    SdkDesignFields library;
    FetchingPreviews previews(library);
    db.setDesignFieldSdk(&library);
    db.setPreviewHooks(&previews);
    for (const QString &column : std::as_const(columns)) {
        BindingEntry entry;
        entry.designField = column;
        entry.tableField = column;
        entry.kind = entry.columnKind = columns.indexOf(column) < kTextFields ? 10 : 11;
        db.m_bindings << entry;
    }

    bool shownAll = true;
    const double shown = bestSeconds(
        [&] {
            // The call stands left of &&, so after a failure the remaining records are still
            // applied and timed. The second argument is the INDEX_ of the record: r = 0 asks for
            // key 1.
            for (int r = 0; r < kRecords; ++r)
                shownAll = db.ApplyRecordToDesign(r + 2, r + 1) == 1 && shownAll;
        },
        kRuns);
    const double prepared = bestSeconds(
        [&] {
            // Neither the table is read nor a picture file written here; texts and file paths come
            // straight from memory.
            for (int r = 0; r < kRecords; ++r) {
                for (int i = 0; i < kTextFields; ++i)
                    library.setFieldValue(Library::VantaComm2, textField(i), texts[r][i]);
                for (int p = 0; p < 2; ++p) {
                    // Zeroed and given its version anew for each picture, before the library
                    // receives it.
                    SdkImageUnit unit{};
                    unit.version = SdkUnitKind::RecordVersion;
                    library.getLinkedUnit(Library::VantaComm2, QString::fromLatin1(kPhotoFields[p]), unit, false);
                    library.setFieldValue(Library::VantaComm2, QString::fromLatin1(kPhotoFields[p]), pictureFiles[r][p]);
                }
                previews.loadPreviewPage(1);
                previews.loadPreviewPage(2);
            }
        },
        kRuns);
    // Both objects are declared after db and so destroyed before it; clearing the pointers keeps
    // db from holding dangling ones.
    db.setDesignFieldSdk(nullptr);
    db.setPreviewHooks(nullptr);
    // The document is closed through a function pointer of the loaded library, so this has to come
    // before Unload.
    g_vantaComm2.callDevice(g_vantaComm2.m_pfnCloseDocument);
    CloseEmptyDevice();
    g_vantaComm2.Unload();
    g_vantaComm60.Unload();
    // Tested after the clean-up, so a failed run also closes the document and device, but reports
    // no ratio.
    if (!shownAll) {
        std::fprintf(stderr, "a record could not be shown\n");
        return 1;
    }
    // For example, 300 ms shown against 200 ms prepared gives 1.5, just at the goal.
    GoalLine::report("200 records shown / the same library calls prepared", shown / prepared, 1.5, 2,
                     GoalLine::format("[%.1f ms against %.1f ms]", shown * 1000, prepared * 1000));
    return GoalLine::exitCode();
}
