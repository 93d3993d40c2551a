// The template catalogue over temporary program folders and the simulated printer
// libraries: describing, repairing and passing over templates.

#include "TemplateFolder.h"

#include "shell/templates/SampleTemplates.h"
#include "shell/templates/SdkTemplateDesignSource.h"
#include "shell/templates/TemplateCatalogue.h"

#include "foundation/Places.h"
#include "platform/win/IniFile.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Keeps the catalogue's order, so comparing the result checks the order of the templates as well
// as their presence.
QStringList names(const QList<TemplateInfo> &catalogue)
{
    QStringList list;
    for (const TemplateInfo &info : catalogue)
        list << info.name;
    return list;
}

// Gives the first entry of that name, or null. The pointer refers into the list passed in, so that
// list has to be kept in a variable for as long as the result is used.
const TemplateInfo *find(const QList<TemplateInfo> &catalogue, const QString &name)
{
    for (const TemplateInfo &info : catalogue) {
        if (info.name == name)
            return &info;
    }
    return nullptr;
}

// Gives each test the simulated libraries, an own program folder and a design source. The
// libraries are declared first and so are destroyed last, after the source that works with them.
class TemplateCatalogueTest : public ::testing::Test
{
protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs without
    // the libraries.
    void SetUp() override { ASSERT_TRUE(sdk.loaded()); }
    // Reads the folder afresh on each call, which lets a test compare a first reading with a
    // second one.
    QList<TemplateInfo> load() { return TemplateCatalogue::LoadTemplates(folder.programFolder(), source); }

    LoadedSdk sdk;
    TemplateFolder folder;
    SdkTemplateDesignSource source;
};

// A template without a description is described from its design and the description
// written into its project file; "Empty" comes first.
TEST_F(TemplateCatalogueTest, DescribesTemplateFromItsDesign)
{
    ASSERT_TRUE(folder.writePicture(QStringLiteral("TemplateImages/Design/empty_land_on.bmp")));
    ASSERT_TRUE(folder.writeDesign(QStringLiteral("ABC")));
    ASSERT_TRUE(folder.writeProject(QStringLiteral("ABC")));
    ASSERT_TRUE(folder.writeFaces(QStringLiteral("ABC")));
    // The extra argument makes this a portrait design, expected below as orientation 1; "ABC" is
    // written without it and comes out as 2.
    ASSERT_TRUE(folder.writeDesign(QStringLiteral("Tall"), 1));
    ASSERT_TRUE(folder.writeProject(QStringLiteral("Tall")));
    ASSERT_TRUE(folder.writeFaces(QStringLiteral("Tall")));

    const QList<TemplateInfo> catalogue = load();
    EXPECT_EQ(names(catalogue), (QStringList{QStringLiteral("Empty"), QStringLiteral("ABC"), QStringLiteral("Tall")}));
    const QString pictures = folder.file(QStringLiteral("Templates/ABC/"));
    const QString design = folder.templateFile(QStringLiteral("ABC"), QStringLiteral("vdz"));
    // These keys are read back from the project file, not from the catalogue, so they prove that
    // the description was saved. The two fields of the design are joined with a bar into
    // "NAME|TITLE".
    const std::pair<const char *, QString> written[] = {
        {"Name", QStringLiteral("ABC")},
        {"FieldList", QStringLiteral("NAME|TITLE")},
        {"PosterDir", pictures},
        {"PosterOnFile", QStringLiteral("ABC_on.bmp")},
        {"PosterOffFile", QStringLiteral("ABC_off.bmp")},
        {"VDZPath", design},
        {"Orientation", QStringLiteral("2")},
    };
    for (const auto &[key, value] : written)
        EXPECT_EQ(folder.templateValue(QStringLiteral("ABC"), QString::fromLatin1(key)), value) << key;
    const TemplateInfo *abc = find(catalogue, QStringLiteral("ABC"));
    // Stops here if the template is missing, because the lines below dereference the pointer.
    ASSERT_NE(abc, nullptr);
    EXPECT_EQ(abc->fieldList, QStringLiteral("NAME|TITLE"));
    EXPECT_EQ(abc->designPath, design);
    EXPECT_EQ(abc->pictureFolder, pictures);
    EXPECT_EQ(find(catalogue, QStringLiteral("Tall"))->orientation, 1) << "the portrait card's preview is tall";
    EXPECT_EQ(folder.templateValue(QStringLiteral("Tall"), QStringLiteral("Orientation")), QStringLiteral("1"));

    // Read again, the written description serves as it stands.
    const QList<TemplateInfo> again = load();
    // The second reading must give the same names in the same order, now from the saved
    // descriptions.
    EXPECT_EQ(names(again), names(catalogue));
    EXPECT_EQ(find(again, QStringLiteral("ABC"))->orientation, 2);
}

// What is left out: nothing is written for a template that is left out for want of a
// picture, and a device that cannot be opened lists nothing, not even "Empty".
TEST_F(TemplateCatalogueTest, LeavesOutWhatCannotBeShown)
{
    ASSERT_TRUE(folder.writePicture(QStringLiteral("TemplateImages/Design/empty_land_off.bmp")));
    ASSERT_TRUE(folder.writeDesign(QStringLiteral("ABC")));
    ASSERT_TRUE(folder.writeProject(QStringLiteral("ABC")));
    // Only the "on" face is written. The missing "off" face is the reason "ABC" is left out.
    ASSERT_TRUE(folder.writePicture(QStringLiteral("Templates/ABC/ABC_on.bmp")));
    // Taken before loading, so the comparison afterwards shows that the project file was not
    // changed by a single byte.
    const QByteArray before = folder.bytes(folder.templateFile(QStringLiteral("ABC"), QStringLiteral("vdq")));
    // A folder without a project file of its own name.
    ASSERT_TRUE(folder.writeDesign(QStringLiteral("NoProject")));
    ASSERT_TRUE(folder.writeFaces(QStringLiteral("NoProject")));
    // A design the library cannot read.
    ASSERT_TRUE(folder.writeProject(QStringLiteral("Broken")));
    // "Broken" gets a project file and both faces, which leaves its unreadable design as the only
    // reason for passing it over.
    ASSERT_TRUE(folder.writeFaces(QStringLiteral("Broken")));
    QFile broken(folder.templateFile(QStringLiteral("Broken"), QStringLiteral("vdz")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a design");
    broken.close();

    // All three templates are dropped, each for a different reason, and "Empty" remains.
    EXPECT_EQ(names(load()), QStringList{QStringLiteral("Empty")});
    EXPECT_EQ(folder.bytes(folder.templateFile(QStringLiteral("ABC"), QStringLiteral("vdq"))), before);
    // No name was written, so a design that cannot be read leaves the project file without a
    // description.
    EXPECT_TRUE(folder.templateValue(QStringLiteral("Broken"), QStringLiteral("Name")).isEmpty());

    // This part comes last because it takes away the device and both libraries that the first load
    // needed.
    CloseEmptyDevice();
    g_vantaComm60.Unload();
    g_vantaComm2.Unload();
    EXPECT_TRUE(load().isEmpty()) << "no device: not even Empty";
}

// Described templates: faces named ".png" become the name's bitmaps, a picture folder
// that is missing or outside the Templates folder is rebuilt from the Name, and a
// Name or face that is more than one path component passes the template over.
TEST_F(TemplateCatalogueTest, ReadsAndRepairsDescriptions)
{
    struct Case
    {
        const char *folder;
        QByteArray section;
        bool listed;
        const char *name;
        const char *pictureFolder; // relative to the program folder
        const char *onFace;
        const char *writtenOnFace;
    };
    // "Png.png" becomes "Png_on.bmp" in the entry and in the file, while "Upper.PNG" stays as it
    // is, so the ending is matched by letter case. For "Folder" the pictures follow the Name,
    // "Other", while the design path keeps the folder's own name. The last three rows put a path
    // separator into the Name or the face and must not be listed.
    const Case cases[] = {
        {"Png", "Name=Png\r\nOrientation=1\r\nPosterDir=/nowhere\r\nPosterOnFile=Png.png\r\nPosterOffFile=Png_off.bmp\r\n",
         true, "Png", "Templates/Png/", "Png_on.bmp", "Png_on.bmp"},
        {"Upper", "Name=Upper\r\nPosterOnFile=Upper.PNG\r\nPosterOffFile=Upper_off.bmp\r\n", true, "Upper",
         "Templates/Upper/", "Upper.PNG", "Upper.PNG"},
        {"Folder", "Name=Other\r\nPosterDir=..\\..\\\r\nPosterOnFile=Other_on.bmp\r\nPosterOffFile=Other_off.bmp\r\n",
         true, "Other", "Templates/Other/", "Other_on.bmp", "Other_on.bmp"},
        {"Climb", "Name=../x\r\nPosterOnFile=x_on.bmp\r\nPosterOffFile=x_off.bmp\r\n", false, "", "", "", "x_on.bmp"},
        {"Slash", "Name=a/b\r\nPosterOnFile=b_on.bmp\r\nPosterOffFile=b_off.bmp\r\n", false, "", "", "", "b_on.bmp"},
        {"Face", "Name=Face\r\nPosterOnFile=../../Face_on.bmp\r\nPosterOffFile=Face_off.bmp\r\n", false, "", "", "",
         "../../Face_on.bmp"},
    };
    ASSERT_TRUE(folder.writeFaces(QStringLiteral("Png")));
    // "Upper" gets its faces one by one, because its "on" face has the unusual name "Upper.PNG".
    ASSERT_TRUE(folder.writePicture(QStringLiteral("Templates/Upper/Upper.PNG")));
    ASSERT_TRUE(folder.writePicture(QStringLiteral("Templates/Upper/Upper_off.bmp")));
    ASSERT_TRUE(folder.writeFaces(QStringLiteral("Other")));
    ASSERT_TRUE(folder.writeFaces(QStringLiteral("Face")));
    // This is the place that "../../Face_on.bmp" leads to from Templates/Face. With the picture
    // present, the template can be refused only for the path and not for a missing file.
    ASSERT_TRUE(folder.writePicture(QStringLiteral("Face_on.bmp")));
    ASSERT_TRUE(folder.writeFaces(QStringLiteral("x"), QStringLiteral("Climb")));
    for (const Case &c : cases)
        ASSERT_TRUE(folder.writeProject(QString::fromLatin1(c.folder), c.section));
    // Listed after all the set-up files are written, so any new name at the top of the program
    // folder must come from loading.
    const QStringList outside = QDir(folder.programFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const QList<TemplateInfo> catalogue = load();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        const TemplateInfo *info = find(catalogue, QString::fromLatin1(c.name));
        EXPECT_EQ(c.listed, info != nullptr);
        // Checked for the refused templates as well: their project files must keep the face name
        // they started with.
        EXPECT_EQ(folder.templateValue(QString::fromLatin1(c.folder), QStringLiteral("PosterOnFile")),
                  QString::fromLatin1(c.writtenOnFace));
        // The remaining checks need an entry, so refused templates end here.
        if (!info || !c.listed)
            continue;
        // The repaired folder must agree in three places: the expected path, the entry and, on the
        // next line, the project file.
        EXPECT_EQ(info->pictureFolder, folder.file(QString::fromLatin1(c.pictureFolder)));
        EXPECT_EQ(folder.templateValue(QString::fromLatin1(c.folder), QStringLiteral("PosterDir")), info->pictureFolder);
        EXPECT_EQ(info->selectedFace, QString::fromLatin1(c.onFace));
        EXPECT_EQ(info->designPath, folder.templateFile(QString::fromLatin1(c.folder), QStringLiteral("vdz")));
    }
    // Orientation=1 comes from the written section, so an existing description is used and not
    // replaced by the value of a landscape design.
    EXPECT_EQ(find(catalogue, QStringLiteral("Png"))->orientation, 1);
    EXPECT_EQ(QDir(folder.programFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), outside)
        << "nothing is written outside the Templates folder";
}

// The samples the program ships: one described, one described on first use.
TEST_F(TemplateCatalogueTest, ListsTheSampleTemplates)
{
    // An empty string means that all the samples were written; otherwise the text of the error
    // shows in the failure.
    ASSERT_EQ(SampleTemplates::writeAll(folder.programFolder()), QString());
    const QList<TemplateInfo> catalogue = load();
    EXPECT_EQ(names(catalogue), (QStringList{QStringLiteral("Empty"), QStringLiteral("Staff_Landscape"),
                                             QStringLiteral("Staff_Portrait")}));
    // Both samples hold the same fields and differ in orientation, 2 for landscape and 1 for
    // portrait.
    for (const auto &[name, orientation] : {std::pair{"Staff_Landscape", 2}, std::pair{"Staff_Portrait", 1}}) {
        SCOPED_TRACE(name);
        const TemplateInfo *info = find(catalogue, QString::fromLatin1(name));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->orientation, orientation);
        EXPECT_EQ(info->fieldList, QStringLiteral("NAME|DEPARTMENT"));
    }
    // The saved name shows that the description of the portrait sample is in its project file
    // after loading.
    EXPECT_EQ(folder.templateValue(QStringLiteral("Staff_Portrait"), QStringLiteral("Name")),
              QStringLiteral("Staff_Portrait"));
}

// Every file below a folder with its bytes.
QMap<QString, QByteArray> contents(const QString &root)
{
    // Keys are paths relative to the root, so two snapshots can be compared as whole maps: an
    // added, removed or altered file makes them differ. A file that cannot be opened is left out.
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(root).relativeFilePath(file.fileName()), file.readAll());
    }
    return files;
}

// An installed program's templates are read-only: the wizard works on its user's copy,
// which keeps what was written into it when the wizard opens again.
TEST_F(TemplateCatalogueTest, AnInstalledProgramsWizardDescribesTheUsersCopy)
{
    // The samples have to be in the program folder before wizardFolder() is called, since that
    // call makes the user's copy from them.
    ASSERT_EQ(SampleTemplates::writeAll(folder.programFolder()), QString());
    ASSERT_TRUE(folder.writePicture(QStringLiteral("TemplateImages/Design/empty_land_on.bmp")));
    // Opening the temporary file for writing creates an empty marker, and the end of the statement
    // closes it. The marker's presence is what makes the program count as installed.
    QFile(folder.file(Places::installMarker())).open(QIODevice::WriteOnly);
    TempFolder user;
    Places::setProgramFolderForTests(folder.programFolder());
    Places::setUserProgramFolderForTests(user.path());
    // The snapshot includes the marker and the extra picture, so it stands for the finished
    // installation before the wizard touches anything.
    const auto installed = contents(folder.programFolder());

    const QString wizardFolder = TemplateCatalogue::wizardFolder();
    // For an installed program the wizard is given the user's folder, and everything that is
    // loaded and written below happens there.
    EXPECT_EQ(wizardFolder, user.path());
    const QList<TemplateInfo> catalogue = TemplateCatalogue::LoadTemplates(wizardFolder, source);
    EXPECT_EQ(names(catalogue), (QStringList{QStringLiteral("Empty"), QStringLiteral("Staff_Landscape"),
                                             QStringLiteral("Staff_Portrait")}));
    const QString userProject = user.file(QStringLiteral("Templates/Staff_Portrait/Staff_Portrait.vdq"));
    // Read directly from the user's copy, this shows that the description went there.
    EXPECT_EQ(IniFile(userProject).getString(QStringLiteral("Template"), QStringLiteral("Name"), {}, 260),
              QStringLiteral("Staff_Portrait"));
    // Each entry, "Empty" included, must take its pictures from the user's folder, otherwise the
    // wizard would still depend on the installed one.
    for (const TemplateInfo &info : catalogue)
        EXPECT_TRUE(info.pictureFolder.startsWith(user.path())) << info.pictureFolder.toStdString();
    EXPECT_EQ(contents(folder.programFolder()), installed) << "nothing written into the program folder";

    // Opened again: the user's described copy stays; a template the program gained is added.
    const QByteArray described = contents(user.path()).value(QStringLiteral("Templates/Staff_Portrait/Staff_Portrait.vdq"));
    // Removing one file from the copy makes the program folder hold something the copy lacks, just
    // as a newly added template file would.
    QFile::remove(user.file(QStringLiteral("Templates/Staff_Landscape/Staff_Landscape_on.bmp")));
    // Called for its effect alone: it brings the copy up to date a second time.
    TemplateCatalogue::wizardFolder();
    const auto copy = contents(user.path());
    // The described project file differs from the program's own, so equal bytes show that existing
    // files are not overwritten while missing ones are filled in.
    EXPECT_EQ(copy.value(QStringLiteral("Templates/Staff_Portrait/Staff_Portrait.vdq")), described);
    EXPECT_TRUE(copy.contains(QStringLiteral("Templates/Staff_Landscape/Staff_Landscape_on.bmp")));

    // Both folders are process-wide settings and would otherwise still point at temporary folders
    // in the tests that follow.
    Places::setUserProgramFolderForTests({});
    Places::setProgramFolderForTests({});
}

} // namespace
