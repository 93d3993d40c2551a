// The built libraries: each exports exactly its names of the export list and nothing
// of the code it carries, reads the device file of its own folder, and answers the
// exports it does not serve with "not supported yet".

#include "simulators/printersdk/SdkExportFlags.h"
#include "simulators/printersdk/SdkResultCodes.h"
#include "simulators/printersdk/SdkTypes.h"

#include "TempFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QFile>

#include <dlfcn.h>

namespace {

// Ties an export's name, as the text dlsym looks up, to the one library that has to offer it.
struct ExportName
{
    SdkLibrary library;
    const char *name;
};

// The export list is expanded with a macro of its own: a row keeps its library and the name turned
// into text, and the other columns are dropped. An export added to the list is therefore tested
// without a change here, apart from the counts below.
const ExportName kExports[] = {
#define SDK_EXPORT(library, exportName, member, flags, params, args) {SdkLibrary::library, #exportName},
#include "simulators/printersdk/SdkExports.def"
#undef SDK_EXPORT
};

// A copy of a program-folder library in a folder of its own, with a device file.
class LibraryCopy
{
public:
    // Copies first, writes the device file second and loads last, so the file is in place before
    // code of the library can run. RTLD_NOW makes a missing function fail here and not at a later
    // call; RTLD_LOCAL keeps the names of one loaded library out of the lookups of the other.
    LibraryCopy(const QString &fileName, const QByteArray &deviceFile)
    {
        const QString copy = m_folder.file(fileName);
        EXPECT_TRUE(QFile::copy(TestPaths::programDir() + QStringLiteral("/") + fileName, copy));
        m_folder.write(QStringLiteral("PrinterSim.ini"), deviceFile);
        m_module = dlopen(QFile::encodeName(copy).constData(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(m_module, nullptr) << dlerror();
    }
    ~LibraryCopy()
    {
        // The body runs before the members are destroyed, so the library is unloaded while its
        // folder still exists. Pointers from resolve() must not be called afterwards.
        if (m_module)
            dlclose(m_module);
    }
    template<typename Function>
    Function resolve(const char *name) const
    {
        // Null stands for a missing export and for a failed load alike. The cast is unchecked: the
        // type given must match the export's real signature.
        return reinterpret_cast<Function>(m_module ? dlsym(m_module, name) : nullptr);
    }
    QString file(const QString &name) const { return m_folder.file(name); }

private:
    TempFolder m_folder;
    void *m_module = nullptr;
};

const QByteArray kOnePrinter = "[Printer]\r\n"
                               "PrinterName=Corvel VANTA-31 Card Printer\r\n"
                               "Model=VANTA-31\r\n"
                               "Connection=USB 0042\r\n"
                               "StatusScript=0x1234\r\n";

} // namespace

TEST(SimLibraryTest, EachLibraryExportsItsNamesAndNothingElse)
{
    LibraryCopy comm2(QStringLiteral("VantaComm2.so"), kOnePrinter);
    LibraryCopy comm60(QStringLiteral("VantaComm60.so"), kOnePrinter);
    int counts[2] = {};
    for (const ExportName &entry : kExports) {
        SCOPED_TRACE(entry.name);
        const bool inComm2 = entry.library == SdkLibrary::Comm2;
        ++counts[inComm2 ? 0 : 1];
        // Passes when presence in the library equals inComm2: for a Comm2 entry the left side is
        // true and the right side false. The next line does the reverse, so a name exported by
        // both libraries fails too.
        EXPECT_NE(comm2.resolve<void *>(entry.name) != nullptr, !inComm2);
        EXPECT_NE(comm60.resolve<void *>(entry.name) != nullptr, inComm2);
    }
    EXPECT_EQ(counts[0], 266);
    EXPECT_EQ(counts[1], 253);
    // The engine and the code linked into the library stay inside it.
    for (const char *inner : {"_Z9simEnginev", "_ZN9SimEngine8instanceE10SdkLibrary", "_ZN7IniFileC1E7QString"}) {
        SCOPED_TRACE(inner);
        // dlsym compares whole symbol names, so the C++ functions are asked for by their mangled
        // names, which follow the signature and have to change with it.
        EXPECT_EQ(comm2.resolve<void *>(inner), nullptr);
        EXPECT_EQ(comm60.resolve<void *>(inner), nullptr);
    }
}

TEST(SimLibraryTest, ReadsTheDeviceFileOfItsOwnFolder)
{
    LibraryCopy comm2(QStringLiteral("VantaComm2.so"),
                      kOnePrinter + "[Simulator]\r\nFaults=VantaComm_CardOut:0x8000000A\r\n");
    using List = SdkResult (*)(SdkDeviceList *, int32_t);
    using Open = SdkResult (*)(SdkHandle *, const char16_t *, int32_t, int32_t, void *, int32_t, void *, int32_t);
    using Status = SdkResult (*)(SdkHandle, uint64_t *);
    using Device = SdkResult (*)(SdkHandle);
    using Any = SdkResult (*)(SdkHandle, void *, int32_t);
    const auto list = comm2.resolve<List>("VantaCommEx_GetDeviceList2");
    const auto open = comm2.resolve<Open>("VantaDCL_OpenDevice4");
    const auto status = comm2.resolve<Status>("VantaComm_GetStatus");
    const auto cardOut = comm2.resolve<Device>("VantaComm_CardOut");
    const auto close = comm2.resolve<Device>("VantaDCL_CloseDevice");
    const auto netReboot = comm2.resolve<Any>("VantaNet_Reboot");
    ASSERT_TRUE(list && open && status && cardOut && close && netReboot);

    SdkDeviceList devices{};
    ASSERT_EQ(list(&devices, 11), SdkCode::Success);
    ASSERT_EQ(devices.count, 1);
    const QString name = QString::fromUtf16(devices.entries[0].deviceName);
    // PrinterName and Connection are joined with two spaces between them, and this same text is
    // what the open call below is given.
    EXPECT_EQ(name, QStringLiteral("Corvel VANTA-31 Card Printer  [Connection:(USB 0042)]"));

    SdkHandle device = 0;
    ASSERT_EQ(open(&device, reinterpret_cast<const char16_t *>(name.utf16()), 1, 2, nullptr, 0, nullptr, 0),
              SdkCode::Success);
    uint64_t word = 0;
    ASSERT_EQ(status(device, &word), SdkCode::Success);
    EXPECT_EQ(word, 0x1234u);
    // The Faults entry written above decides the result of this call; the status call before it
    // still succeeds.
    EXPECT_EQ(cardOut(device), SdkCode::NoCardIsInside);
    EXPECT_EQ(netReboot(device, nullptr, 0), SdkCode::NotSupportYet);
    EXPECT_EQ(close(device), SdkCode::Success);
}
