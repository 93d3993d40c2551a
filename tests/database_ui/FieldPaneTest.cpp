// The database pane over a real card table: the field grid rows a record fills on both
// name tabs and the clearing past the last record, the preview redraw once scrolling
// pauses, Enter and Esc kept from the pane, the image editor opened from a preview or
// a grid picture with a temporary copy of the record's picture, and screenshots.

#include "database/RecordWindowLoader.h"
#include "database/ui/CVantaDBPaneDlg.h"
#include "database/ui/DatabaseViewHost.h"
#include "database/ui/RecordGridView.h"

#include "foundation/controls/ui/SpreadList.h"
#include "foundation/texts/LanguagePack.h"

#include "PictureBytes.h"
#include "ProjectFixture.h"
#include "WidgetShot.h"
#include "TestPaths.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// SetUp gives record 1 a PNG and picture settings, leaves record 2 without a picture, joins the
// record view and the pane to the database object and loads the rows. Grid rows 0 and 1 are
// headings, so record 1 sits on row 2 and record 2 on row 3. ShowRecordInPane fills the text at
// once and the picture later, so picture checks wait for showEnded. The host only logs what the
// pane asks of it, and the image editor is replaced by a callback that keeps the request and the
// picture bytes. TearDown takes the widgets out of the database object again.
class RecordingHost : public DatabaseViewHost
{
public:
    QStringList calls;
    void showRecord(int row, int select) override { calls << u"showRecord %1 %2"_s.arg(row).arg(select); }
    void setRibbonState(int) override {}
    bool frameCommandEnabled(int) const override { return false; }
    void runFrameCommand(int) override {}
    void storeMagneticSetup() override {}
};

// The record view without a filter strip.
class GridOnlyView : public RecordGridView
{
public:
    using RecordGridView::RecordGridView;
    void initFilterCombos() override {}
};

} // namespace

class FieldPaneTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        createSampleCardTable();
        // The size and the colour both matter later: 150 pixels high has to come out as an 80
        // pixel thumbnail, and the screenshots look for this blue in the picture row.
        png = pngBytes(120, 150, QColor(0x30, 0x80, 0xC0));
        ASSERT_TRUE(db.cardDatabase().PrepareQuery(u"UPDATE Card_tbl SET Photo = ? WHERE INDEX_ = 1"_s, {png}));
        // The first two numbers come back in the editor request as brightness 7 and contrast -3;
        // the whole string is also a value row on the table name tab.
        ASSERT_TRUE(db.cardDatabase().PrepareQuery(u"UPDATE Card_tbl SET Photo_CONFIG = '7;-3;90' WHERE INDEX_ = 1"_s));
        ASSERT_TRUE(db.cardDatabase().PrepareQuery(u"UPDATE Card_tbl SET Photo = NULL WHERE INDEX_ = 2"_s));
        // The bindings have to be in place before LoadDBData, which builds the record grid from
        // them. The first name in each is the design's, shown on the first tab, and the second is
        // the table column's, shown on the other.
        db.m_bindings = {{u"Name"_s, u"FIRST NAME"_s, 100, 10, 10, 0}, {u"Portrait"_s, u"Photo"_s, 120, 11, 11, 0}};
        db.setRecordView(&view);
        db.setRecordCells(&view);
        db.setFieldGrid(&pane);
        pane.setImageEditor([this](const ImageEditRequest &request, QWidget *) {
            requests.append(request);
            // The bytes are read here because the temporary copy is gone once the editor has
            // returned; only its path can be checked later.
            pictureBytes = bytesOf(request.picturePath);
            return true;
        });
        grid.resize(400, 300);
        pane.resize(280, 700);
        pane.show();
        db.m_currentRow = 2;
        ASSERT_TRUE(db.LoadDBData());
    }
    void TearDown() override
    {
        // The database object outlives the widgets declared below, so its pointers to them are
        // cleared and its loader stopped before they are destroyed.
        db.setFieldGrid(nullptr);
        db.setRecordView(nullptr);
        db.setRecordCells(nullptr);
        db.loader().stop();
        ProjectFixture::TearDown();
    }
    QString cell(int row) const { return pane.fieldGrid().textMatrix(row, 0); }

    QByteArray png;
    SpreadList grid;
    // Members are built in the order declared and destroyed in reverse: the grid has to come
    // before the view that takes it, and the host before the pane that points to it.
    GridOnlyView view{grid, db};
    RecordingHost host;
    CVantaDBPaneDlg pane{db, &host};
    QList<ImageEditRequest> requests;
    QByteArray pictureBytes;
};

TEST_F(FieldPaneTest, ARecordFillsNameAndValueRowsOnBothTabs)
{
    ASSERT_EQ(db.ShowRecordInPane(2, false), 1);
    SpreadList &fields = pane.fieldGrid();
    // At once, before any read of the card database: the value the record grid holds, the
    // picture row empty until the pane's worker has read the picture.
    EXPECT_EQ(cell(1), u"N120"_s);
    EXPECT_TRUE(fields.cellPicture(4, 0).isNull());
    ASSERT_TRUE(showEnded());
    // A bound field takes three rows: name, value and a thin gap. Field 0 starts at row 0 and
    // field 1 at row 3, which puts the Portrait picture on row 4. Rows 6 and 99 lie past the last
    // field and have to look unused.
    const struct {
        int row;
        QString text;
        // Red is in the lowest byte, so 0xFFECDE paints as red DE, green EC, blue FF.
        std::uint32_t colour;
        int height;
    } designNames[] = {
        {0, u"Name"_s, 0xFFECDE, 360}, {1, u"N120"_s, 0xFFFFFF, 360}, {2, QString(), 0xFFFFFF, 40},
        {3, u"Portrait"_s, 0xFFECDE, 360}, {4, QString(), 0xFFFFFF, 1200}, {5, QString(), 0xFFFFFF, 40},
        {6, QString(), 0xFFFFFF, 360}, {99, QString(), 0xFFFFFF, 360},
    };
    for (const auto &c : designNames) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(cell(c.row), c.text);
        EXPECT_EQ(fields.cellBackColor(c.row, 0), c.colour);
        // At 15 twips a pixel, 1200 twips are exactly 80 pixels, but 40 twips fall between 2 and 3
        // pixels and read back as 30 or 45. One pixel of tolerance covers both.
        EXPECT_NEAR(fields.rowHeight(c.row), c.height, 15) << "twips held to whole pixels";
    }
    EXPECT_EQ(fields.cellPicture(4, 0).height(), 80) << "the record's picture as a thumbnail";

    pane.nameTabBar()->setCurrentIndex(1);
    EXPECT_EQ(host.calls, QStringList{u"showRecord 2 0"_s}) << "the record is shown again with the other names";
    // The host only logged the request, so the test shows the record itself to fill the rows under
    // the new tab.
    ASSERT_EQ(db.ShowRecordInPane(2, false), 1);
    ASSERT_TRUE(showEnded());
    // The two bound fields keep their three rows each; the columns without a binding follow from
    // row 6 as pairs of name and value, with no gap between them.
    const QStringList tableNames{u"FIRST NAME"_s, u"N120"_s, QString(), u"Photo"_s, QString(), QString(),
                                 u"PRTMARK"_s,    QString(), u"PRTINFO"_s, QString(), u"Photo_CONFIG"_s, u"7;-3;90"_s};
    for (int row = 0; row < tableNames.size(); ++row)
        EXPECT_EQ(cell(row), tableNames[row]) << row;

    // The second record has no picture; past the last record the pane is emptied.
    ASSERT_EQ(db.ShowRecordInPane(3, false), 1);
    ASSERT_TRUE(showEnded());
    EXPECT_TRUE(fields.cellPicture(4, 0).isNull());
    // The table holds 120 records on rows 2 to 121, so 122 is the first row past them.
    EXPECT_EQ(db.ShowRecordInPane(122, false), 0);
    // Row 10 held the name Photo_CONFIG on this tab, so the clearing has to reach beyond the bound
    // fields.
    for (const int row : {0, 1, 4, 10})
        EXPECT_TRUE(cell(row).isEmpty()) << row;
    EXPECT_TRUE(fields.cellPicture(4, 0).isNull());
    EXPECT_EQ(fields.cellBackColor(0, 0), 0xFFFFFFu);
}

TEST_F(FieldPaneTest, ScrollsRedrawThePreviewsOnceAfterThePause)
{
    // Showing the pane may already have drawn previews, so the counts are compared with this one
    // and not with zero.
    const int before = pane.previewDraws();
    for (int i = 0; i < 3; ++i)
        pane.OnVScroll(QAbstractSlider::SliderSingleStepAdd);
    pane.OnVScroll(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(pane.scrollBar()->value(), 80);
    EXPECT_EQ(pane.previewDraws(), before) << "nothing drawn while scrolling goes on";
    // Calling the timer's handler directly stands for the end of the pause. The second call finds
    // no scroll since the last draw and must not draw again.
    pane.OnRedrawTimer();
    EXPECT_EQ(pane.previewDraws(), before + 1);
    pane.OnRedrawTimer();
    EXPECT_EQ(pane.previewDraws(), before + 1) << "one draw per pause";
    // Scrolling by 80 lifts the preview by 80, so adding it back gives the unscrolled place, 7
    // pixels under the tab. With a tab 30 high the preview belongs at 37 and now stands at -43.
    EXPECT_EQ(pane.preview(0)->mapTo(&pane, QPoint(0, 0)).y() + 80, pane.cardTab()->height() + 7)
        << "the content moved with the bar";
    pane.OnVScroll(QAbstractSlider::SliderPageStepSub);
    pane.OnVScroll(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(pane.scrollBar()->value(), 0) << "held to the range";
}

TEST_F(FieldPaneTest, EnterAndEscapeLeaveThePaneOpen)
{
    // A plain QDialog hides on Esc and can accept on Return, and a key that a child ignores goes
    // on to its parent. The grid and the tab are therefore tried as well as the pane itself.
    for (QWidget *target : {static_cast<QWidget *>(&pane), static_cast<QWidget *>(&pane.fieldGrid()),
                            static_cast<QWidget *>(pane.cardTab())})
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            target->setFocus();
            QTest::keyClick(target, key);
            EXPECT_TRUE(pane.isVisible());
        }
}

TEST_F(FieldPaneTest, PicturesOpenTheImageEditorOnTheRecord)
{
    // A preview double click with no record row selected does nothing.
    grid.SetIsSelected(-1, false);
    pane.OnPreviewDblClick(0, pane.preview(0)->mapToGlobal(pane.preview(0)->rect().center()));
    EXPECT_TRUE(requests.isEmpty());

    ASSERT_EQ(db.ShowRecordInPane(2, false), 1);
    ASSERT_TRUE(showEnded());
    // A text value row: no picture there.
    pane.fieldGrid().setCurrentCell(1, 0);
    pane.OnFieldGridDblClick();
    EXPECT_TRUE(requests.isEmpty());
    // Row 4 is the value row of the second field, the one bound to Photo.
    pane.fieldGrid().setCurrentCell(4, 0);
    pane.OnFieldGridDblClick();
    ASSERT_EQ(requests.size(), 1);
    // This refers into the list, and a later append may move the items, so it must not be used
    // after the next edit that reaches the editor.
    const ImageEditRequest &request = requests.first();
    EXPECT_EQ(request.fieldName, u"Portrait"_s);
    EXPECT_EQ(pictureBytes, png) << "the record's picture, copied for the editor";
    EXPECT_EQ(QFileInfo(request.picturePath).dir().path() + u'/', db.m_projectFolder + u"ImageTmp/"_s);
    EXPECT_FALSE(QFile::exists(request.picturePath)) << "the temporary copy is deleted afterwards";
    EXPECT_EQ(request.settings.brightness, 7);
    EXPECT_EQ(request.settings.contrast, -3);
    // Without the printer library the design's fields cannot be read again.
    EXPECT_EQ(prompts.keys(), QStringList{u"M0034"_s});

    // A record without a picture: nothing to edit.
    db.m_currentRow = 3;
    pane.EditRecordImage(u"Portrait"_s);
    EXPECT_EQ(requests.size(), 1);

    // A field name holding path characters stays one file name.
    db.m_currentRow = 2;
    // The binding is renamed too, so that the field is still found by the name passed in.
    db.m_bindings[1].designField = u"../x/Portrait"_s;
    pane.EditRecordImage(u"../x/Portrait"_s);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_FALSE(QFileInfo(requests.last().picturePath).fileName().contains(u'/'));
    // Joined to ImageTmp/ unchanged, the name would lead to the folder x beside it, and this
    // comparison would fail.
    EXPECT_EQ(QFileInfo(requests.last().picturePath).dir().path() + u'/', db.m_projectFolder + u"ImageTmp/"_s);
}

TEST_F(FieldPaneTest, Screenshots)
{
    ASSERT_EQ(db.ShowRecordInPane(2, false), 1);
    const struct {
        const char *shot;
        QString pack;
        QString pageTwo;
    } languages[] = {
        {"field_pane_eng", QString(), u"Page 2"_s},
        {"field_pane_jpn", TestPaths::japanesePack(), u"ページ 2"_s},
    };
    for (const auto &language : languages) {
        SCOPED_TRACE(language.shot);
        LanguagePack pack;
        if (!language.pack.isEmpty())
            ASSERT_TRUE(pack.load(language.pack).ok());
        // A new pane is made under each language, after the pack is loaded; being declared later,
        // it is also destroyed before the pack.
        CVantaDBPaneDlg shown(db, &host);
        db.setFieldGrid(&shown);
        shown.resize(300, 640);
        shown.show();
        ASSERT_EQ(db.ShowRecordInPane(2, false), 1);
        ASSERT_TRUE(showEnded());
        EXPECT_EQ(shown.cardTab()->tabText(1), language.pageTwo);
        QImage card(1012, 636, QImage::Format_RGB32);
        // This blue differs from the record picture's, so the pixel check below cannot take the
        // card preview for the picture.
        card.fill(QColor(0x20, 0x60, 0xA0));
        shown.setPreviewImage(0, card);
        const QImage shot = WidgetShot::save(&shown, QString::fromLatin1(language.shot));
        const QPoint picture = shown.fieldGrid().mapTo(&shown, shown.fieldGrid().cellRect(4, 0).center());
        EXPECT_EQ(QColor(shot.pixel(picture)), QColor(0x30, 0x80, 0xC0)) << "the record's picture in its row";
        // The column width is in twips, so the grid's pixel width is converted first; a wider
        // column would run out of the pane.
        EXPECT_LE(shown.fieldGrid().colWidth(0), shown.fieldGrid().toTwips(shown.fieldGrid().width()));
        // The local pane ends with this pass of the loop, so the database object has to go back to
        // the fixture's pane first.
        db.setFieldGrid(&pane);
    }
}

// The pane lives as long as the frame: a language switch after it was made renames its
// tabs, and switching back restores them.
TEST_F(FieldPaneTest, TabsFollowALanguageSwitch)
{
    CVantaDBPaneDlg shown(db, &host);
    EXPECT_EQ(shown.cardTab()->tabText(0), u"Page 1"_s);
    {
        LanguagePack pack;
        ASSERT_TRUE(pack.load(TestPaths::japanesePack()).ok());
        // Pending events are run before the tabs are read, so that a rename still waiting in the
        // queue has taken place. The pack ends with this block, which brings the English names
        // back.
        QApplication::processEvents();
        EXPECT_EQ(shown.cardTab()->tabText(0), u"ページ 1"_s);
        EXPECT_EQ(shown.cardTab()->tabText(1), u"ページ 2"_s);
    }
    QApplication::processEvents();
    EXPECT_EQ(shown.cardTab()->tabText(1), u"Page 2"_s);
}

TEST_F(FieldPaneTest, PageTwoWithoutARecordRowShowsTheFirstRecord)
{
    // The printer library as a log of the values put into the design.
    class ValueLog : public DesignFieldSdk
    {
    public:
        QStringList values;
        bool isVanta60Driver(const QString &) override { return true; }
        int getFieldCount(Library, int &count) override
        {
            // The design reports no fields of its own, and the name and unit queries fail, so the
            // logged values cannot come from a field list read here.
            count = 0;
            return 0;
        }
        int getFieldName(Library, int, QString &) override { return -1; }
        int getFieldLinkedUnitInfo2(Library, const QString &, SdkImageUnit &) override { return -1; }
        int closeDocument(Library) override { return 0; }
        int setFieldValue(Library, const QString &name, const QString &value) override
        {
            values << name + u'=' + value;
            return 0;
        }
    } sdk;
    db.setDesignFieldSdk(&sdk);
    // Row 0 is a heading row and holds no record, so the value N120 can only come from falling
    // back to record 1.
    db.m_currentRow = 0;
    pane.cardTab()->setCurrentIndex(1);
    EXPECT_EQ(db.m_previewCard, 1);
    EXPECT_TRUE(sdk.values.contains(u"Name=N120"_s)) << sdk.values.join(u',').toStdString();
    // The library object is local to this test, so the pointer is cleared before it goes out of
    // scope.
    db.setDesignFieldSdk(nullptr);
}
