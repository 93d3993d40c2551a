#include "foundation/Places.h"
#include "foundation/ProgramLog.h"
#include "foundation/SettingsFile.h"

#include "TempFolder.h"

#include "document/designfile/CDDoc.h"

#include "FakeDesignFileHost.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The log of the day the run started or, when it crossed midnight, of the next day.
QString todaysLog(const QString &folder, const QDate &startDay)
{
    for (const QDate &d : {startDay, startDay.addDays(1)}) {
        const QString path = folder + u'/' + Utils::ProgramLogFileName(d);
        if (QFile::exists(path))
            return path;
    }
    return QString();
}

class StartupLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Places::setProgramFolderForTests(m_program.path());
        Places::setLogFolderForTests(m_logs.path());
        Utils::SetLogSwitch(false);
    }
    void TearDown() override
    {
        Utils::SetLogSwitch(false);
        Places::setProgramFolderForTests({});
        Places::setLogFolderForTests({});
    }

    TempFolder m_program;
    TempFolder m_logs;
};

TEST_F(StartupLogTest, SettingsFileSwitchesTheLogOn)
{
    const struct {
        const char *name;
        QByteArray settings; // null: no settings file
        bool logs;
    } cases[] = {
        {"YES", "[LOG]\r\nSETLOG=YES\r\n", true},
        {"blanks in the file are trimmed by the reader", "[log]\r\n setlog =  YES \r\n", true},
        {"other letter case", "[LOG]\r\nSETLOG=yes\r\n", false},
        {"blanks kept inside quotes", "[LOG]\r\nSETLOG=\" YES\"\r\n", false},
        {"NO", "[LOG]\r\nSETLOG=NO\r\n", false},
        {"key missing", "[LOG]\r\nOldPrintLog=TRUE\r\n", false},
        {"no settings file", QByteArray(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Utils::SetLogSwitch(false);
        QFile::remove(Utils::SettingsFilePath());
        if (!c.settings.isNull())
            m_program.write(u"VANTA_Lumidesk.ini"_s, c.settings);
        const QDate day = QDate::currentDate();

        EXPECT_EQ(Utils::EnableLogFromSetting(Utils::GetIniString(u"LOG"_s, u"SETLOG"_s, QString())), c.logs);
        Utils::WriteLog(u"StartupLogTest", u"%s", QString::fromLatin1(c.name));

        const QString log = todaysLog(m_logs.path(), day);
        EXPECT_EQ(!log.isEmpty(), c.logs);
        QFile::remove(log);
    }
}

// Runs a copy of the program from a folder of its own, with the given settings file.
class ProgramRunTest : public ::testing::Test
{
protected:
    // Runs the program until its frame has stood for a while (standMs), then asks it to
    // close as the session would (SIGTERM). Returns the exit code, or -1 when it did not
    // finish normally; m_hung says it had not ended a minute after the request.
    int runProgram(const QByteArray &settings, const QStringList &arguments = {}, int standMs = 3000)
    {
        // The installed program folder, with its simulated printers.
        for (const QString &name : {u"kalvio-id-design"_s, u"VANTA.db"_s, u"PrinterSim.ini"_s, u"VantaComm2.so"_s,
                                    u"VantaComm60.so"_s}) {
            const QString copy = m_program.file(name);
            if (!QFile::exists(copy) && !QFile::copy(TestPaths::programDir() + QStringLiteral("/") + name, copy))
                return -2;
        }
        QFile::remove(m_program.file(u"VANTA_Lumidesk.ini"_s));
        if (!settings.isNull())
            m_program.write(u"VANTA_Lumidesk.ini"_s, settings);

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"VANTA_LOG_DIR"_s, m_logs.file(u"vantalog"_s));
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        // The program's profile and the spooler's stored printer settings go to folders
        // of this test's own: every run starts as on a fresh machine.
        env.insert(u"XDG_CONFIG_HOME"_s, m_config.path());
        env.insert(u"XDG_DATA_HOME"_s, m_data.path());
        process.setProcessEnvironment(env);
        // Started from a folder whose own settings file asks for the log: it is not read.
        m_current.write(u"VANTA_Lumidesk.ini"_s, "[LOG]\r\nSETLOG=YES\r\n");
        process.setWorkingDirectory(m_current.path());
        process.start(m_program.file(u"kalvio-id-design"_s), arguments);
        if (!process.waitForStarted(30000))
            return -1;
        // Still running after start-up: the frame stands until it is closed.
        m_stillRunning = !process.waitForFinished(standMs);
        process.terminate();
        m_hung = !process.waitForFinished(60000);
        if (m_hung) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        m_stderr = process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QString logFolder() const { return m_logs.file(u"vantalog"_s); }

    TempFolder m_program;
    TempFolder m_logs;
    TempFolder m_current;
    TempFolder m_config;
    TempFolder m_data;
    QByteArray m_stderr;
    bool m_stillRunning = false;
    bool m_hung = false;
};

TEST_F(ProgramRunTest, WithSetlogYesTheProgramWritesItsStartBanner)
{
    const QDate day = QDate::currentDate();
    ASSERT_EQ(runProgram("[LOG]\r\nSETLOG=YES\r\n"), 0) << m_stderr.toStdString();
    EXPECT_TRUE(m_stillRunning) << "the frame stands until it is closed";

    const QString log = todaysLog(logFolder(), day);
    ASSERT_FALSE(log.isEmpty()) << "no vantaproc log in " << logFolder().toStdString();
    const QByteArray bytes = readAll(log);
    ASSERT_GE(bytes.size(), 2);
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2));
    ASSERT_EQ(bytes.size() % 2, 0) << "UTF-16LE has whole code units";

    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                                            (bytes.size() - 2) / 2);
    ASSERT_TRUE(text.endsWith(u"\r\n"_s));
    QStringList lines = text.chopped(2).split(u"\r\n"_s);
    const QRegularExpression lineFormat(
        u"^\\d{4}\\.\\d{2}\\.\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} - \\[([^\\]]+)\\] (.*)$"_s);
    // The printer control's own lines (the new design's printer search) are its tests' to check.
    lines.removeIf([&](const QString &line) {
        const QString tag = lineFormat.match(line).captured(1);
        return tag.startsWith(u"PrtUtils::") || tag.startsWith(u"Spooler::") || tag.startsWith(u"CDevChasm::") ||
               tag.startsWith(u"CDocDevManager::") || tag == u"Utils::PrinterLog";
    });
    // A first start in an empty log folder and an empty home: the pruning count finds
    // no log yet and says so, the desktop registration says what it wrote into the
    // empty home, then the banner follows; no file was given, so the
    // wizard's auto-start is looked at after the view's initial update of the new empty
    // design. Of the shipped simulated printers the search picks the network VANTA-60
    // (the best score, 2); its spooler store is new, so its settings are the model's
    // defaults, which print page 1: the view makes its media mask, and with no mask
    // picture in the program folder's system folder it draws plain masks. The close
    // request, with no printing job, ends the session.
    const struct {
        QString tag;
        QString text;
    } expected[] = {
        {u"Utils::CountingLOGFile"_s, u"^NOT EXIST FILE$"_s},
        {u"DesktopFiles::registerForUser"_s, u"^the desktop entry and file types of .+ were written under .+$"_s},
        {u"CDApp::InitInstance"_s, u"^################# VANTA LUMIDESK START #################$"_s},
        {u"CDApp::InitInstance"_s, u"^.+ Ver : \\d+\\.\\d+\\.\\d+"_s},
        {u"CDApp::InitInstance"_s, u"^Build Date : \\d{4}-\\d{2}-\\d{2}$"_s},
        {u"CDApp::InitInstance"_s, u"^OS Type : \\S+$"_s},
        {u"CDView::OnInitialUpdate"_s, u"^################# OnInitialUpdate #################$"_s},
        {u"CDView::OnInitialUpdate"_s, u"^IS NEW DOC!!$"_s},
        {u"CDView::OnInitialUpdate"_s, u"^bFound = TRUE$"_s},
        {u"CDView::OnInitialUpdate"_s, u"^Printer Name = Corvel VANTA-60 Card Printer \\(Network\\)$"_s},
        // The database workspace's view is made beside the design view; its record page starts.
        {u"CVantaDBMainView::OnInitDialog"_s, u"^START$"_s},
        {u"CDView::CreateMediaMask"_s, u"^START$"_s},
        {u"CDView::CreateMediaMask"_s, u"^the mask picture .*/system/cardprinter_mask_0\\.bmp cannot be read: plain masks$"_s},
        // No placement saved yet: the frame stays maximised.
        {u"CDView::OnInitialUpdate"_s, u"^WINDOW SIZE - X : -?\\d+$"_s},
        {u"CDView::OnInitialUpdate"_s, u"^WINDOW SIZE - Y : -?\\d+$"_s},
        {u"CDView::OnInitialUpdate"_s, u"^WINDOW SIZE - width : \\d+$"_s},
        {u"CDView::OnInitialUpdate"_s, u"^WINDOW SIZE - height : \\d+$"_s},
        {u"CDView::OnInitialUpdate"_s, u"^WINDOW SIZE : MAXIMIZED$"_s},
        {u"CMainFrame::CreateWizard"_s, u"^CreateWizard$"_s},
        {u"CMainFrame::OnClose"_s, u"^################# VANTA LUMIDESK CLOSE #################$"_s},
        {u"CMainFrame::OnClose"_s, u"^Close Error = \\d+$"_s},
    };
    ASSERT_EQ(lines.size(), qsizetype(std::size(expected))) << text.toStdString();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        const auto match = lineFormat.match(lines[i]);
        ASSERT_TRUE(match.hasMatch());
        EXPECT_EQ(match.captured(1), expected[i].tag);
        EXPECT_TRUE(QRegularExpression(expected[i].text).match(match.captured(2)).hasMatch());
    }
}

// The session's SIGTERM ends the program at whatever point of start-up it comes:
// before the frame stands, while start-up still runs, and after.
TEST_F(ProgramRunTest, ATerminationDuringStartUpEndsTheProgram)
{
    const QByteArray settings = readAll(TestPaths::shippedProgramDir() + QStringLiteral("/VANTA_Lumidesk.ini"));
    for (int afterMs : {150, 300, 500, 800, 1200, 2000}) {
        SCOPED_TRACE(afterMs);
        runProgram(settings, {}, afterMs);
        EXPECT_FALSE(m_hung) << "still running a minute after the request";
    }
}

TEST_F(ProgramRunTest, WithoutTheSwitchNothingIsWritten)
{
    const struct {
        const char *name;
        QByteArray settings;
    } cases[] = {
        {"installed default", readAll(TestPaths::shippedProgramDir() + QStringLiteral("/VANTA_Lumidesk.ini"))},
        {"SETLOG=NO", "[LOG]\r\nSETLOG=NO\r\n"},
        {"no settings file", QByteArray()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runProgram(c.settings), 0) << m_stderr.toStdString();
        EXPECT_TRUE(m_stillRunning);
        // The printer control's trace of a driver that does not answer is written
        // whatever the switch; no line of the program's own.
        QStringList foreign;
        for (const QFileInfo &file : QDir(logFolder()).entryInfoList(QDir::Files)) {
            const QByteArray bytes = readAll(file.filePath());
            const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                                                    (bytes.size() - 2) / 2);
            for (const QString &line : text.split(u"\r\n"_s, Qt::SkipEmptyParts))
                if (!line.contains(u"[CDevChasm::VerifyDriver] ExtEscape ERROR!"_s))
                    foreign.append(line);
        }
        EXPECT_TRUE(foreign.isEmpty()) << foreign.join(u'\n').toStdString();
    }
}

// Every key is there with its default, except the two start-up switches: they ship
// "NO" (what empty means), so that their Tools tab toggles turn them on at the first click.
TEST(InstalledSettings, DefaultFileHoldsEveryKeyWithItsDefault)
{
    const QHash<QString, QString> shipped{{u"Update/Auto"_s, u"NO"_s}, {u"Template/AUTO_START"_s, u"NO"_s}};
    const QString path = TestPaths::shippedProgramDir() + QStringLiteral("/VANTA_Lumidesk.ini");
    ASSERT_TRUE(QFile::exists(path));
    TempFolder program;
    QFile::copy(path, program.file(u"VANTA_Lumidesk.ini"_s));
    Places::setProgramFolderForTests(program.path());
    for (const Utils::SettingInfo *info = Utils::SettingsBegin(); info != Utils::SettingsEnd(); ++info) {
        const QString section = QString::fromUtf16(info->section);
        const QString key = QString::fromUtf16(info->name);
        SCOPED_TRACE((section + u'/' + key).toStdString());
        // A sentinel default shows whether the key is present at all.
        EXPECT_EQ(Utils::GetIniString(section, key, u"<absent>"_s),
                  shipped.value(section + u'/' + key, QString::fromUtf16(info->defaultValue)));
    }
    Places::setProgramFolderForTests({});
}

} // namespace

TEST_F(ProgramRunTest, StartedWithARelativeDesignPathTheProgramOpensTheDesignAlone)
{
    {
        FakeDesignFileHost host;
        CDDoc doc(host);
        ASSERT_TRUE(doc.OnSaveDocument(m_current.file(u"Badge.vdz"_s)).ok());
    }
    const QDate day = QDate::currentDate();
    ASSERT_EQ(runProgram("[LOG]\r\nSETLOG=YES\r\n", {u"Badge.vdz"_s}), 0) << m_stderr.toStdString();
    EXPECT_TRUE(m_stillRunning);
    const QByteArray bytes = readAll(todaysLog(logFolder(), day));
    const QString log = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    EXPECT_TRUE(log.contains(u"[CMainFrame::OpenProject] OPEN VDZ"_s)) << log.toStdString();
    EXPECT_TRUE(log.contains(u"SetTitle = Badge.vdz"_s)) << log.toStdString();
    // The design's Backup copy lies beside it.
    EXPECT_TRUE(QFile::exists(m_current.file(u"Backup/Badge.vdz"_s)));
}
