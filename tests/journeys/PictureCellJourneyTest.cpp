// A picture cell of the record grid is changed only through its double click's question
// and the picture chooser. Cancelled at both, the cell was left as an empty text editor
// over a hidden picture, and what was typed there was refused as a database error the
// operator had not caused.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "TestCardDesign.h"

#include "foundation/controls/ui/SpreadList.h"
#include "shell/ribbon/RibbonIds.h"
#include "shell/ui/CMainFrame.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// The column whose header names the field; -1 when none does.
int columnNamed(const SpreadList &grid, const QString &field)
{
    for (int col = 0; col < grid.cols(); ++col)
        for (int row = 0; row < 2; ++row)
            if (grid.textMatrix(row, col) == field)
                return col;
    return -1;
}

bool editorShown(const SpreadList &grid)
{
    for (const QLineEdit *edit : grid.findChildren<QLineEdit *>())
        if (edit->isVisible())
            return true;
    return grid.isEditing();
}

} // namespace

TEST(PictureCellJourney, ACancelledPictureCellShowsItsPictureAndNoEditor)
{
    AssembledProgram run;
    const QString design = run.documents.file(u"Photos.vdz"_s);
    QString csv = u"NAME,PHOTO\n"_s;
    for (const QString &name : {u"Ann"_s, u"Ben"_s}) {
        QImage photo(60, 40, QImage::Format_RGB32);
        photo.fill(name == u"Ann" ? qRgb(200, 30, 30) : qRgb(30, 30, 200));
        const QString path = run.documents.file(name + u".png"_s);
        ASSERT_TRUE(photo.save(path, "PNG"));
        csv += name + u',' + path + u'\n';
    }
    ASSERT_TRUE(TestCardDesign::write(design));
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(Steps::newProject(run, u"Pictures"_s, design));
    ASSERT_TRUE(Steps::importText(run, run.documents.write(u"people.csv"_s, csv.toUtf8()), {u"NAME"_s, u"PHOTO"_s}));
    ASSERT_TRUE(Hands::showTab(run.ribbon(), RibbonIds::DatabaseTab));
    SpreadList *found = Steps::recordGrid(run);
    ASSERT_NE(found, nullptr);
    SpreadList &grid = *found;
    const int col = columnNamed(grid, u"PHOTO"_s);
    const int row = Steps::rowNamed(grid, u"Ann"_s);
    ASSERT_GE(col, 0);
    ASSERT_GE(row, 2);
    ASSERT_TRUE(Hands::waitFor([&] { return !grid.cellPicture(row, col).isNull(); })) << "the cell shows no picture";
    const QImage shown = grid.cellPicture(row, col);

    // Double click: the removal question, Cancel; the chooser, Escape (no file).
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Cancel);
    run.files.files.clear();
    const QPoint at = grid.cellRect(row, col).center() - grid.viewport()->geometry().topLeft();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
    Steps::runEventsBriefly();
    EXPECT_EQ(run.prompt.keys(), QStringList{u"M0133"_s});
    EXPECT_FALSE(editorShown(grid)) << "the picture cell opened a text editor";
    EXPECT_EQ(grid.cellPicture(row, col), shown) << "the cell no longer shows its picture";

    // Keys typed on the cell open no editor either, and nothing is refused.
    run.prompt.clear();
    QTest::keyClicks(grid.viewport(), u"xyz"_s);
    QTest::keyClick(grid.viewport(), Qt::Key_Return);
    Steps::runEventsBriefly();
    EXPECT_FALSE(editorShown(grid)) << "typing opened a text editor on the picture cell";
    EXPECT_EQ(run.prompt.keys(), QStringList());
    EXPECT_EQ(grid.cellPicture(row, col), shown);
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}
