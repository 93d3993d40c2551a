// The binding tables against the simulated SDK libraries of the program folder, and
// against copies of them that lack some exports.

#include "printer/DeviceTypes.h"
#include "printer/SdkDesignFields.h"
#include "printer/SdkTables.h"
#include "printer/VantaComm2Table.h"
#include "printer/VantaComm60Table.h"

#include "foundation/PromptService.h"
#include "simulators/printersdk/SdkModels.h"

#include "PreviewBitmapPixels.h"
#include "RecordingPrompt.h"
#include "TempFolder.h"
#include "TestCardDesign.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Gives the full path, since the tables refuse a bare file name. The name carries its ending here,
// while variantLibrary adds ".so" itself.
QString programLibrary(const char *name)
{
    return TestPaths::programDir() + QStringLiteral("/") + QString::fromLatin1(name);
}

QString variantLibrary(const char *name)
{
    return TestPaths::sdkVariantDir() + QStringLiteral("/") + QString::fromLatin1(name) + QStringLiteral(".so");
}

// Device names as the libraries list them, with the connection in brackets. The open and info
// calls below take this whole text, not the plain printer name.
const QString kVanta31 = QStringLiteral("Corvel VANTA-31 Card Printer  [Connection:(USB 0005)]");
const QString kVanta60 = QStringLiteral("Corvel VANTA-60 Card Printer  [Connection:(USB 0006)]");

QString deviceName(const SdkDeviceEntry &entry)
{
    return QString::fromUtf16(entry.deviceName);
}

// Totals of one walk over a table. withExport counts slots and exports holds distinct names, so
// their difference shows how many bindings repeat an export already bound to another slot.
struct SlotCounts
{
    int slots = 0;
    int bound = 0;
    int withExport = 0;
    int optional = 0;
    int secondPassOnly = 0;
    QSet<QString> exports;
};

template<typename Table>
SlotCounts countSlots(Table &table)
{
    SlotCounts counts;
    // The lambda is generic because every slot may have its own function pointer type. A slot
    // without an export name still counts as a slot, and as bound if filled, but is left out of
    // the export totals.
    table.forEachSlot([&](auto &slot, const char *exportName, const char *, unsigned flags) {
        ++counts.slots;
        counts.bound += slot != nullptr;
        if (!exportName)
            return;
        ++counts.withExport;
        counts.exports.insert(QString::fromLatin1(exportName));
        counts.optional += (flags & SdkOptional) != 0;
        counts.secondPassOnly += (flags & SdkSecondPassOnly) != 0;
    });
    return counts;
}

// Returns a pointer into the string's own buffer, so the string must outlive the call that uses
// it. The cast is needed because utf16() yields unsigned shorts.
const char16_t *wide(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.utf16());
}

// Counts pixels with a grey value below 128. Right and bottom are exclusive, so the area's width
// is right - left.
int darkBitmapPixels(const SdkBitmapHeader *header, const RECT &area)
{
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            count += qGray(previewPixel(header, x, y)) < 128;
    return count;
}

// Opens the test design in a library's printer-less device, fills NAME and PHOTO and
// checks the front's preview at probe pixels; then the back and card 2.
template<typename Table, typename OpenSlot>
void checkDesignPreview(Table &table, OpenSlot openDevice)
{
    // openDevice is a copy of the function pointer, so the caller has to load the table before
    // passing the slot. The other slots carry the same names in both tables, which lets one
    // template serve both libraries.
    TempFolder folder;
    const QString design = folder.file(QStringLiteral("card.vdz"));
    const QString photo = folder.file(QStringLiteral("photo.png"));
    ASSERT_TRUE(TestCardDesign::write(design));
    ASSERT_TRUE(TestCardDesign::writePicture(photo, QColor(0, 0, 255)));

    // call passes the arguments as they stand, while callDevice puts the table's m_hDevice in
    // front. The open call therefore writes the handle straight into the table, and every later
    // callDevice depends on it.
    ASSERT_EQ(table.call(openDevice, &table.m_hDevice, 0, 0), 0);
    ASSERT_NE(table.m_hDevice, 0);
    ASSERT_EQ(table.callDevice(table.m_pfnOpenDocument, wide(design)), 0);
    int32_t count = 0;
    ASSERT_EQ(table.callDevice(table.m_pfnGetFieldCount, &count), 0);
    EXPECT_EQ(count, 3);
    SdkImageUnit unit{};
    // The record states its version before the call, as input to the library; the kind is then
    // read back from the same record.
    unit.version = SdkUnitKind::RecordVersion;
    ASSERT_EQ(table.callDevice(table.m_pfnGetFieldLinkedUnitInfo2, u"PHOTO", &unit, 0), 0);
    EXPECT_EQ(unit.kind, SdkUnitKind::Image);

    const SdkBitmapHeader *bitmap = nullptr;
    ASSERT_EQ(table.callDevice(table.m_pfnGetPreviewBitmap, 0, &bitmap), 0);
    ASSERT_NE(bitmap, nullptr);
    // The baseline: without values the name frame has no dark pixel, so the dark ones counted
    // after setting NAME must come from the text.
    EXPECT_EQ(darkBitmapPixels(bitmap, TestCardDesign::NameFrame), 0);

    ASSERT_EQ(table.callDevice(table.m_pfnSetFieldValue, u"NAME", u"KIM MINSU"), 0);
    ASSERT_EQ(table.callDevice(table.m_pfnSetFieldValue, u"PHOTO", wide(photo)), 0);
    // The picture is fetched again after the values are set, and its pixels are read from the
    // newly returned pointer.
    ASSERT_EQ(table.callDevice(table.m_pfnGetPreviewBitmap, 0, &bitmap), 0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->size, 40u);
    EXPECT_EQ(bitmap->width, 1012);
    EXPECT_EQ(bitmap->height, 636);
    EXPECT_EQ(bitmap->bitCount, 24);
    EXPECT_GT(darkBitmapPixels(bitmap, TestCardDesign::NameFrame), 100);
    // The photo file is plain blue, so the middle of its frame must be blue too; the pixel at (5,
    // 5) lies outside the elements and shows the white card.
    const RECT &p = TestCardDesign::PhotoFrame;
    EXPECT_EQ(previewPixel(bitmap, (p.left + p.right) / 2, (p.top + p.bottom) / 2), qRgb(0, 0, 255));
    EXPECT_EQ(previewPixel(bitmap, 5, 5), qRgb(255, 255, 255));

    // The first argument picks the side: 0 is the front of card 1, 1 its back and 2 belongs to a
    // second card.
    ASSERT_EQ(table.callDevice(table.m_pfnGetPreviewBitmap, 1, &bitmap), 0);
    EXPECT_EQ(previewPixel(bitmap, 200, 200), qRgb(0, 0, 255)) << "the back shows PHOTO too";
    // Card 2 is not used: no bitmap (VantaComm2 knows card 1 only).
    EXPECT_NE(table.callDevice(table.m_pfnGetPreviewBitmap, 2, &bitmap), 0);
    // The pointer still held the back's picture before this call, so null shows that a refused
    // side clears it.
    EXPECT_EQ(bitmap, nullptr);

    EXPECT_EQ(table.callDevice(table.m_pfnCloseDocument), 0);
    EXPECT_EQ(table.callDevice(table.m_pfnCloseDevice), 0);
    // callDevice does not reset the handle after a close. It is zeroed by hand so that a later
    // release of the table does not close the same device twice.
    table.m_hDevice = 0;
}

// The prompt is declared before the service that points to it. Members are destroyed in reverse
// order, so the service is gone before the prompt it uses.
class SdkTablesTest : public ::testing::Test
{
protected:
    RecordingPrompt m_prompt;
    Prompts::ScopedService m_service{&m_prompt};
};

} // namespace

// The export list is shared by the tables and the libraries; its shape must stay the
// one the program binds: slots, exports bound twice, unbound slots, optional exports.
TEST_F(SdkTablesTest, TablesHaveTheSlotsOfTheExportList)
{
    // 271 slots less 269 with an export leaves two spare ones, and 269 names of which 266 are
    // distinct means three repeated bindings. Checking the literal numbers beside kSlotCount
    // catches a change that moves the list and the constant together.
    VantaComm2Table comm2;
    const SlotCounts c2 = countSlots(comm2);
    EXPECT_EQ(c2.slots, VantaComm2Table::kSlotCount);
    EXPECT_EQ(c2.slots, 271);
    EXPECT_EQ(c2.withExport, 269);
    EXPECT_EQ(c2.exports.size(), 266);
    EXPECT_EQ(c2.optional, 6);
    EXPECT_EQ(c2.bound, 0) << "slots are filled only by loading";
    EXPECT_EQ(comm2.m_hModule, nullptr);
    EXPECT_EQ(comm2.m_hDevice, 0);
    EXPECT_EQ(comm2.m_nLastResult, 0);

    // Here every slot has an export: 257 slots over 253 names, so four bindings are repeats.
    VantaComm60Table comm60;
    const SlotCounts c60 = countSlots(comm60);
    EXPECT_EQ(c60.slots, VantaComm60Table::kSlotCount);
    EXPECT_EQ(c60.slots, 257);
    EXPECT_EQ(c60.withExport, 257);
    EXPECT_EQ(c60.exports.size(), 253);
    EXPECT_EQ(c60.optional, 7);
    EXPECT_EQ(c60.secondPassOnly, 2);
}

TEST_F(SdkTablesTest, LoadsBothSimulatedLibrariesFromTheProgramFolder)
{
    VantaComm2Table comm2;
    VantaComm60Table comm60;
    // Load answers 1 for a library fully accepted and 0 for a refused one. Anything else in the
    // test depends on filled slots, hence ASSERT.
    ASSERT_EQ(comm2.Load(programLibrary("VantaComm2.so")), 1);
    ASSERT_EQ(comm60.Load(programLibrary("VantaComm60.so")), 1);
    EXPECT_TRUE(m_prompt.requests().isEmpty());
    EXPECT_EQ(countSlots(comm2).bound, 269) << "every export bound, the two spare slots not";
    EXPECT_EQ(countSlots(comm60).bound, 257);
}

TEST_F(SdkTablesTest, ListsOpensReadsAndClosesADevice)
{
    VantaComm2Table comm2;
    ASSERT_EQ(comm2.Load(programLibrary("VantaComm2.so")), 1);

    SdkDeviceList list{};
    ASSERT_EQ(comm2.call(comm2.m_pfnExGetDeviceList2, &list, 11), 0);
    QStringList names;
    for (int i = 0; i < list.count; ++i)
        names.append(deviceName(list.entries[i]));
    // On a mismatch all device names are printed, which shows at once which device is missing or
    // extra.
    EXPECT_EQ(list.count, 9) << names.join(u'\n').toStdString();
    EXPECT_TRUE(names.contains(kVanta31)) << names.join(u'\n').toStdString();

    SdkDeviceInfo info{};
    // The library reports a model id, not a device type. The simulator's model table turns it into
    // type 5, the one the VANTA-31 has.
    ASSERT_EQ(comm2.call(comm2.m_pfnGetDeviceInfo2, &info, reinterpret_cast<const char16_t *>(kVanta31.utf16()), 1), 0);
    const SdkModel *model = SdkModels::byModelId(info.modelId);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->deviceType, 5);

    // Without a device the table calls nothing and keeps -1.
    uint64_t status = 0;
    // The slot is bound at this point, so the -1 comes from the missing device handle alone.
    EXPECT_EQ(comm2.callDevice(comm2.m_pfnGetStatus, &status), -1);
    EXPECT_EQ(comm2.m_nLastResult, -1);

    // The handle goes into the table itself, after which the same status call that gave -1 above
    // reaches the library and returns 0.
    ASSERT_EQ(comm2.call(comm2.m_pfnDCLOpenDevice4, &comm2.m_hDevice,
                         reinterpret_cast<const char16_t *>(kVanta31.utf16()), 1, 2, nullptr, 0, nullptr, 0),
              0);
    ASSERT_NE(comm2.m_hDevice, 0);
    EXPECT_EQ(comm2.callDevice(comm2.m_pfnGetStatus, &status), 0);
    EXPECT_EQ(comm2.m_nLastResult, 0);
    EXPECT_EQ(comm2.callDevice(comm2.m_pfnDCLCloseDevice), 0);
    comm2.m_hDevice = 0;
}

TEST_F(SdkTablesTest, PreviewOfADesignWithFieldValues)
{
    {
        SCOPED_TRACE("VantaComm2");
        VantaComm2Table comm2;
        ASSERT_EQ(comm2.Load(programLibrary("VantaComm2.so")), 1);
        // The slot is copied when the argument is evaluated, so this call has to follow Load;
        // before it the pointer would still be null. The two libraries name their open export
        // differently, which is why it is a parameter.
        checkDesignPreview(comm2, comm2.m_pfnOpenDevice2);
    }
    {
        SCOPED_TRACE("VantaComm60");
        VantaComm60Table comm60;
        ASSERT_EQ(comm60.Load(programLibrary("VantaComm60.so")), 1);
        checkDesignPreview(comm60, comm60.m_pfnOpenDevice);
    }
}

TEST_F(SdkTablesTest, ModularPrinterListAndReleaseClosesTheOpenDevice)
{
    VantaComm60Table comm60;
    ASSERT_EQ(comm60.Load(programLibrary("VantaComm60.so")), 1);
    SdkDeviceList list{};
    ASSERT_EQ(comm60.call(comm60.m_pfnGetDeviceList, &list), 0);
    // The two local VANTA-60s and the network one of the default device file.
    ASSERT_EQ(list.count, 3);
    // The order is checked as well as the content: the two local devices come first, the network
    // one last.
    EXPECT_EQ(deviceName(list.entries[0]), kVanta60);
    EXPECT_TRUE(deviceName(list.entries[1]).contains(u"Laser 95"));
    EXPECT_TRUE(deviceName(list.entries[2]).contains(u"(192.168.10.60)"));

    ASSERT_EQ(comm60.call(comm60.m_pfnDCLOpenDevice, &comm60.m_hDevice,
                          reinterpret_cast<const char16_t *>(kVanta60.utf16()), 1, 2),
              0);
    // All bits are set beforehand, so a status of 0 proves that the library wrote the value and
    // did not just return success.
    uint64_t status = ~uint64_t(0);
    EXPECT_EQ(comm60.callDevice(comm60.m_pfnGetStatus, 0x40, &status), 0);
    EXPECT_EQ(status, 0u);

    // A value no call here returns. Finding 0 after the release shows that the close really ran
    // and that its result was stored, not that the field was left alone.
    comm60.m_nLastResult = 12345;
    comm60.Unload();
    EXPECT_EQ(comm60.m_nLastResult, 0) << "the release closes the device and keeps the close result";
    EXPECT_EQ(comm60.m_hDevice, 0);
    EXPECT_EQ(comm60.m_hModule, nullptr);
    // The slots are emptied with the module, so no pointer into the unloaded library stays behind
    // in the table.
    EXPECT_EQ(comm60.m_pfnGetStatus, nullptr);
    comm60.Unload(); // a second release does nothing
}

TEST_F(SdkTablesTest, GlobalDeviceListNeedsTheLoadedTable)
{
    SdkDeviceList list{};
    // The global table is not loaded yet, so the helper must report -1 and record it as the last
    // result. This relies on other tests leaving the global table unloaded.
    EXPECT_EQ(GetVantaComm2DeviceList(&list), -1);
    EXPECT_EQ(g_vantaComm2.m_nLastResult, -1);

    ASSERT_EQ(g_vantaComm2.Load(programLibrary(SdkTables::vantaComm2FileName().toLatin1().constData())), 1);
    EXPECT_EQ(GetVantaComm2DeviceList(&list), 0);
    EXPECT_EQ(list.count, 9);
    // The global table outlives the test. Without this release, tests that start from an unloaded
    // table would find it bound.
    g_vantaComm2.Unload();
}

// A VantaComm2 library without a required export is refused. The operator is shown the
// missing members, in binding order, except the three that are never listed; a library
// missing only those is refused without a box.
TEST_F(SdkTablesTest, VantaComm2WithoutRequiredExportsIsRefused)
{
    struct Case
    {
        const char *variant;
        QString box; // empty: no box
    };
    // The variants lack different exports. comm2_no_info misses nothing that may be listed, so it
    // is refused silently; comm2_no_several must show six members, one to a line, each line ended
    // by a newline, including the last.
    const Case cases[] = {
        {"comm2_no_info2", QStringLiteral("Below is missing dll functions ...\nm_pfnGetDeviceInfo2\n")},
        {"comm2_no_info", QString()},
        {"comm2_no_several",
         QStringLiteral("Below is missing dll functions ...\nm_pfnGetDeviceInfo2\nm_pfnDrawImage2\n"
                        "m_pfnGetRFPCSCReaderName\nm_pfnExRFPCSC_GetReaderName\nm_pfnExChangeModelType\n"
                        "m_pfnDCLPrint\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.variant);
        m_prompt.clear();
        VantaComm2Table table;
        EXPECT_EQ(table.Load(variantLibrary(c.variant)), 0);
        EXPECT_EQ(table.m_hModule, nullptr);
        // The exports that do exist must not stay bound after a refusal: the table is either
        // complete or empty.
        EXPECT_EQ(countSlots(table).bound, 0);
        const QList<PromptRequest> requests = m_prompt.requests();
        if (c.box.isEmpty()) {
            EXPECT_TRUE(requests.isEmpty());
            // Without a box there is no request to look at, and requests[0] below would read past
            // the end of an empty list.
            continue;
        }
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].kind, PromptKind::Error);
        // The box has no message key; its finished text travels as the one argument, so the
        // comparison covers every character of it.
        EXPECT_TRUE(requests[0].messageKey.isEmpty());
        EXPECT_EQ(requests[0].arguments, QStringList{c.box});
    }
}

// The counterpart of the VantaComm2 test: the refusal and the emptied table are the same, but for
// this library the operator is told nothing.
TEST_F(SdkTablesTest, VantaComm60WithoutARequiredExportIsRefusedWithoutABox)
{
    VantaComm60Table table;
    EXPECT_EQ(table.Load(variantLibrary("comm60_no_status")), 0);
    EXPECT_EQ(table.m_hModule, nullptr);
    EXPECT_EQ(countSlots(table).bound, 0);
    EXPECT_TRUE(m_prompt.requests().isEmpty());
}

// Optional exports may be missing; their slots stay empty and a call through the table
// gives -1 without calling.
TEST_F(SdkTablesTest, LibrariesWithoutOptionalExportsLoad)
{
    VantaComm2Table comm2;
    ASSERT_EQ(comm2.Load(variantLibrary("comm2_no_optional")), 1);
    EXPECT_EQ(comm2.m_pfnGetMonoScramble, nullptr);
    EXPECT_EQ(comm2.m_pfnKioskStatus, nullptr);
    EXPECT_EQ(comm2.m_pfnDCLOpenDeviceAsUser, nullptr);
    EXPECT_NE(comm2.m_pfnSetMonoScramble, nullptr);
    // A device is opened first so that the -1 that follows is due to the empty slot and not to a
    // missing handle, which would give the same result.
    ASSERT_EQ(comm2.call(comm2.m_pfnOpenDevice2, &comm2.m_hDevice, 0, 0), 0);
    EXPECT_EQ(comm2.callDevice(comm2.m_pfnGetMonoScramble, nullptr, 0), -1);
    EXPECT_EQ(comm2.m_nLastResult, -1);
    // The literal has its top bit set and is unsigned, while results are signed 32-bit values; the
    // cast makes both sides the same negative number.
    EXPECT_EQ(comm2.callDevice(comm2.m_pfnSetMonoScramble, nullptr, 0), static_cast<int32_t>(0x80000041))
        << "an export the simulation does not serve answers not supported yet";

    VantaComm60Table comm60;
    ASSERT_EQ(comm60.Load(variantLibrary("comm60_no_laserport")), 1);
    EXPECT_EQ(comm60.m_pfnLaserCheckPort, nullptr);
    EXPECT_EQ(comm60.m_pfnGetRecentlyFinished, nullptr);
    EXPECT_NE(comm60.m_pfnLaserConnect, nullptr);
    // The plain call checks for an empty slot just as callDevice does. LaserConnect from the same
    // library still answers, so one missing optional export does not disable its neighbours.
    EXPECT_EQ(comm60.call(comm60.m_pfnLaserCheckPort), -1);
    EXPECT_EQ(comm60.call(comm60.m_pfnLaserConnect), 0);
    EXPECT_TRUE(m_prompt.requests().isEmpty());
}

TEST_F(SdkTablesTest, LibrariesLoadByAbsolutePathOnly)
{
    VantaComm2Table comm2;
    // The same file loads by its full path in the tests above, so it is the bare name that is
    // refused here. An empty path and a full path to a missing file end the same way: 0, no module
    // and no box.
    EXPECT_EQ(comm2.Load(QStringLiteral("VantaComm2.so")), 0);
    EXPECT_EQ(comm2.Load(QString()), 0);
    EXPECT_EQ(comm2.Load(programLibrary("NoSuchLibrary.so")), 0);
    EXPECT_EQ(comm2.m_hModule, nullptr);
    EXPECT_TRUE(m_prompt.requests().isEmpty());
}

// Loading a table again with the same library keeps the open device usable.
TEST_F(SdkTablesTest, LoadingTheSameLibraryAgainKeepsTheDevice)
{
    VantaComm60Table comm60;
    ASSERT_EQ(comm60.Load(programLibrary("VantaComm60.so")), 1);
    ASSERT_EQ(comm60.call(comm60.m_pfnOpenDevice, &comm60.m_hDevice, 0, 0), 0);
    // The handle is remembered to show that the second Load neither closes the device nor clears
    // the field. The close that follows also proves that the slots still work after reloading.
    const SdkHandle device = comm60.m_hDevice;
    ASSERT_EQ(comm60.Load(programLibrary("VantaComm60.so")), 1);
    EXPECT_EQ(comm60.m_hDevice, device);
    EXPECT_EQ(comm60.callDevice(comm60.m_pfnCloseDevice), 0);
    comm60.m_hDevice = 0;
}

TEST(DeviceTypesTest, ModelIdsGiveDeviceTypes)
{
    struct Case
    {
        const char *name;
        int32_t modelId;
        const char16_t *deviceName;
        int expected;
    };
    // The ids come from the simulator's model table, so the cases follow its blocks and hold no id
    // numbers of their own.
    const int32_t vanta60 = SdkModels::byDeviceType(6)->firstModelId;
    // The id's block gives the type, and the first id + 31 still belongs to the same block. The
    // device name matters in one place: a VANTA-60 id with "Laser" in the name turns 6 into 7. The
    // word is matched with its case, so "laser" stays 6, and on a VANTA-71 it changes nothing. An
    // id in no block gives 0 whatever the name says.
    const Case cases[] = {
        {"VANTA-31", SdkModels::byDeviceType(5)->firstModelId, u"Corvel VANTA-31 Card Printer", 5},
        {"last id of the VANTA-30 block", SdkModels::byDeviceType(4)->firstModelId + 31, u"x", 4},
        {"VANTA-60", vanta60, u"Corvel VANTA-60 Card Printer", 6},
        {"VANTA-60 with Laser", vanta60 + 1, u"Corvel VANTA-60 Laser 95", 7},
        {"laser in small letters", vanta60, u"Corvel VANTA-60 laser", 6},
        {"Laser on another model", SdkModels::byDeviceType(8)->firstModelId, u"Laser VANTA-71", 8},
        {"id in no block", 0x7FFF, u"Corvel VANTA-31", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DeviceTypes::fromModelId(c.modelId, QStringView(c.deviceName)), c.expected);
    }
    // Types run from 1 to 11 without a gap. The program's table and the simulator's must agree on
    // the library for each, or a device would be looked for in the wrong one.
    for (int deviceType = 1; deviceType <= 11; ++deviceType) {
        const DeviceTypeInfo *info = DeviceTypes::find(deviceType);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->deviceType, deviceType);
        EXPECT_EQ(info->library, SdkModels::byDeviceType(deviceType)->library);
    }
    EXPECT_EQ(DeviceTypes::find(0), nullptr);
    EXPECT_EQ(DeviceTypes::find(12), nullptr);
}

// The database manager's field reader over the global tables: nothing without a device,
// then the open design's fields with their elements, from either library.
TEST_F(SdkTablesTest, DesignFieldsAreReadThroughTheGlobalTables)
{
    TempFolder folder;
    const QString design = folder.file(QStringLiteral("card.vdz"));
    ASSERT_TRUE(TestCardDesign::write(design));
    SdkDesignFields fields;
    using Library = DesignFieldSdk::Library;
    // Starts at -1 so that the 0 checked below must have been written by the failing call: the
    // reader resets the count even when there is no device.
    int count = -1;
    EXPECT_EQ(fields.getFieldCount(Library::VantaComm2, count), -1);
    EXPECT_EQ(count, 0);

    // The open slot is passed as a pointer to member, not as its value, because the table is still
    // empty when check is called. An ASSERT failing inside returns from the lambda only, so the
    // other library still gets its turn.
    const auto check = [&](auto &table, auto openDevice, const char *file, Library library) {
        // The open slot is read once the library is bound.
        SCOPED_TRACE(file);
        ASSERT_EQ(table.Load(programLibrary(file)), 1);
        ASSERT_EQ(table.call(table.*openDevice, &table.m_hDevice, 0, 0), 0);
        ASSERT_EQ(table.callDevice(table.m_pfnOpenDocument, wide(design)), 0);
        ASSERT_EQ(fields.getFieldCount(library, count), 0);
        EXPECT_EQ(count, 3);
        QStringList names;
        for (int i = 0; i < count; ++i) {
            QString name;
            ASSERT_EQ(fields.getFieldName(library, i, name), 0);
            names.append(name);
        }
        // Fields are read by index from 0, and the order is part of the check: index 0 is NAME and
        // index 2 is TITLE.
        EXPECT_EQ(names, (QStringList{QStringLiteral("NAME"), QStringLiteral("PHOTO"), QStringLiteral("TITLE")}));
        SdkImageUnit unit{};
        unit.version = SdkUnitKind::RecordVersion;
        ASSERT_EQ(fields.getFieldLinkedUnitInfo2(library, QStringLiteral("PHOTO"), unit), 0);
        EXPECT_EQ(unit.kind, SdkUnitKind::Image);
        EXPECT_EQ(unit.x, TestCardDesign::PhotoFrame.left);
        // An unknown field name must come back as an error, so callers can tell it from a field
        // that has an element.
        EXPECT_NE(fields.getFieldLinkedUnitInfo2(library, QStringLiteral("NOPE"), unit), 0);
        EXPECT_EQ(fields.closeDocument(library), 0);
        // The device is still open here and is left to the release, which closes it and leaves the
        // global table unloaded for the next test.
        table.Unload();
    };
    check(g_vantaComm2, &VantaComm2Table::m_pfnOpenDevice2, "VantaComm2.so", Library::VantaComm2);
    check(g_vantaComm60, &VantaComm60Table::m_pfnOpenDevice, "VantaComm60.so", Library::VantaComm60);
}

// A 3 x 2 bitmap as the library hands it out: each 9-byte row padded to 12, the bottom
// row first. Headers of another size or depth and sizes beyond a card's give no picture.
TEST(PreviewPictureTest, RowsArePaddedAndBottomUp)
{
    // previewPicture gets just the header and reads the pixels from the memory right behind it.
    // The rows must therefore follow the header without a gap: it takes 40 bytes, and bytes need
    // no alignment, so they start at offset 40.
    struct Bitmap
    {
        SdkBitmapHeader header{};
        uchar rows[2][12];
    } bitmap{};
    bitmap.header.size = 40;
    bitmap.header.width = 3;
    bitmap.header.height = 2;
    bitmap.header.planes = 1;
    bitmap.header.bitCount = 24;
    // If the header grew by a padding byte, the size field of 40 would no longer point to the
    // first row, so this is checked at compile time.
    static_assert(sizeof(SdkBitmapHeader) == 40);
    // Stored bottom row: blue, green, red, then three padding bytes; top row: grey, white, black.
    const uchar bottom[12] = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xEE, 0xEE, 0xEE};
    // Each pixel is stored as blue, green, red, which is why FF 0 0 in the bottom row reads as
    // blue. The 0xEE padding would show up as a light grey pixel if rows were taken as 9 bytes
    // long.
    const uchar top[12] = {0x80, 0x80, 0x80, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xEE, 0xEE, 0xEE};
    std::copy(std::begin(bottom), std::end(bottom), bitmap.rows[0]);
    std::copy(std::begin(top), std::end(top), bitmap.rows[1]);

    const QImage page = SdkDesignFields::previewPicture(bitmap.header);
    ASSERT_EQ(page.size(), QSize(3, 2));
    // The picture counts its rows from the top, so the row stored first is found at y = 1 and the
    // one stored second at y = 0.
    EXPECT_EQ(page.pixel(0, 1), qRgb(0, 0, 255));
    EXPECT_EQ(page.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(page.pixel(2, 1), qRgb(255, 0, 0));
    EXPECT_EQ(page.pixel(0, 0), qRgb(128, 128, 128));
    EXPECT_EQ(page.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(2, 0), qRgb(0, 0, 0)) << "the padding is no pixel";

    // Each entry differs from the good bitmap in a single field, so a refusal can be put down to
    // that field.
    const struct {
        const char *what;
        uint32_t size;
        uint16_t bits;
        int32_t width;
        int32_t height;
    } refused[] = {
        {"a larger header", 108, 24, 3, 2},
        {"32 bits a pixel", 40, 32, 3, 2},
        {"no width", 40, 24, 0, 2},
        {"no height", 40, 24, 3, 0},
        {"wider than any card", 40, 24, 100000, 2},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.what);
        // Works on a copy, so changes made for one case do not reach the next.
        Bitmap other = bitmap;
        other.header.size = r.size;
        other.header.bitCount = r.bits;
        other.header.width = r.width;
        other.header.height = r.height;
        // The refusal has to come before any pixel is read: a width of 100000 would mean rows of
        // 300000 bytes, while 24 bytes lie behind the header.
        EXPECT_TRUE(SdkDesignFields::previewPicture(other.header).isNull());
    }
}
