// A new project from a template over the real life cycle and database manager: the
// copies, the encoding fields and profiles, the printer and the failures the wizard
// must not report twice.

#include "ProjectFixture.h"
#include "RecordingPrinterSetting.h"

#include "shell/templates/SampleTemplates.h"
#include "shell/templates/TemplateProjectCreation.h"

#include "document/designfile/MagTrackRecord.h"
#include "document/designfile/MagTracks.h"
#include "encoding/CPluginManager.h"
#include "platform/win/IniFile.h"

namespace {

// Makes projects from templates and checks what ends up on disk, in the current design and in the
// prompts. The constructor builds the template through the same project operations, closes it and
// clears the prompt, so the message keys a test sees come from its own steps. Each test then hands
// a request to creation.CreateProject and reads the outcome from state shared by the whole
// process, such as DesignState::current() and theVantaDB. The plugin manager is shared too, hence
// its reset before and after each test.
class TemplateProjectCreationTest : public ProjectFixture
{
protected:
    TemplateProjectCreationTest()
    {
        thePluginManager.reset();
        // The template "Tpl": a project made in the Templates folder, its design with a
        // field icfield1 in lower case.
        auto state = std::make_unique<DesignState>();
        // The contact case in EncodingKindsGiveTheirFieldsAndProfiles expects this to remain the
        // only field, so the lower-case name has to count as already present.
        FieldList::add(*state, createOwned<CGFld>(4, QStringLiteral("icfield1")));
        FieldList::recomputeMaxFieldId(*state);
        // OnSaveDocument is given just a path and saves the current design, so the template's
        // design is swapped in first. The former one waits in current and goes back after the
        // save; the template's is freed then, because the result of the second swap is dropped.
        std::unique_ptr<DesignState> current = DesignState::swapCurrent(std::move(state));
        CDDoc writer(host);
        const QString source = folder.file(QStringLiteral("tpl-source.vdz"));
        EXPECT_TRUE(writer.OnSaveDocument(source).ok());
        DesignState::swapCurrent(std::move(current));
        EXPECT_TRUE(ops.CreateProjectFolder(QStringLiteral("Tpl"), templates()));
        g_docDevManager.ProjectKind = CDocDevManager::Project;
        // Takes the design saved above into the project folder, which therefore has to exist by
        // now. SaveTempVDQ follows while the project is still open.
        EXPECT_TRUE(ops.FinishNewProject(source));
        EXPECT_EQ(ops.SaveTempVDQ(), 1);
        ops.CloseProject();
        prompt.clear();
    }
    ~TemplateProjectCreationTest() override { thePluginManager.reset(); }

    // Has to stay the Templates folder below the programFolder that request() sets, or the
    // template would not be found.
    QString templates() const { return folder.file(QStringLiteral("prog/Templates")); }
    // The name is fixed at Badge, so a test that makes a second project in the same location must
    // change it or gets the M0028 failure. The output location is created here as a side effect.
    TemplateProjectRequest request(const QString &templateName, int kind, const QString &printer = {}) const
    {
        TemplateProjectRequest r;
        r.name = QStringLiteral("Badge");
        r.location = folder.file(QStringLiteral("out"));
        r.printerName = printer;
        r.cardType = 4;
        r.encodingKind = kind;
        r.templateName = templateName;
        r.programFolder = folder.file(QStringLiteral("prog"));
        QDir().mkpath(r.location);
        return r;
    }
    static QStringList fieldNames()
    {
        QStringList names;
        for (const auto &field : DesignState::current().FieldList)
            names << field->name;
        return names;
    }
    // A missing section, a missing key and an empty value all read as an empty string and count as
    // no profile.
    static bool profileWritten(const char *cardSection)
    {
        return !IniFile(theVantaDB.m_projectFilePath)
                    .getString(QString::fromLatin1(cardSection), QStringLiteral("StartBlock"), QString(), 64)
                    .isEmpty();
    }

    // Declared before creation, which is initialised with it and uses it later: members are built
    // in this order and destroyed in reverse. Tests change succeed here after creation exists.
    RecordingPrinterSetting printer;
    TemplateProjectCreation creation{ops, theVantaDB, thePluginManager, printer};
};

TEST_F(TemplateProjectCreationTest, EncodingKindsGiveTheirFieldsAndProfiles)
{
    const struct
    {
        const char *what;
        const char *templateName;
        int kind;
        QStringList fields;
        bool contactProfile;
        bool tracksEnabled;
    } cases[] = {
        {"Empty, magnetic: three whole tracks", "Empty", 5,
         {QStringLiteral("MSTRACK1"), QStringLiteral("MSTRACK2"), QStringLiteral("MSTRACK3")}, false, true},
        {"icfield1 present, contact: no field, a profile", "Tpl", 2, {QStringLiteral("icfield1")}, true, false},
        {"blank: nothing changes", "Tpl", 1, {QStringLiteral("icfield1")}, false, false},
    };
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // From the second case on, the project of the case before is still open here.
        ops.CloseProject();
        TemplateProjectRequest r = request(QString::fromLatin1(c.templateName), c.kind);
        // Gives Badge0, Badge1 and Badge2, since the cases share one output folder and an existing
        // project folder makes creation fail.
        r.name += QString::number(run++);
        ASSERT_TRUE(creation.CreateProject(r)) << prompt.keys().join(u' ').toStdString();
        EXPECT_TRUE(prompt.keys().isEmpty()) << prompt.keys().join(u' ').toStdString();
        EXPECT_EQ(fieldNames(), c.fields);
        EXPECT_EQ(profileWritten("CardIC"), c.contactProfile);
        EXPECT_EQ(theVantaDB.m_cardType, 4);
        for (int track = 1; track <= 3; ++track)
            EXPECT_EQ(MagTracks::track(DesignState::current(), track).enabled != 0, c.tracksEnabled) << track;
        if (c.tracksEnabled) {
            // The whole ISO 2 track is one group bound to MSTRACK2, in the saved design too.
            const MagTrackRecord &iso2 = MagTracks::track(DesignState::current(), 2);
            EXPECT_EQ(iso2.cells[0].groupLength, 37);
            // Index 1 is the second field in list order, MSTRACK2.
            EXPECT_EQ(iso2.cells[0].fieldId, DesignState::current().FieldList[1]->id);
            // Reading the file back shows that the tracks were bound before the design was saved,
            // not just in memory afterwards.
            const DesignRead saved = CDDoc::ReadDesign(theVantaDB.m_vdz_path, host);
            ASSERT_EQ(saved.outcome, DesignRead::Read);
            EXPECT_EQ(saved.state->FieldList.size(), 3u);
            EXPECT_EQ(MagTracks::track(*saved.state, 2).cells[0].groupLength, 37);
        }
        EXPECT_TRUE(QFileInfo::exists(theVantaDB.m_vdz_path));
        EXPECT_TRUE(QFileInfo::exists(theVantaDB.m_databasePath));
    }
}

TEST_F(TemplateProjectCreationTest, WholeTrackGroupsStayInsideTheTrack)
{
    DesignState state;
    // Track 2 gets a record of only 20 cells. A length fixed at the 37 expected of the ISO 2 track
    // would run past its end, so the group has to come out as 20.
    state.MagTracks[2] = createOwned<MagTrackRecord>(2, 20);
    for (int track = 1; track <= 3; ++track) {
        SCOPED_TRACE(track);
        const QString name = QStringLiteral("MSTRACK%1").arg(track);
        CGFld *field = TemplateEncodingFields::addFieldUnlessPresent(state, name);
        ASSERT_NE(field, nullptr);
        TemplateEncodingFields::bindWholeTrack(state, track, *field);
        const MagTrackRecord &record = MagTracks::track(state, track);
        EXPECT_EQ(record.cells[0].groupLength, record.cells.size()) << "the whole track, at most its cells";
        EXPECT_EQ(record.cells[0].fieldId, field->id);
        EXPECT_EQ(record.enabled, 1);
        EXPECT_TRUE(record.isConsistent());
        // The same name in lower case matches the field just added, so no second one is made and
        // the result is null.
        EXPECT_EQ(TemplateEncodingFields::addFieldUnlessPresent(state, name.toLower()), nullptr);
    }
    EXPECT_EQ(MagTracks::track(state, 2).cells.size(), 20u);
    // Three added fields leave 2 as the highest id, and the three refused ones have not raised it.
    EXPECT_EQ(state.MaxFieldId, 2);
}

TEST_F(TemplateProjectCreationTest, FailuresAreReportedOnce)
{
    // A template whose name is not its folder's: the copy fails, the folder stays.
    ASSERT_FALSE(creation.CreateProject(request(QStringLiteral("Renamed"), 1)));
    EXPECT_TRUE(creation.errorShown());
    EXPECT_TRUE(creation.projectStarted());
    EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("M0109")});
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("out/Badge"))));

    // The same name again: the life cycle says so itself.
    prompt.clear();
    // The failed attempt counts as a started project, so its state is cleared by hand. The folder
    // out/Badge stays on disk, and it makes the next attempt fail although that template exists.
    theVantaDB.ClearProject();
    g_docDevManager.m_open_state = CDocDevManager::NothingOpen;
    ASSERT_FALSE(creation.CreateProject(request(QStringLiteral("Tpl"), 1)));
    EXPECT_TRUE(creation.errorShown());
    EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("M0028")});

    // A printer that cannot be applied has reported itself.
    prompt.clear();
    printer.succeed = false;
    TemplateProjectRequest r = request(QStringLiteral("Tpl"), 1, QStringLiteral("Corvel VANTA-31 Card Printer"));
    // A new name keeps the existing out/Badge folder from ending the run before the printer is
    // reached.
    r.name = QStringLiteral("Other");
    ASSERT_FALSE(creation.CreateProject(r));
    EXPECT_TRUE(creation.errorShown());
    // The failure counts as shown although no key was recorded; a message from the creation itself
    // would be the second report.
    EXPECT_TRUE(prompt.keys().isEmpty());
}

TEST_F(TemplateProjectCreationTest, ChosenPrinterIsAppliedAndBackedUp)
{
    const QString name = QStringLiteral("Corvel VANTA-31 Card Printer  [Connection:(USB 0001)]");
    ASSERT_TRUE(creation.CreateProject(request(QStringLiteral("Tpl"), 5, name)))
        << prompt.keys().join(u' ').toStdString();
    // The connection suffix has to arrive with the name, not cut off on the way.
    EXPECT_EQ(printer.printer, name);
    EXPECT_EQ(printer.layout, 4) << "the card type is the layout the printer setting applies";
    for (const QString &backup : {theVantaDB.m_backupDesignPath, theVantaDB.m_backupProjectFilePath,
                                  theVantaDB.m_backupDatabasePath})
        EXPECT_TRUE(QFileInfo::exists(backup)) << backup.toStdString();
    EXPECT_EQ(frame.recent.last(), theVantaDB.m_projectFilePath);
    EXPECT_EQ(theVantaDB.m_tableName, QStringLiteral("Badge_tbl"));
    EXPECT_EQ(theVantaDB.m_databasePath, folder.file(QStringLiteral("out/Badge/Badge.db")))
        << "the project's own copy, not the template's database";
    EXPECT_TRUE(theVantaDB.CheckTableName(QStringLiteral("Badge_tbl"))) << "the template's table is renamed";
}

// The shipped portrait sample with magnetic encoding: its fields and the three tracks.
TEST_F(TemplateProjectCreationTest, ProjectFromTheSampleTemplate)
{
    const QString program = folder.file(QStringLiteral("shipped"));
    ASSERT_EQ(SampleTemplates::writeAll(program), QString());
    TemplateProjectRequest r = request(QStringLiteral("Staff_Portrait"), 5);
    // request() points at the folder that holds Tpl; the sample lies below another program folder.
    r.programFolder = program;
    ASSERT_TRUE(creation.CreateProject(r)) << prompt.keys().join(u' ').toStdString();
    // The order matters: the sample's own fields keep their places and the track fields follow
    // them.
    EXPECT_EQ(fieldNames(), (QStringList{QStringLiteral("NAME"), QStringLiteral("DEPARTMENT"), QStringLiteral("PHOTO"),
                                         QStringLiteral("MSTRACK1"), QStringLiteral("MSTRACK2"), QStringLiteral("MSTRACK3")}));
    EXPECT_TRUE(theVantaDB.CheckTableName(QStringLiteral("Badge_tbl")));
    EXPECT_EQ(theVantaDB.m_vdz_path, folder.file(QStringLiteral("out/Badge/Badge.vdz")));
}

} // namespace
