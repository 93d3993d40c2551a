// The image edit dialog with the simulated printer library and a real card table:
// Apply writes the current record's settings text, Apply All every selected record's
// and shows the first, an empty table and an unreadable picture are refused with
// their messages, and the dialog's look in English and Japanese.

#include "properties/ImageEditStore.h"
#include "properties/ui/CImageEditDlg.h"
#include "properties/ui/RecordGridSelection.h"

#include "foundation/PromptService.h"
#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/texts/LanguagePack.h"

#include "RecordingPrompt.h"
#include "SimProgramFolder.h"
#include "TestCardDesign.h"
#include "WidgetShot.h"
#include "TestPaths.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Rows 2, 3, ... show the records of indexes in that order.
class FakeGrid : public ImageEditGrid
{
public:
    // A plain settable value, independent of selected, so a test can move the current row without
    // touching the selection.
    int currentRow() const override { return current; }
    // Two header rows are counted on top of the records: four records give 6 rows, of which 2 to 5
    // hold records.
    int rowCount() const override { return int(indexes.size()) + 2; }
    QList<int> selectedRows() const override { return selected; }
    std::optional<qint64> recordIndex(int row) const override
    {
        // Row 3 gives indexes[1]. Header rows, negative rows and rows past the last record fall
        // through to nullopt, so the list is not read outside its bounds.
        if (row >= 2 && row - 2 < indexes.size())
            return indexes[row - 2];
        return std::nullopt;
    }

    int current = 2;
    QList<qint64> indexes;
    QList<int> selected;
};

// Each test gets a fresh program folder holding a card design, a picture and a CARD table without
// records. The members depend on each other in declaration order: the paths need m_sim, m_scope
// needs m_prompt, and m_store needs the database, the grid and m_shown.
class ImageEditDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestCardDesign::write(m_design));
        // A portrait-like picture: a gradient with a face-sized ellipse.
        QImage picture(600, 800, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 0, 800);
        gradient.setColorAt(0, QColor(90, 120, 200));
        gradient.setColorAt(1, QColor(230, 220, 200));
        painter.fillRect(picture.rect(), gradient);
        painter.setBrush(QColor(220, 170, 140));
        painter.drawEllipse(QRect(180, 180, 240, 320));
        // The painter has to let go of the image before it is saved.
        painter.end();
        ASSERT_TRUE(picture.save(m_picture));
        ASSERT_TRUE(m_db.Open(m_sim.file(u"VANTA.db"_qs), u"CARD"_qs));
        // Each picture column has a partner named with _CONFIG for its settings text. The second
        // pair carries an apostrophe and a blank in its name, for the test of quoted field names.
        ASSERT_TRUE(m_db.PrepareQuery(u"CREATE TABLE CARD (INDEX_ INTEGER PRIMARY KEY, PHOTO BLOB, "
                                      "PHOTO_CONFIG TEXT, \"it's photo\" BLOB, \"it's photo_CONFIG\" TEXT)"_qs));
        ASSERT_TRUE(m_db.GetTableInfo());
    }

    // Keys run from 10 in step with the grid rows, so row 2 + i shows record 10 + i. Numbering
    // restarts at 10 on every call; a second call in one test would collide with the primary key.
    void addRecords(int count)
    {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(m_db.PrepareQuery(u"INSERT INTO CARD (INDEX_) VALUES (?)"_qs, {10 + i}));
            m_grid.indexes << 10 + i;
        }
    }

    // The column name goes into the statement inside double quotes, because SQL cannot bind an
    // identifier; only the key is bound. A record without settings reads as empty text, which
    // compares equal to QString().
    QString settingsOf(qint64 index, const QString &column = u"PHOTO_CONFIG"_qs)
    {
        QString text;
        EXPECT_TRUE(m_db.PrepareQueryGeString(u"SELECT \"%1\" FROM CARD WHERE INDEX_ = ?"_qs.arg(column), text,
                                              {index}));
        return text;
    }

    SimProgramFolder m_sim{SimProgramFolder::defaultPrinters()};
    QString m_design = m_sim.file(u"card.vdz"_qs);
    QString m_picture = m_sim.file(u"photo.png"_qs);
    RecordingPrompt m_prompt;
    Prompts::ScopedService m_scope{&m_prompt};
    SQLiteWrapper m_db;
    FakeGrid m_grid;
    QList<int> m_shown;
    // The callback notes which rows the store asks to have shown, so tests can check both the row
    // and the number of requests.
    ImageEditStore m_store{m_db, m_grid, [this](int row) { m_shown << row; }};
    Comm60ImageEditSdk m_sdk;
};

// Callers click the result straight away, so the id must belong to a button the dialog has.
QPushButton *button(QWidget *dialog, int id)
{
    return ControlIds::find<QPushButton>(dialog, id);
}

} // namespace

TEST_F(ImageEditDialogTest, ApplyStoresTheCurrentRecordsSettings)
{
    addRecords(3);
    // Row 3 shows record 11 (10 + 3 - 2). Picking a row other than the first proves that Apply
    // follows the current row.
    m_grid.current = 3;
    CImageEditDlg dialog(m_sdk, m_store);
    ASSERT_EQ(dialog.LoadFieldImage(m_design, u"PHOTO"_qs, m_picture, {}), 1);
    // Calling OnInitDialog directly sets the dialog up without a modal loop, so the test can go on
    // to edit the model and click.
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(dialog.model().designUnit().width, 300) << "the PHOTO frame of the design";
    dialog.model().setBrightness(25);
    button(&dialog, CImageEditDlg::ApplyId)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Brightness is the first number of the text and zoom the fourth, where 10000 is the neutral
    // value.
    EXPECT_EQ(settingsOf(11), u"25;0;0;10000;0;0;0;0;0;0");
    EXPECT_EQ(settingsOf(10), QString());
    EXPECT_TRUE(m_prompt.keys().isEmpty()) << m_prompt.keys().join(u' ').toStdString();
}

TEST_F(ImageEditDialogTest, ApplyAllStoresEverySelectedRecordAndShowsTheFirst)
{
    addRecords(4);
    // Rows 4, 2 and 5 are records 12, 10 and 13. The order is deliberately not ascending: the row
    // shown afterwards must be 4, the first entry, and not 2, the lowest.
    m_grid.selected = {4, 2, 5};
    CImageEditDlg dialog(m_sdk, m_store);
    ASSERT_EQ(dialog.LoadFieldImage(m_design, u"PHOTO"_qs, m_picture, {}), 1);
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.model().setAutoEffect(true);
    button(&dialog, CImageEditDlg::ApplyAllId)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_shown, QList<int>{4});
    for (qint64 index : {10, 12, 13}) {
        SCOPED_TRACE(index);
        // Auto Effect is the last number of the text; everything before it keeps its neutral
        // value.
        EXPECT_EQ(settingsOf(index), u"0;0;0;10000;0;0;0;0;0;1");
    }
    EXPECT_EQ(settingsOf(11), QString()) << "row 3 was not selected";
}

TEST_F(ImageEditDialogTest, ApplyAllWritesTheSelectionUpToItsEnd)
{
    addRecords(4);
    const ImageEditSettings settings;
    struct Case {
        const char *name;
        QList<int> selected;
        QList<int> written; // INDEX_ values
        int shown;
    };
    // Rows map to keys as row + 8, so row 3 is record 11 and row 5 is record 13. In the first case
    // row 4 comes after the -1 and stays unwritten. In the last, header row 1 yields no key and is
    // skipped, yet it is still the row shown because it is the first entry.
    const Case cases[] = {
        {"an entry of -1 ends the selection", {3, -1, 4}, {11}, 3},
        {"nothing selected: nothing written, row -1 shown", {}, {}, -1},
        {"a header row is no record", {1, 5}, {13}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Settings and shown rows left by the previous case are cleared, otherwise they would
        // count as this case's result.
        ASSERT_TRUE(m_db.PrepareQuery(u"UPDATE CARD SET PHOTO_CONFIG = NULL"_qs));
        m_shown.clear();
        m_grid.selected = c.selected;
        m_store.applyToSelected(u"PHOTO"_qs, settings);
        EXPECT_EQ(m_shown, QList<int>{c.shown});
        // Every record is checked in both directions: the listed ones must have text and the
        // others must have none.
        for (qint64 index : m_grid.indexes)
            EXPECT_EQ(settingsOf(index).isEmpty(), !c.written.contains(index)) << index;
    }
}

// Records of any key take their settings: -1, 0 and 2^32 + 10 (whose low 32 bits are
// 10's); record 10, not selected, keeps none (such keys were once left unwritten
// without a word, or cut to 32 bits onto record 10).
TEST_F(ImageEditDialogTest, ApplyAllReachesRecordsOfAnyKey)
{
    addRecords(1);
    // The last key is 4294967306, which cut to 32 bits would become 10 and hit the record added
    // first. The three keys land in rows 3, 4 and 5, after record 10 in row 2.
    for (qint64 key : {qint64(-1), qint64(0), (qint64(1) << 32) + 10}) {
        ASSERT_TRUE(m_db.PrepareQuery(u"INSERT INTO CARD (INDEX_) VALUES (?)"_qs, {key}));
        m_grid.indexes << key;
    }
    m_grid.selected = {3, 4, 5};
    m_store.applyToSelected(u"PHOTO"_qs, ImageEditSettings());
    // Default settings still format to a text that isn't empty, so a written record can be told
    // from an untouched one.
    const QString written = ImageSettingsText::format(ImageEditSettings());
    EXPECT_EQ(settingsOf(-1), written);
    EXPECT_EQ(settingsOf(0), written);
    EXPECT_EQ(settingsOf((qint64(1) << 32) + 10), written);
    EXPECT_EQ(settingsOf(10), QString()) << "record 10 was not selected";
    EXPECT_TRUE(m_prompt.keys().isEmpty()) << m_prompt.keys().join(u' ').toStdString();
}

TEST_F(ImageEditDialogTest, KeysCommitBoxesAndCycleThroughTheControls)
{
    addRecords(1);
    CImageEditDlg dialog(m_sdk, m_store);
    ASSERT_EQ(dialog.LoadFieldImage(m_design, u"PHOTO"_qs, m_picture, {}), 1);
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.show();
    // Keyboard focus and the simulated keys need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *brightness = ControlIds::find<QLineEdit>(&dialog, CImageEditDlg::BrightnessEditId);
    auto *zoom = ControlIds::find<QLineEdit>(&dialog, CImageEditDlg::ZoomEditId);
    auto *rotate = ControlIds::find<QLineEdit>(&dialog, CImageEditDlg::RotateEditId);
    EXPECT_TRUE(brightness->hasFocus());

    zoom->setFocus();
    // With the old text selected, typing replaces it instead of adding to it.
    zoom->selectAll();
    QTest::keyClicks(zoom, u"12.5"_qs);
    QTest::keyClick(zoom, Qt::Key_Return);
    // Zoom is held in hundredths of a percent: 12.5 typed becomes 1250, and 10000 stands for 100
    // percent.
    EXPECT_EQ(dialog.model().controls().zoom, 1250);
    EXPECT_EQ(zoom->text(), u"12.5");
    EXPECT_TRUE(dialog.isVisible()) << "Return commits the box and presses no button";

    rotate->setFocus();
    rotate->selectAll();
    // 136 lies past 135, the midpoint between 90 and 180, and so ends as 180 in both the model and
    // the box.
    QTest::keyClicks(rotate, u"136"_qs);
    QTest::keyClick(rotate, Qt::Key_Tab);
    EXPECT_EQ(dialog.model().controls().rotation, 180) << "leaving a box by Tab commits it";
    EXPECT_EQ(rotate->text(), u"180");
    EXPECT_EQ(ControlIds::of(QApplication::focusWidget()), CImageEditDlg::SetAsSavedId);

    // Focus stands on SetAsSavedId from the Tab before. The list goes on from there and past
    // CancelId, so it also proves that Tab wraps round to the first box.
    const int order[] = {CImageEditDlg::SetAsDefaultId, CImageEditDlg::ApplyAllId, CImageEditDlg::ApplyId,
                         CImageEditDlg::CancelId, CImageEditDlg::BrightnessEditId, CImageEditDlg::ContrastEditId};
    for (int id : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(ControlIds::of(QApplication::focusWidget()), id);
    }
    auto *brightnessSlider = ControlIds::find<QSlider>(&dialog, CImageEditDlg::BrightnessSliderId);
    brightnessSlider->setValue(60);
    EXPECT_EQ(brightness->text(), u"44");
    EXPECT_EQ(brightnessSlider->value(), 60) << "the slider keeps its position (44 maps back to 58)";
    brightness->setText(u"0"_qs);
    // setText clears the line edit's modified flag, so it is set again by hand to make the text
    // look typed.
    brightness->setModified(true);
    QTest::keyClick(brightness, Qt::Key_Return);
    EXPECT_EQ(brightnessSlider->value(), 50) << "a typed 0 puts the slider at the middle";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(settingsOf(10), QString()) << "Escape stores nothing";
}

TEST_F(ImageEditDialogTest, AnEmptyTableStoresNothing)
{
    // No records were added, so the grid's current row 2 has no key behind it although the row
    // number itself looks valid.
    CImageEditDlg dialog(m_sdk, m_store);
    ASSERT_EQ(dialog.LoadFieldImage(m_design, u"PHOTO"_qs, m_picture, {}), 1);
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.show();
    button(&dialog, CImageEditDlg::ApplyId)->click();
    EXPECT_EQ(m_prompt.keys(), QStringList{u"M0068"_qs});
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
    // Starting at -1 keeps a query that never fills in the count from passing as zero rows. The
    // count also shows that Apply did not insert a record of its own.
    int rows = -1;
    ASSERT_TRUE(m_db.PrepareQueryGetInt(u"SELECT COUNT(*) FROM CARD"_qs, rows));
    EXPECT_EQ(rows, 0);
}

TEST_F(ImageEditDialogTest, RefusedFieldsAndPictures)
{
    CImageEditDlg noField(m_sdk, m_store);
    EXPECT_EQ(noField.LoadFieldImage(m_design, u"SIGNATURE"_qs, m_picture, {}), 0);
    CImageEditDlg textField(m_sdk, m_store);
    EXPECT_EQ(textField.LoadFieldImage(m_design, u"NAME"_qs, m_picture, {}), 0) << "no image element shows NAME";

    const QString broken = m_sim.file(u"broken.png"_qs);
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes begin like a PNG signature and then stop making sense. The hex escape ends at the
    // P, which is no hex digit.
    file.write("\x89PNG not really");
    file.close();
    CImageEditDlg dialog(m_sdk, m_store);
    // A broken picture does not make LoadFieldImage fail, since it still returns 1. The refusal
    // comes when the dialog is run, with exec() returning Rejected after message M0067.
    ASSERT_EQ(dialog.LoadFieldImage(m_design, u"PHOTO"_qs, broken, {}), 1);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(m_prompt.keys(), QStringList{u"M0067"_qs});
}

TEST_F(ImageEditDialogTest, AFieldNameWithAQuoteAndABlankStoresItsText)
{
    addRecords(1);
    ImageEditSettings settings;
    settings.brightness = -12;
    settings.zoom = 1250;
    // The store is called without a dialog and given the plain field name; the _CONFIG ending and
    // the quoting are its own work. Row 2 is record 10.
    ASSERT_EQ(m_store.applyToRow(2, u"it's photo"_qs, settings), ImageEditStore::Outcome::Stored);
    const QString text = settingsOf(10, u"it's photo_CONFIG"_qs);
    EXPECT_EQ(text, u"-12;0;0;1250;0;0;0;0;0;0");
    EXPECT_EQ(ImageSettingsText::parse(text), settings);
}

TEST_F(ImageEditDialogTest, Screenshots)
{
    addRecords(1);
    for (const char *language : {"eng", "jpn"}) {
        SCOPED_TRACE(language);
        LanguagePack pack;
        // English needs no pack, so for "eng" the pack stays as constructed.
        if (QByteArray(language) == "jpn")
            ASSERT_TRUE(pack.load(TestPaths::japanesePack()).ok());
        // The design's 300 x 400 frame has to be scaled down in the smaller window and fits at 1:1
        // in the larger one, which the displayScale check below confirms.
        for (const auto &[name, size] : {std::pair{"scaled", QSize(330, 520)}, std::pair{"one-to-one", QSize(560, 760)}}) {
            CImageEditDlg dialog(m_sdk, m_store);
            ASSERT_EQ(dialog.LoadFieldImage(m_design, u"PHOTO"_qs, m_picture, {}), 1);
            // The size is set before OnInitDialog, so that the preview is laid out for this
            // window.
            dialog.resize(size);
            ASSERT_TRUE(dialog.OnInitDialog());
            dialog.show();
            // Zoomed past the frame and turned, so the dimmed outside shows.
            ControlIds::find<QSlider>(&dialog, CImageEditDlg::ZoomSliderId)->setValue(15000);
            ControlIds::find<QSlider>(&dialog, CImageEditDlg::RotateSliderId)->setValue(90);
            const QImage shot = WidgetShot::save(&dialog, u"image_edit_%1_%2"_qs.arg(QString::fromLatin1(name),
                                                                                       QString::fromLatin1(language)));
            const QRect frame = dialog.model().frameRect();
            EXPECT_EQ(dialog.model().displayScale() < 10000, QByteArray(name) == "scaled");
            EXPECT_FALSE(frame.isEmpty());
            EXPECT_GE(dialog.width(), 306);
            EXPECT_GE(dialog.height(), 374);
            ASSERT_FALSE(shot.isNull());
        }
        // At its smallest every caption fits and no two controls overlap.
        CImageEditDlg smallest(m_sdk, m_store);
        ASSERT_EQ(smallest.LoadFieldImage(m_design, u"PHOTO"_qs, m_picture, {}), 1);
        smallest.show();
        smallest.resize(306, 374);
        ASSERT_TRUE(smallest.OnInitDialog());
        QList<QWidget *> controls;
        // Only visible buttons, labels, boxes and sliders are gathered. A container widget would
        // overlap its own children and fail the check for no reason.
        for (QWidget *w : smallest.findChildren<QWidget *>()) {
            if (w->isVisible() && (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLabel *>(w)
                                   || qobject_cast<QLineEdit *>(w) || qobject_cast<QSlider *>(w)))
                controls << w;
        }
        // A minimum count keeps the checks below from passing on an empty or shortened list.
        ASSERT_GE(controls.size(), 17);
        for (QWidget *w : controls) {
            // For labels and buttons the size hint covers the caption, so a narrower widget would
            // cut its text. Boxes and sliders have no caption to check.
            if (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w))
                EXPECT_GE(w->width(), w->sizeHint().width()) << w->metaObject()->className();
            for (QWidget *other : controls) {
                if (other != w)
                    EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                        << w->metaObject()->className() << " " << other->metaObject()->className();
            }
        }
    }
}

TEST(RecordGridSelectionTest, ReadsTheRecordGrid)
{
    SpreadList grid;
    grid.setRows(8);
    grid.setFixedRows(2);
    grid.setSelectionMode(3);
    // The current row 4 is left out of the selection on purpose, to show that the two are read
    // separately.
    grid.setRow(4);
    grid.SetIsSelected(3, true);
    grid.SetIsSelected(6, true);
    // The callback turns rows into keys, here 100 + row, so row 6 must come back as 106 and header
    // row 1 as nullopt.
    const RecordGridSelection selection(grid, [](int row) -> std::optional<qint64> {
        if (row >= 2)
            return 100 + row;
        return std::nullopt;
    });
    EXPECT_EQ(selection.currentRow(), 4);
    EXPECT_EQ(selection.rowCount(), 8);
    EXPECT_EQ(selection.selectedRows(), (QList<int>{3, 6}));
    EXPECT_EQ(selection.recordIndex(6), 106);
    EXPECT_EQ(selection.recordIndex(1), std::nullopt);
}
