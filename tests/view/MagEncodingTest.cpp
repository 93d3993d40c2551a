/*
 * Tests the command that writes a design's magnetic tracks by printing an empty document. The
 * fixture puts B123 on ISO 1, and a test names the printer in the design's device record and hands
 * the command a port. That port is either a recorder, which keeps the DEVMODE it is given, or the
 * spooler's own port over a simulated printer folder, whose journal is read afterwards. Prompts go
 * to a recording service, so a test can check both that a success is silent and that a failure
 * gives exactly one message.
 */
#include "document/DesignState.h"
#include "document/designfile/MagTrackRecord.h"
#include "document/designfile/MagTracks.h"
#include "printer/CDevChasm.h"
#include "printer/SpoolerDevModeSeed.h"
#include "view/printing/MagEncodingCommand.h"

#include "ProgramTexts.h"
#include "tests/printer/SimProgramFolder.h"

#include "RecordingPrompt.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Takes the document as a print job would and keeps what it was given.
class RecordingPrintPort : public MagneticPrintPort
{
public:
    bool printEmptyDocument(const QString &printerName, const QByteArray &devMode, const QString &documentName) override
    {
        printer = printerName;
        this->devMode = devMode;
        document = documentName;
        // Counted before the result is returned, so a job told to fail still shows up as one call.
        ++jobs;
        return succeeds;
    }
    bool succeeds = true;
    int jobs = 0;
    QString printer;
    QByteArray devMode;
    QString document;
};

class MagEncodingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The seeder goes into the one Spooler of the process, so TearDown has to clear it or it
        // would stay for later tests.
        InstallSpoolerDevModeSeeder();
        MagTracks::ensure(m_design);
        MagTrackRecord &iso1 = MagTracks::track(m_design, 1);
        iso1.enabled = 1;
        iso1.density = 210;
        for (int i = 0; i < 4; ++i)
            iso1.cells[size_t(i)].character = u"B123"_s.at(i).unicode();
    }
    void TearDown() override { Spooler::instance().setDevModeSeeder({}); }
    // Changes these three fields only. The tracks stay as they are, so a test can switch printers
    // halfway.
    void usePrinter(const QString &name)
    {
        m_design.DocDevModeRecord.setDeviceName(name);
        m_design.DocDevModeRecord.setU16(DocDevMode::DmSize, 220);
        m_design.DocDevModeRecord.setU16(DocDevMode::Orientation, 2);
    }

    ProgramTexts m_texts{0}; // the message of a printer that is not ours
    SimProgramFolder m_folder{SimProgramFolder::defaultPrinters()};
    RecordingPrompt m_prompt;
    // Declared after the prompt it points to, so it is destroyed first and the service never
    // refers to a prompt that is gone.
    Prompts::ScopedService m_prompts{&m_prompt};
    DesignState m_design;
    RecordingPrintPort m_port;
};

} // namespace

TEST_F(MagEncodingTest, TheTracksGoIntoTheDriverSettingsOfTheEmptyDocument)
{
    usePrinter(u"Corvel VANTA-31 Card Printer"_s);
    ASSERT_TRUE(MagEncodingCommand::OnMagEncoding(m_design, &m_port));
    EXPECT_TRUE(m_prompt.requests().isEmpty());
    EXPECT_EQ(m_port.jobs, 1);
    EXPECT_EQ(m_port.document, u"Vanta Magnetic Document"_s);
    // The family's settings block ends the DEVMODE; ISO 1's text sits at 4484 in it.
    const int blockStart = int(m_port.devMode.size()) - CDevChasm::blockSize(5);
    const QByteArray text = m_port.devMode.mid(blockStart + 4484, 8);
    // Each character takes two bytes, low byte first. The literal is split because "\01" would be
    // read as one octal escape, and the length is given because the text contains zero bytes.
    EXPECT_EQ(text, QByteArray("B\0" "1\0" "2\0" "3\0", 8));
    EXPECT_EQ(uint8_t(m_port.devMode[blockStart + 4404]), 1);
}

TEST_F(MagEncodingTest, EncodingLeavesTheTracksInTheSpoolerJournal)
{
    // ISO 2 is left as the fixture made it, so the journal must name tracks 1 and 3 and skip the
    // one between them.
    MagTrackRecord &iso3 = MagTracks::track(m_design, 3);
    iso3.enabled = 1;
    iso3.density = 210;
    for (int i = 0; i < 3; ++i)
        iso3.cells[size_t(i)].character = u"987"_s.at(i).unicode();
    CardJobMagneticPrint spooler;
    for (const QString &printer : {u"Corvel VANTA-31 Card Printer"_s, u"Corvel VANTA-60 Card Printer"_s}) {
        SCOPED_TRACE(printer.toStdString());
        usePrinter(printer);
        ASSERT_TRUE(MagEncodingCommand::OnMagEncoding(m_design, &spooler));
        const QString journal = m_folder.journal();
        // Both printers use the same folder. Searching from the end picks the latest job, so the
        // second pass cannot succeed on the first printer's lines.
        const qsizetype start = journal.lastIndexOf(u"document=Vanta Magnetic Document"_s);
        ASSERT_GE(start, 0) << journal.toStdString();
        const QString job = journal.mid(start);
        EXPECT_TRUE(job.contains(u"track=ISO 1, data=B123"_s)) << job.toStdString();
        EXPECT_TRUE(job.contains(u"track=ISO 3, data=987"_s)) << job.toStdString();
        EXPECT_FALSE(job.contains(u"track=ISO 2"_s)) << job.toStdString(); // switched off
        EXPECT_TRUE(job.contains(u"Driver.EndDoc"_s));
    }
    EXPECT_TRUE(m_prompt.requests().isEmpty());
}

TEST_F(MagEncodingTest, FailuresAreReportedAndNothingIsTakenAsWritten)
{
    const struct
    {
        const char *name;
        QString printer;
        bool portThere;
        bool portSucceeds;
        // Empty where the message is recognised by the printer name in its first argument instead
        // of by a key.
        QString messageKey;
        // Calls that reach the port: none for a foreign printer, which is refused earlier, and one
        // when the port itself fails.
        int jobs;
    } cases[] = {
        {"a printer that is not ours", u"Some Office Laser"_s, true, true, {}, 0},
        {"no print port", u"Corvel VANTA-31 Card Printer"_s, false, true,
         u"MAG_ENCODING_NOT_PRINTED"_s, 0},
        {"the print does not finish", u"Corvel VANTA-60 Card Printer"_s, true, false, u"MAG_ENCODING_NOT_PRINTED"_s, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_prompt.clear();
        // A fresh recorder sets the job count back to 0. The result is set afterwards, because the
        // assignment also resets succeeds to true.
        m_port = RecordingPrintPort();
        m_port.succeeds = c.portSucceeds;
        usePrinter(c.printer);
        EXPECT_FALSE(MagEncodingCommand::OnMagEncoding(m_design, c.portThere ? &m_port : nullptr));
        // Has to stop the test on a wrong count, since first() below needs a request in the list.
        ASSERT_EQ(m_prompt.requests().size(), 1);
        if (c.messageKey.isEmpty()) // the text of 2288 with the printer's name
            EXPECT_TRUE(m_prompt.requests().first().arguments.value(0).contains(c.printer));
        else
            EXPECT_EQ(m_prompt.requests().first().messageKey, c.messageKey);
        EXPECT_EQ(m_port.jobs, c.jobs);
    }
}
