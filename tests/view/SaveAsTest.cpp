// Save As: the copy has no fields and no bindings, the open design keeps its fields,
// values and bindings and is saved again; the proposed name follows the project.

#include "EditFixture.h"

#include "view/SaveAsCommand.h"

#include "document/CGFld.h"
#include "document/CGTxt.h"
#include "document/FieldList.h"
#include "document/designfile/DesignFile.h"

#include "FakeDesignFileHost.h"
#include "TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

// Checks what Save As writes to disk and what it leaves in memory. The proposed name is tested on
// its own. The other test saves a copy of a design with one field and one bound text, reads both
// files back into new states and compares them with the open design, then tries again with a path
// that cannot be written.
TEST(SaveAsTest, ProposedNameFollowsTheProject)
{
    EXPECT_EQ(SaveAsCommand::proposedName(QStringLiteral("Badge")), QStringLiteral("Badge.vdz"));
    EXPECT_EQ(SaveAsCommand::proposedName(QString()), QStringLiteral("*.vdz"));
}

class SaveAsOnView : public EditFixture
{
protected:
    static std::unique_ptr<DesignState> readBack(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        auto read = std::make_unique<DesignState>();
        FakeDesignFileHost host;
        EXPECT_TRUE(DesignFile::read(file.readAll(), *read, host).ok());
        return read;
    }
};

TEST_F(SaveAsOnView, CopyIsUnboundAndTheDesignKeepsItsFields)
{
    TempFolder folder;
    DesignState &st = design();
    FieldList::add(st, createOwned<CGFld>(3, QStringLiteral("NAME"), QStringLiteral("Jane Doe")));
    CWObj *textObject = add(ObjectType::Text, RECT{50, 50, 400, 120});
    text(textObject).fieldId = 3;
    const QString own = folder.file(QStringLiteral("card.vdz"));
    const QString copy = folder.file(QStringLiteral("copy.vdz"));
    model().document().setPathName(own);

    // Neither file exists yet, so reading the design's own file back below proves that this call
    // wrote it too.
    ASSERT_TRUE(SaveAsCommand::saveCopy(model().document(), st, copy, own).ok());
    EXPECT_EQ(model().document().pathName(), own) << "the design keeps its own path";
    ASSERT_EQ(st.FieldList.size(), 1u);
    EXPECT_EQ(st.FieldList[0]->value, QStringLiteral("Jane Doe"));
    EXPECT_EQ(text(textObject).fieldId, 3);

    const auto copied = readBack(copy);
    EXPECT_TRUE(copied->FieldList.empty());
    ASSERT_EQ(copied->LayerObjectLists[0][0].size(), 1u);
    // The text object itself is copied; only its binding is gone, which reads as -1.
    EXPECT_EQ(copied->LayerObjectLists[0][0][0]->boundFieldId(), -1);
    const auto saved = readBack(own);
    ASSERT_EQ(saved->FieldList.size(), 1u);
    EXPECT_EQ(saved->LayerObjectLists[0][0][0]->boundFieldId(), 3);

    // A copy that cannot be written leaves the design file as it was.
    QFile::remove(own);
    // The design file was removed just before, so it would reappear if it were saved despite the
    // failed copy. The binding has to be in place again on this path too.
    EXPECT_FALSE(SaveAsCommand::saveCopy(model().document(), st, folder.file(QStringLiteral("no/such/dir/x.vdz")), own)
                     .ok());
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_EQ(text(textObject).fieldId, 3);
}
