// The program's design file host: the printer half over printer control, the parts it
// keeps while the design view and the card database are missing, and designs read and
// written through it.

#include "shell/ui/ProgramDesignFileHost.h"

#include "document/DesignState.h"
#include "document/DocDevMode.h"
#include "document/designfile/DesignFile.h"
#include "document/designfile/PrinterSetupUpgrade.h"
#include "foundation/Places.h"
#include "foundation/ProgramLog.h"
#include "printer/CDocDevManager.h"
#include "printer/settings/SettingsBytes.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

class ProgramDesignFileHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Places::setLogFolderForTests(m_folder.path());
        g_docDevManager.reset();
    }
    void TearDown() override
    {
        Utils::SetLogSwitch(false);
        Places::setLogFolderForTests({});
        g_docDevManager.reset();
    }
    QString log() const
    {
        QFile file(m_folder.file(Utils::ProgramLogFileName(QDate::currentDate())));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray bytes = file.readAll().mid(2);
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    }

    TempFolder m_folder;
    ProgramDesignFileHost m_host{nullptr, nullptr};
};

// The old private data of a frame: a public part, then words placed at old offsets.
QByteArray oldFrame(int size, const QString &printer, std::initializer_list<std::pair<int, uint32_t>> words)
{
    QByteArray payload(size, '\0');
    SettingsBytes bytes(std::span(reinterpret_cast<std::uint8_t *>(payload.data()), size_t(payload.size())));
    bytes.setText(0, 32, printer);
    for (const auto &[offset, value] : words)
        bytes.setU32(DocDevMode::PublicSize + offset, value);
    return payload;
}

} // namespace

TEST_F(ProgramDesignFileHostTest, WithoutViewOrDatabaseItKeepsWhatItIsHandedAndSaysSoOnce)
{
    Utils::SetLogSwitch(true);
    m_host.setBackgroundVisible(2, 1);
    m_host.setBackgroundVisible(3, 0);
    EXPECT_EQ(m_host.backgroundVisible(2), 1);
    EXPECT_EQ(m_host.backgroundVisible(3), 0);
    EXPECT_FALSE(m_host.isBackgroundImageMode(0));
    DocDevMode record;
    record.setU32(DocDevMode::Size - 4, 0x1234);
    const DocDevMode before = record;
    m_host.setMagSettingsToDocDev(record);
    m_host.getMagSettingsFromDocDev(record);
    EXPECT_EQ(record, before) << "the magnetic fields stay as they are";
    EXPECT_EQ(log().count(u"NO DESIGN VIEW IN THIS BUILD"), 1) << log().toStdString();
    EXPECT_EQ(log().count(u"NO MAGNETIC SETTINGS IN THIS BUILD"), 1);
    EXPECT_FALSE(m_host.openProject(QStringLiteral("/nowhere/card.vdq")));
    m_host.setStartupFileName(QStringLiteral("card.vdz"));
    EXPECT_EQ(m_host.takeStartupFileName(), QStringLiteral("card.vdz"));
    EXPECT_TRUE(m_host.takeStartupFileName().isEmpty()) << "handed over once";
}

TEST_F(ProgramDesignFileHostTest, OldPrinterFramesAreConvertedByPrinterControl)
{
    struct Case
    {
        const char *name;
        ArchiveVersion version;
        int frameLength;
        QByteArray payload;
        std::vector<std::pair<int, uint32_t>> expected; // private offset, value
        int buildAfter;
    };
    const Case cases[] = {
        {"1.0.15 of the 1.0.15 size", makeVersion(1, 0, 15), 20948,
         oldFrame(20936, QStringLiteral("Corvel VANTA-31 Card Printer"), {{56, 7}}), {{4272, 7}}, 15},
        {"1.0.15 of another size reads as 1.0.16", makeVersion(1, 0, 15), 20000,
         oldFrame(19988, QStringLiteral("Corvel VANTA-31 Card Printer"), {{4280, 9}}), {{4284, 9}}, 16},
        {"build 29: word 24948 of 2 or more becomes 0", makeVersion(1, 0, 29), 25600,
         oldFrame(25588, QStringLiteral("Corvel VANTA-31 Card Printer"), {{24920, 5}, {8468, 3}}),
         {{24948, 0}, {8496, 3}, {8476, 7}}, 29},
        {"VANTA-60 of build 26: modes 0 become 1", makeVersion(1, 0, 26), 25600,
         oldFrame(25588, QStringLiteral("Corvel VANTA-60 Card Printer"), {{156, 0}, {4308, 2}}),
         {{156, 1}, {4308, 2}}, 26},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveVersion version = c.version;
        DocDevMode record;
        EXPECT_EQ(PrinterSetupUpgrade::upgrade(version, c.frameLength, c.payload, record, m_host), QString());
        for (const auto &[offset, value] : c.expected)
            EXPECT_EQ(record.u32(DocDevMode::PublicSize + offset), value) << "field " << offset;
        EXPECT_EQ(version.build, c.buildAfter);
    }
}

TEST_F(ProgramDesignFileHostTest, CurrentDesignSavesBackToTheSameBytesAndSetsTheDeviceManager)
{
    DesignState state;
    state.DocDevModeRecord.setDeviceName(QStringLiteral("Corvel VANTA-31 Card Printer"));
    state.DocDevModeRecord.setU32(DocDevMode::PC1Ribbon, 3);
    state.DrawTextOption = 1;
    const QByteArray bytes = DesignFile::write(state, m_host);

    DesignState reread;
    DesignFile::seedFrom(state, reread);
    const DesignFileLoad load = DesignFile::read(bytes, reread, m_host, [](ArchiveVersion) { return false; });
    ASSERT_TRUE(load.ok()) << load.message.toStdString();
    g_docDevManager.m_record = &reread.DocDevModeRecord;
    DesignFile::apply(load, reread, m_host);
    EXPECT_EQ(g_docDevManager.m_globalDocDevMode, state.DocDevModeRecord);
    EXPECT_EQ(g_docDevManager.m_drawTextOption, 1);
    EXPECT_EQ(DesignFile::write(reread, m_host), bytes);
}
