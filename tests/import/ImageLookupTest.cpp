// Finding the picture an image cell names, on a temporary folder tree, and storing it.

#include "ImportFixture.h"

#include "ChildProcess.h"
#include "FakeProjectPaths.h"
#include "PictureBytes.h"

#include "import/FolderTreeListing.h"
#include "import/ImageFieldLookup.h"
#include "import/ImagePathSearch.h"

#include "foundation/images/ImageUtils.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace {

// Takes the place of the folder dialog. It hands out a preset folder and counts the calls, so a
// test can tell a question that was asked from a dialog that was opened.
class PickerFake : public ImageFolderPicker
{
public:
    QString BrowseImageFolder() override
    {
        ++calls;
        return folder;
    }
    QString folder;
    int calls = 0;
};

// root/project (the project), root/src/book.xlsx (the source), root/pics.
class ImageLookupTest : public ImportTest
{
protected:
    // Each picture has its place for a reason: src holds those beside the source, pics is reached
    // only through "..", deep/sub only by a relative path or a tree search, and elsewhere lies
    // outside both the project and the source's folder.
    void SetUp() override
    {
        ImportTest::SetUp();
        for (const char *file : {"src/photo.jpeg", "src/face.png", "src/a.jpg", "pics/a.png", "project/deep/sub/t.png",
                                 "project/deep/sub/u.png", "elsewhere/w.png"})
            m_folder.write(QString::fromLatin1(file), pngBytes(4, 4));
        // The content is no workbook. The lookup is given the source's path to know which folder
        // to start from.
        m_folder.write(QStringLiteral("src/book.xlsx"), QByteArray("x"));
        m_lookup.openSource(path("src/book.xlsx"));
    }
    QString path(const char *relative) const { return m_folder.file(QString::fromLatin1(relative)); }

    // The lookup's project is the "project" subfolder, not the temporary root, so src, pics and
    // elsewhere all lie outside it.
    ImageFieldLookup m_lookup{m_folder.file(QStringLiteral("project"))};
};

TEST_F(ImageLookupTest, ValuesResolveToTheirPictures)
{
    struct Case
    {
        const char *value;
        const char *expected; // relative to the temporary root
    };
    // The values cover a JPEG extension spelled another way, a difference in case, backslashes
    // with a parent folder taken from the source's folder, and a path that exists only under the
    // project.
    const Case cases[] = {
        {"photo.jpg", "src/photo.jpeg"},
        {"A.JPG", "src/a.jpg"},
        {"..\\pics\\a.png", "pics/a.png"},
        {"./photo.jpeg", "src/photo.jpeg"},
        {"deep/sub/t.png", "project/deep/sub/t.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        // The second argument says whether the operator may be asked. The import's worker passes
        // false.
        EXPECT_EQ(m_lookup.ResolveImagePath(QString::fromLatin1(c.value), false), path(c.expected));
    }
    EXPECT_FALSE(m_lookup.imageFolderSearched()) << "no tree search while a candidate finds the file";
    // Case is ignored in the folder names too: SRC/Face.PNG has to come back as src/face.png,
    // spelled as it is on disk.
    EXPECT_EQ(m_lookup.ResolveImagePath(path("SRC/Face.PNG").replace(QLatin1Char('/'), QLatin1Char('\\')), false),
              path("src/face.png"))
        << "an absolute value with backslashes, matched without case";
}

// A value read inside the project never leads out of it: not by what the removal of
// "../" leaves behind, nor through a link inside the project.
TEST_F(ImageLookupTest, ValuesDoNotLeadOutOfTheProject)
{
    // The file lies one level above the project, so a single "../" that survives would reach it.
    const QString secret = m_folder.write(QStringLiteral("secret.png"), pngBytes(4, 4));
    // The link points from inside the project to the temporary root. The path out/secret.png
    // therefore really exists for the file system, and a check of the text alone would let it
    // through.
    ASSERT_TRUE(QFile::link(m_folder.path(), path("project/out")));
    // Removing "../" once from "....//secret.png" leaves "../secret.png", and so does removing it
    // from "..././secret.png". A single pass would build the very step it was meant to take out.
    for (const char *value : {"....//secret.png", "..././secret.png", "out/secret.png"}) {
        SCOPED_TRACE(value);
        EXPECT_NE(m_lookup.ResolveImagePath(QString::fromLatin1(value), false), secret);
        QString other;
        // The search for other extensions is a second way to the same file: asked for secret.jpg,
        // it would offer secret.png.
        EXPECT_FALSE(m_lookup.FindOtherExtensionImage(QString::fromLatin1(value).replace(QStringLiteral(".png"), QStringLiteral(".jpg")), other))
            << other.toStdString();
    }
}

TEST_F(ImageLookupTest, TreeSearchOnceThenTheRememberedFolder)
{
    // t.png is neither beside the source nor directly in the project, so only the tree search can
    // find it. The folder of the hit is then remembered, with its closing slash.
    EXPECT_EQ(m_lookup.ResolveImagePath(QStringLiteral("t.png"), false), path("project/deep/sub/t.png"));
    EXPECT_EQ(m_lookup.imageFolder(), path("project/deep/sub/"));
    EXPECT_EQ(m_lookup.ResolveImagePath(QStringLiteral("u.png"), false), path("project/deep/sub/u.png"));
    m_folder.write(QStringLiteral("project/later/v.png"), pngBytes(4, 4));
    // The file exists only in project/later, yet the answer is a path in the remembered folder
    // where there is none. A returned path is therefore no proof that the file exists.
    EXPECT_EQ(m_lookup.ResolveImagePath(QStringLiteral("v.png"), false), path("project/deep/sub/v.png"))
        << "no second tree search once a folder is known";
    EXPECT_TRUE(m_prompt.keys().isEmpty());
}

TEST_F(ImageLookupTest, QuestionOncePerSourceAndNeverFromTheWorker)
{
    PickerFake picker;
    picker.folder = path("elsewhere") + QStringLiteral("/");
    m_lookup.setFolderPicker(&picker);
    // With asking not allowed, the fallback is the value placed in the source's folder, even
    // though nothing is there.
    EXPECT_EQ(m_lookup.ResolveImagePath(QStringLiteral("nowhere.png"), false), path("src/nowhere.png"));
    EXPECT_TRUE(m_prompt.keys().isEmpty()) << "the worker never asks";

    // Opening the source again, even the same one, forgets the remembered folder and the answer
    // given, so the question can come up afresh.
    m_lookup.openSource(path("src/book.xlsx"));
    m_prompt.setAnswer(PromptButton::Ok);
    EXPECT_EQ(m_lookup.ResolveImagePath(QStringLiteral("w.png"), true), path("elsewhere/w.png"));
    // The second missing picture raises no new question. The chosen folder now also serves for the
    // fallback path, in place of src.
    EXPECT_EQ(m_lookup.ResolveImagePath(QStringLiteral("nowhere.png"), true), path("elsewhere/nowhere.png"));
    EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("M0128")});
    EXPECT_EQ(picker.calls, 1);

    m_lookup.openSource(path("src/book.xlsx"));
    m_prompt.setAnswer(PromptButton::Cancel);
    // The folder chosen before is gone with the new source, so w.png is not found in elsewhere any
    // more. After Cancel the picker is not opened, and its count stays at 1.
    EXPECT_EQ(m_lookup.ResolveImagePath(QStringLiteral("w.png"), true), path("src/w.png"));
    // The same value again shows that a refusal is remembered as well: the two keys below are one
    // question for each of the two sources.
    EXPECT_EQ(m_lookup.ResolveImagePath(QStringLiteral("w.png"), true), path("src/w.png"));
    EXPECT_EQ(m_prompt.keys().size(), 2) << "a new source asks once more";
    EXPECT_EQ(picker.calls, 1);
}

TEST_F(ImageLookupTest, TreeSearchSkipsLinksAndUnreadableFolders)
{
    // The link points back at the folder being searched, so a walk that followed links would go
    // round in it.
    ASSERT_TRUE(QFile::link(path("project"), path("project/loop")));
    QString found;
    EXPECT_FALSE(SearchTreeSameName(path("project"), QStringLiteral("absent.png"), found)) << "the loop is not entered";
    // An empty name must find nothing, not match the first folder or file met.
    EXPECT_FALSE(SearchTreeSameName(path("project"), QString(), found));

    ASSERT_TRUE(QDir().mkpath(path("project/closed/inner")));
    m_folder.write(QStringLiteral("project/closed/inner/c.png"), pngBytes(4, 4));
    // Root can read a folder whatever its permissions say, so the check means something only
    // without those rights.
    ChildProcess::runWithoutRootRights(m_folder.path(), [&] {
        ASSERT_TRUE(QFile::setPermissions(path("project/closed"), QFileDevice::Permissions()));
        QString hit;
        // An unreadable folder is skipped and the search goes on: t.png is still found, while
        // c.png, which does exist behind it, is not.
        EXPECT_TRUE(SearchTreeSameName(path("project"), QStringLiteral("t.png"), hit));
        EXPECT_EQ(hit, path("project/deep/sub/t.png"));
        EXPECT_FALSE(SearchTreeSameName(path("project"), QStringLiteral("c.png"), hit));
        // The rights are given back so that the temporary folder can be emptied and removed
        // afterwards.
        QFile::setPermissions(path("project/closed"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
}

// The listed tree answers every name as a walk of the tree per name does: the first
// folder depth first in the file system's order, the names in their order within it, a
// name matched without case, and links neither entered nor taken when they lead nowhere.
TEST_F(ImageLookupTest, ListedTreeFindsWhatTheWalkFinds)
{
    for (const char *file : {"project/r.jpg", "project/m/Face.PNG", "project/c/z.jpe", "project/e/k.gif",
                             "project/e/k.jpg", "project/deep/k.png", "project/deep/sub/n.gif", "project/n/n.bmp",
                             "project/deep/sub/hidden/.dot.png"})
        m_folder.write(QString::fromLatin1(file), pngBytes(2, 2));
    ASSERT_TRUE(QDir().mkpath(path("project/b")));
    // The link's target is not created, so z.png has a matching name but no file behind it. The
    // real match for "z.gif" is c/z.jpe.
    ASSERT_TRUE(QFile::link(path("project/b/nowhere.png"), path("project/b/z.png")));
    ASSERT_TRUE(QDir().mkpath(path("project/d/q.png")));
    ASSERT_TRUE(QFile::link(path("project"), path("project/loop")));
    ASSERT_TRUE(QFile::link(path("elsewhere"), path("project/aside")));

    // Built only after the whole tree is in place, because it answers from what it read at this
    // moment.
    const FolderTreeListing listed(path("project"));
    for (const char *name : {"r.png",      // in the root itself
                             "FACE.bmp",   // matched without case
                             "z.gif",      // a link that leads nowhere is passed over
                             "q.gif",      // a folder of the name counts, as for the walk
                             "k.bmp",      // k.jpg before k.gif in one folder; k.png elsewhere
                             "n.png",      // two folders hold an n: the walk's first wins
                             "u.jpg",      // deep down
                             ".dot.jpg",   // a hidden file
                             "w.jpg",      // only behind a link to a folder: not found
                             "absent.png", "t", ".png", ""}) {
        SCOPED_TRACE(name);
        const QString value = QString::fromLatin1(name);
        QString walked;
        // The expected result is not written down but taken from the walk, since the order of
        // folders depends on the file system and may differ between machines.
        const bool walkFound = SearchTreeOtherExt(path("project"), value, walked);
        QStringList names;
        // The listing gets its names in order of preference. For "k.bmp" these are k.jpg, k.jpeg,
        // k.jpe, k.png and k.gif in the order the helper gives, so both searches work from the
        // same rule.
        AddOtherExtCandidates(value, names);
        QString found;
        EXPECT_EQ(listed.find(names, found), walkFound);
        // Compared for names that are not found too: both searches have to leave the path alike,
        // not just return the same false.
        EXPECT_EQ(found, walked);
    }
}

// A thousand rows without their pictures walked the project's and the source's trees
// for every row; they are listed once per run, and a new run lists them again.
TEST_F(ImageLookupTest, TreesAreListedOncePerRun)
{
    const FakeProjectPaths project(path("project"));
    m_folder.write(QStringLiteral("project/deep/sub/v.gif"), pngBytes(2, 2));
    m_folder.write(QStringLiteral("src/inner/s.bmp"), pngBytes(2, 2));
    QList<RecordColumn> columns{RecordColumn::make(QStringLiteral("Photo"), QStringLiteral("BLOB"))};
    ImportRunState state;
    // Each value gets a log and a record of its own, while the run's state is shared. An empty
    // ImportError comes back unless exactly one problem was logged, so a value stored without
    // trouble fails the comparison of reasons.
    const auto store = [&](const QString &value) {
        ImportErrorLog errors;
        ImportRecord record(columns);
        m_lookup.storeImageValue(1, QStringLiteral("Photo"), value, record, errors, state);
        return errors.count() == 1 ? errors.entries().front() : ImportError{};
    };
    m_lookup.beginRun();
    // v.png is answered from the project's tree by v.gif and s.png from the source's by
    // inner/s.bmp, while gone.png has to go through both. The last, v.jpg, asks again for a
    // picture already met.
    for (const char *name : {"v.png", "s.png", "t.jpg", "gone.png", "v.jpg"}) {
        SCOPED_TRACE(name);
        const QString value = QString::fromLatin1(name);
        QString walked;
        // The project's tree comes first and the source's only when that finds nothing, the same
        // order the lookup has to follow for the paths to agree.
        const bool walkFound = SearchTreeOtherExt(path("project"), value, walked)
                               || SearchTreeOtherExt(path("src"), value, walked);
        const ImportError reported = store(value);
        EXPECT_EQ(reported.reason, walkFound ? ImportReason::ImageOnlyOtherExtension : ImportReason::ImageNotFound);
        if (walkFound) {
            EXPECT_EQ(reported.detail, walked);
        }
    }
    EXPECT_EQ(m_lookup.treeListings(), 2) << "the project's tree and the source's, once each";

    // The operator puts a picture in place for the next run; this run's listing stays.
    m_folder.write(QStringLiteral("project/later/x.jpg"), pngBytes(2, 2));
    // x.jpg is already on disk, but the listing was made before it was written, so within this run
    // it does not exist.
    EXPECT_EQ(store(QStringLiteral("x.png")).reason, ImportReason::ImageNotFound);
    m_lookup.beginRun();
    const ImportError next = store(QStringLiteral("x.png"));
    EXPECT_EQ(next.reason, ImportReason::ImageOnlyOtherExtension);
    EXPECT_EQ(next.detail, path("project/later/x.jpg"));
    // The count is 3 and not 4 because a tree is listed when first needed: x.jpg turns up in the
    // project's tree, so the source's is not listed in this run.
    EXPECT_EQ(m_lookup.treeListings(), 3) << "a second run lists the project's tree again";
}

// A value missing as written read its folder again for each name tried: a folder of
// thousands of pictures read a dozen times a row. Each folder is read once per run; a
// name that differs only in case is still found, and a new run reads the folder again.
TEST_F(ImageLookupTest, FoldersAreReadOncePerRunForNamesWithoutCase)
{
    const FakeProjectPaths project(path("project"));
    // Stored pictures are first copied into ImageTmp. Without the folder the values expected to
    // succeed could not be stored.
    ASSERT_TRUE(QDir().mkpath(path("project/ImageTmp")));
    m_folder.write(QStringLiteral("src/Face.PNG"), pngBytes(2, 2));
    // list.csv is not written; it lies in the same folder as book.xlsx, so the pictures beside the
    // source stay the same.
    m_lookup.openSource(path("src/list.csv"));
    QList<RecordColumn> columns{RecordColumn::make(QStringLiteral("Photo"), QStringLiteral("BLOB"))};
    ImportRunState state;
    const auto problems = [&](const QString &value) {
        ImportErrorLog errors;
        ImportRecord record(columns);
        m_lookup.storeImageValue(1, QStringLiteral("Photo"), value, record, errors, state);
        return errors.count();
    };
    m_lookup.beginRun();
    EXPECT_EQ(problems(QStringLiteral("FACE.png")), 0) << "found without case";
    EXPECT_EQ(problems(QStringLiteral("gone0.jpg")), 1);
    // Taken after a value that was not found, which has tried its candidates and so read the
    // folders concerned. From here on the number must not rise within the run.
    const int firstValue = m_lookup.foldersRead();
    EXPECT_GE(firstValue, 2) << "the source's folder and the project's at least";
    // Nineteen more names, each different, so it is the folder contents that must be kept and not
    // merely the answer for a name.
    for (int row = 1; row < 20; ++row)
        EXPECT_EQ(problems(QStringLiteral("gone%1.jpg").arg(row)), 1);
    EXPECT_EQ(m_lookup.foldersRead(), firstValue) << "no folder read again in the run";

    // A picture put in place under another case is seen by the next run.
    m_folder.write(QStringLiteral("src/Gone0.JPG"), pngBytes(2, 2));
    m_lookup.beginRun();
    // The value reported as missing in the first run now matches Gone0.JPG, so beginRun has
    // dropped the folder contents read before.
    EXPECT_EQ(problems(QStringLiteral("gone0.jpg")), 0);
}

TEST_F(ImageLookupTest, StoredValuesAndTheirProblems)
{
    const FakeProjectPaths project(path("project"));
    ASSERT_TRUE(QDir().mkpath(path("project/ImageTmp")));
    m_folder.write(QStringLiteral("src/notes.png"), QByteArray("not a picture"));
    QList<RecordColumn> columns{RecordColumn::make(QStringLiteral("Photo"), QStringLiteral("BLOB"))};
    struct Case
    {
        QString value;
        bool stored;
        QString reason;
        QString detail;
    };
    // A leading apostrophe is dropped before the search, and a value that is then blank means no
    // picture and no problem. "face" has no extension, so face.png is reported as a find under
    // another name but not stored. notes.png is found, and fails only when its bytes are read as a
    // picture.
    const Case cases[] = {
        {QStringLiteral("'") + path("src/photo.jpeg"), true, {}, {}},
        {QStringLiteral("  "), false, {}, {}},
        {QStringLiteral("'"), false, {}, {}},
        {QStringLiteral("face"), false, ImportReason::ImageOnlyOtherExtension, path("src/face.png")},
        {QStringLiteral("gone.png"), false, ImportReason::ImageNotFound, path("src/gone.png")},
        {QStringLiteral("notes.png"), false, ImportReason::ImageResizeFailed, path("src/notes.png")},
    };
    ImportRunState state;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        ImportErrorLog errors;
        ImportRecord record(columns);
        // The result is Insert in every case: a picture that can't be stored is logged, and its
        // record is still written without it.
        EXPECT_EQ(m_lookup.storeImageValue(4, QStringLiteral("Photo"), c.value, record, errors, state),
                  ImportRecordLoop::RowResult::Insert);
        // At this stage the record holds the path of the copy in ImageTmp, not the picture's bytes
        // and not the path of the original.
        const QString stored = record.value(QStringLiteral("Photo"));
        EXPECT_EQ(!stored.isEmpty(), c.stored);
        if (c.stored) {
            EXPECT_TRUE(stored.startsWith(path("project/ImageTmp/"))) << stored.toStdString();
            EXPECT_FALSE(QImage(stored).isNull());
        }
        if (c.reason.isEmpty()) {
            EXPECT_EQ(errors.count(), 0);
        } else {
            ASSERT_EQ(errors.count(), 1);
            // The log keeps the value as it stands in the cell, so the operator can look for it
            // there, with the path that was tried or found as the detail.
            EXPECT_EQ(errors.entries().front(), (ImportError{4, QStringLiteral("Photo"), c.value, c.reason, c.detail}));
        }
    }
}

TEST_F(ImageLookupTest, CancelDuringStorageStopsTheRow)
{
    const FakeProjectPaths project(path("project"));
    ASSERT_TRUE(QDir().mkpath(path("project/ImageTmp")));
    ImportRunState state;
    ImportErrorLog errors;
    ImportRecord record({RecordColumn::make(QStringLiteral("Photo"), QStringLiteral("BLOB"))});
    QString copy;
    // The cancel is requested from inside the resize, after the picture was found and before its
    // copy is stored. A real copy is made all the same, so that there is something to clean up.
    m_lookup.setResizerForTests([&](const QString &source) {
        state.requestCancel();
        copy = Utils::ImageResize(source);
        return copy;
    });
    EXPECT_EQ(m_lookup.storeImageValue(1, QStringLiteral("Photo"), QStringLiteral("photo.jpg"), record, errors, state),
              ImportRecordLoop::RowResult::Stop);
    // An empty path would make the next check pass without proving anything, so the copy must have
    // been made first.
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_FALSE(QFile::exists(copy)) << "the resized copy is removed";
    // The row stops with the field still empty; otherwise the record would name a copy that is
    // already gone.
    EXPECT_TRUE(record.value(QStringLiteral("Photo")).isEmpty());
}

TEST(ImageCandidates, NamesTriedInOrder)
{
    QStringList same;
    // The name is tried first as written, then with the other JPEG spellings in lower case. The
    // spelling already used, here JPE, is not repeated.
    AddSameNameCandidates(QStringLiteral("p.JPE"), same);
    EXPECT_EQ(same, (QStringList{QStringLiteral("p.JPE"), QStringLiteral("p.jpg"), QStringLiteral("p.jpeg")}));
    QStringList other;
    // The extension asked for is left out of the list, since that name has been looked for
    // already. JPEG spellings come before gif and bmp.
    AddOtherExtCandidates(QStringLiteral("p.png"), other);
    EXPECT_EQ(other, (QStringList{QStringLiteral("p.jpg"), QStringLiteral("p.jpeg"), QStringLiteral("p.jpe"),
                                  QStringLiteral("p.gif"), QStringLiteral("p.bmp")}));
    QStringList none;
    // With nothing before the dot there is no name to vary. Candidates such as ".jpg" would
    // otherwise match hidden files.
    AddOtherExtCandidates(QStringLiteral(".png"), none);
    EXPECT_TRUE(none.isEmpty());
    // Only the last part of the path counts, with backslashes as separators: the dot in the folder
    // a.b does no harm, and a folder called a.png does not make x a picture.
    EXPECT_TRUE(IsImageFileName(QStringLiteral("C:\\a.b\\x.JPEG")));
    EXPECT_FALSE(IsImageFileName(QStringLiteral("C:\\a.png\\x")));
}

} // namespace
