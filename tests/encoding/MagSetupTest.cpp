/*
 * Opens the magnetic setup dialog on a design held in memory, drives its widgets by their numeric
 * ids and reads the result back from the design's track records. Data goes in through the records
 * before a dialog is opened, since the dialog fills its widgets from them, and comes out after it
 * closes or a button is clicked. The encoding switches and a counter for the encode callback live
 * in the same fixture. A derived fixture drives a single track editor with no dialog around it,
 * where typing, pasting and grouping change the design's cells at once.
 */
#include "PluginManagerFakes.h"

#include "document/DesignState.h"
#include "document/FieldList.h"
#include "document/designfile/MagTrackRecord.h"
#include "document/designfile/MagTracks.h"
#include "encoding/ui/CDlgMagEdit.h"
#include "encoding/ui/CInputWidget.h"

#include "ProgramTexts.h"
#include "TempFolder.h"
#include "WidgetShot.h"
#include "TestPaths.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QStringList itemsOf(const QComboBox *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

class MagSetupTest : public ::testing::Test
{
protected:
    void SetUp() override { MagTracks::ensure(m_design); }
    // The callback keeps a pointer to the fixture, so a dialog must not outlive it; the tests hold
    // each one in a local variable.
    std::unique_ptr<CDlgMagEdit> open(int deviceType, const QString &printer = u"Corvel VANTA-31 Card Printer"_s)
    {
        CDlgMagEdit::Setup setup;
        setup.deviceType = deviceType;
        setup.printerName = printer;
        setup.project = &m_project;
        setup.encodeNow = [this] { ++m_encodings; };
        return std::make_unique<CDlgMagEdit>(m_design, setup);
    }
    template<typename T>
    static T *child(QWidget *dialog, int id)
    {
        // Widgets carry their number as object name. A wrong number or a wrong widget type gives
        // nullptr, which the callers use unchecked, so changing an id in the dialog means changing
        // it here too.
        return dialog->findChild<T *>(QString::number(id));
    }
    // Returns the record itself: what a test sets before open() is what the dialog reads, and what
    // closing writes can be checked through it.
    MagTrackRecord &track(int number) { return MagTracks::track(m_design, number); }

    DesignState m_design;
    TempFolder m_folder;
    // Must stay below m_folder, because members are built in declaration order and this one asks
    // the folder for its path.
    FakeProject m_project{m_folder.file(u"card.vdq"_s)};
    int m_encodings = 0;
};

} // namespace

TEST_F(MagSetupTest, DeviceTypesChooseCoercivitiesAndFormats)
{
    const struct
    {
        const char *name;
        int deviceType;
        bool jisAtStart;
        QStringList coercivities;
        // The item data of the last entry, Auto. It moves with the length of the list: 3 behind
        // Low, High and Super, 2 where Super is missing.
        int autoValue;
        bool formatsEnabled;
        int iso1Format; // after Apply with ISO 1 (or JIS) on
    } cases[] = {
        {"type 1", 1, false, {u"Low"_s, u"High"_s, u"Super"_s, u"Auto"_s}, 3, true, 0},
        {"type 2: no Super, lists empty", 2, false, {u"Low"_s, u"High"_s, u"Auto"_s}, 2, false, -1},
        {"type 4 with JIS at start fills the lists", 4, true, {u"Low"_s, u"High"_s, u"Auto"_s}, 2, false, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one design, and accept() wrote the previous case into it, so the tracks
        // start afresh before JIS is set.
        MagTracks::ResetMagTracks(m_design);
        track(0).enabled = c.jisAtStart ? 1 : 0;
        auto dialog = open(c.deviceType);
        auto *coercivity = child<QComboBox>(dialog.get(), 1695);
        EXPECT_EQ(itemsOf(coercivity), c.coercivities);
        EXPECT_EQ(coercivity->itemData(coercivity->count() - 1).toInt(), c.autoValue);
        EXPECT_EQ(child<QComboBox>(dialog.get(), 1700)->isEnabled(), c.formatsEnabled);
        EXPECT_EQ(child<QLineEdit>(dialog.get(), 1852)->isEnabled(), c.formatsEnabled);
        // Without JIS at the start no track is on, so ISO 1 is clicked on to make its format count
        // when the dialog is applied.
        if (!c.jisAtStart)
            child<QCheckBox>(dialog.get(), 1665)->click();
        dialog->accept();
        // This local hides the fixture's track() method, which is why the next checks call
        // MagTracks::track by its full name.
        const int track = c.jisAtStart ? 0 : 1;
        EXPECT_EQ(MagTracks::track(m_design, track).enabled, 1);
        // In the type 2 case the format lists are empty and the stored format is -1, the same
        // number an empty QComboBox gives as its current index.
        EXPECT_EQ(MagTracks::track(m_design, track).format, c.iso1Format);
    }
    // Only the VANTA-60 family offers the Ballys standard.
    auto sixty = open(6, u"Corvel VANTA-60 Card Printer"_s);
    EXPECT_EQ(itemsOf(child<QComboBox>(sixty.get(), 1701)), (QStringList{u"ISO"_s, u"ISO Ballys"_s}));
}

TEST_F(MagSetupTest, JisAndIsoTracksExcludeEachOther)
{
    // Both ISO tracks start enabled, so one click on JIS has to clear two boxes.
    track(1).enabled = 1;
    track(2).enabled = 1;
    auto dialog = open(1);
    auto *mode = child<QComboBox>(dialog.get(), 1696);
    EXPECT_EQ(itemsOf(mode), (QStringList{u"Normal"_s, u"Bitmode"_s}));

    child<QCheckBox>(dialog.get(), 1664)->click(); // JIS on
    EXPECT_FALSE(child<QCheckBox>(dialog.get(), 1665)->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dialog.get(), 1666)->isChecked());
    EXPECT_EQ(itemsOf(mode), QStringList{u"Normal"_s});

    child<QCheckBox>(dialog.get(), 1664)->click(); // JIS off: Bitmode offered again
    mode->setCurrentIndex(1);
    // QComboBox sends activated for a user's choice, not for setCurrentIndex, so the signal is
    // sent by hand to make the dialog react.
    Q_EMIT mode->activated(1);
    EXPECT_EQ(itemsOf(child<QComboBox>(dialog.get(), 1700)), QStringList{u"Bits"_s});
    EXPECT_EQ(dialog->editor(1)->mode(), 1);

    child<QCheckBox>(dialog.get(), 1664)->click(); // JIS on again
    mode->setCurrentIndex(0);
    child<QCheckBox>(dialog.get(), 1665)->click(); // ISO 1 unchecks JIS
    EXPECT_FALSE(child<QCheckBox>(dialog.get(), 1664)->isChecked());
}

// Traced by case: "7g1" loses the g and leaves 71; "ff" is 255, above the seven-bit limit of 0x7F,
// and falls back to 30; "zz" has no hexadecimal digit and falls back as well. An empty field stays
// empty and means 0, no fill character.
TEST_F(MagSetupTest, FillCharacterIsForcedIntoSevenBits)
{
    const struct
    {
        QString typed;
        QString shown;
        int character; // after Apply
    } cases[] = {
        {u"7g1"_s, u"71"_s, 0x71},
        {u"ff"_s, u"30"_s, 0x30},
        {u"zz"_s, u"30"_s, 0x30},
        {QString(), QString(), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        auto dialog = open(1);
        auto *fill = child<QLineEdit>(dialog.get(), 1755);
        fill->setText(c.typed);
        // setText does not send editingFinished, and the correction is expected after that signal,
        // so the test sends it itself.
        Q_EMIT fill->editingFinished();
        EXPECT_EQ(fill->text(), c.shown);
        dialog->reject(); // closing any way applies the settings
        // One field serves all four tracks. The design is not reset between cases, so the last
        // case also shows that an empty field overwrites the 0x30 left by the one before.
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(track(t).fillCharacter, c.character);
    }
}

TEST_F(MagSetupTest, ClosingWritesTheTracksAndSwitchedOffTracksTakeTheirDefaults)
{
    // Track 2 is the one left on; tracks 1 and 3 stay off, to show what closing does to each sort.
    track(2).enabled = 1;
    track(2).density = 150;
    m_project.m_switches.magnetic = 1;
    auto dialog = open(1);
    EXPECT_EQ(child<QLineEdit>(dialog.get(), 1853)->text(), u"150"_s);
    QTest::keyClicks(dialog->editor(2), u"12"_s);
    // Track 1 is off, so this text must not reach its record: the density checked below is the
    // default 210, not -5.
    child<QLineEdit>(dialog.get(), 1852)->setText(u"-5"_s);
    child<QLineEdit>(dialog.get(), 1853)->setText(u"abc"_s);
    dialog->reject();
    EXPECT_EQ(track(2).enabled, 1);
    // Track 2 is on, so its own text is used, and "abc" converts to 0 instead of leaving the
    // earlier 150.
    EXPECT_EQ(track(2).density, 0); // not a number
    EXPECT_EQ(track(2).cells[0].character, u'1');
    EXPECT_EQ(track(2).cells[2].character, u' '); // empty cells become spaces
    EXPECT_EQ(track(1).enabled, 0);
    EXPECT_EQ(track(1).density, 210);
    EXPECT_EQ(track(1).format, 0);
    EXPECT_EQ(track(3).format, 2);
    EXPECT_EQ(m_project.switches().magnetic, 1);

    auto again = open(1);
    // The button runs the encodeNow callback from the setup, which adds one to m_encodings.
    child<QPushButton>(again.get(), 1066)->click();
    EXPECT_EQ(m_encodings, 1);
    child<QPushButton>(again.get(), 1318)->click(); // Reset
    // Reset acts on the design while the dialog is still open. Cells go back to 0, the empty mark,
    // and not to the spaces that closing writes, and the project's magnetic switch goes off with
    // the tracks.
    EXPECT_EQ(track(2).enabled, 0);
    EXPECT_EQ(track(2).cells[0].character, 0);
    EXPECT_EQ(m_project.switches().magnetic, 0);
}

TEST_F(MagSetupTest, EscapeInATrackEditorClosesTheDialogAndKeepsTheTyping)
{
    track(1).enabled = 1;
    auto dialog = open(1);
    // The dialog has to be visible first, or the isVisible check after Escape would pass without
    // anything having closed.
    dialog->show();
    QTest::keyClicks(dialog->editor(1), u"AB"_s);
    // The key is sent to the editor, not to the dialog, so the editor has to let it through for
    // the dialog to close.
    QTest::keyClick(dialog->editor(1), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(track(1).cells[1].character, u'B');
}

// Works on a bare editor bound to the fixture's design. No closing step is needed before the cells
// are read.
class InputWidgetTest : public MagSetupTest
{
protected:
    // An editor of the track, wide enough for the given number of cells.
    std::unique_ptr<CInputWidget> editor(int trackNumber, int visibleCells = 20)
    {
        auto widget = std::make_unique<CInputWidget>(m_design, trackNumber, track(trackNumber).cellCount);
        // The distance between the left edges of two neighbouring cells, so any gap between them
        // is included.
        const int pitch = widget->cellRect(1).left() - widget->cellRect(0).left();
        // Half a cell is added so that rounding cannot cost the last whole cell: for 20 cells the
        // widget is 20.5 pitches wide.
        widget->resize(pitch * visibleCells + pitch / 2, widget->sizeHint().height());
        widget->show();
        widget->setFocus();
        return widget;
    }
    // Reads the start of the track as the text built from its cells, which is easier to compare
    // than single cells.
    QString cells(int trackNumber, int count) { return MagTracks::track(m_design, trackNumber).BuildTrackData(m_design).left(count); }

    ProgramTexts m_texts{0}; // the context menu's item texts
};

TEST_F(InputWidgetTest, RulerNumbersAndThumb)
{
    auto iso1 = editor(1, 20);
    EXPECT_EQ(iso1->rulerNumbers(), (QList<int>{1, 5, 10, 15, 20}));
    // End moves the view to the end of the track, so the last number on the ruler goes from 20 to
    // 76.
    QTest::keyClick(iso1.get(), Qt::Key_End);
    EXPECT_EQ(iso1->rulerNumbers().last(), 76);
    EXPECT_EQ(iso1->thumbColour(), QColor(0x18, 0x9A, 0xE9));

    const QColor idle(0xBA, 0xD0, 0xDE);
    const QColor active(0x18, 0x9A, 0xE9);
    auto wholeIso2 = editor(2, 38); // all 37 cells fit, yet the thumb stays active
    EXPECT_EQ(wholeIso2->thumbColour(), active);
    auto wholeIso3 = editor(3, 110);
    EXPECT_EQ(wholeIso3->thumbColour(), idle);
}

// Track 1 drops % and ? and stores letters in upper case, track 2 drops ; and ? but keeps =, and
// track 0 keeps lower case as typed.
TEST_F(InputWidgetTest, TypedCharactersFollowTheTrackAlphabet)
{
    const struct
    {
        int trackNumber;
        QString typed;
        QString stored;
    } cases[] = {
        {1, u"a%b?1"_s, u"AB1"_s},
        {2, u"1;2=3"_s, u"12=3"_s},
        {0, u"ab"_s, u"ab"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        auto widget = editor(c.trackNumber);
        QTest::keyClicks(widget.get(), c.typed);
        EXPECT_EQ(cells(c.trackNumber, int(c.stored.size())), c.stored);
        // The anchor is a zero-based cell index standing after the last stored character. "a%b?1"
        // stores three characters and leaves it at 3, so a refused key does not move it.
        EXPECT_EQ(widget->anchor(), c.stored.size());
    }
}

TEST_F(InputWidgetTest, CopyPasteAndDelete)
{
    auto widget = editor(2);
    QApplication::clipboard()->setText(u"12ab34"_s);
    // The letters are skipped without leaving holes: "12ab34" fills cells 0 to 3 with 1234.
    QTest::keyClick(widget.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(cells(2, 4), u"1234"_s);

    // Copy stops at the first empty cell.
    widget->setSelection(2, 8);
    QTest::keyClick(widget.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), u"34"_s);

    // Shift+Delete copies, then clears.
    widget->setSelection(0, 1);
    QTest::keyClick(widget.get(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), u"12"_s);
    EXPECT_EQ(track(2).cells[0].character, 0);
    // Clearing cells 0 and 1 does not pull the later ones to the left; the 3 stays in cell 2.
    EXPECT_EQ(track(2).cells[2].character, u'3');

    // A paste of 5,000 characters fills the track and stops at its last cell.
    widget->setSelection(0, 0);
    QApplication::clipboard()->setText(QString(5000, u'7'));
    QTest::keyClick(widget.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(cells(2, 37), QString(37, u'7'));
    // Track 2 has 37 cells, so the anchor rests on index 36 and not one past the end.
    EXPECT_EQ(widget->anchor(), 36);
}

TEST_F(InputWidgetTest, BindingAGroupToAFieldAndUnbinding)
{
    FieldList::add(m_design, createOwned<CGFld>(7, u"CARDNO"_s, u"4711"_s));
    auto widget = editor(1);
    // Field commands count from FieldCommandBase along this list, so the base value itself stands
    // for field 7.
    widget->setBindableFields({7});
    widget->setSelection(2, 7); // cells 3-8
    std::unique_ptr<QMenu> menu(widget->contextMenu());
    QStringList items;
    for (QAction *action : menu->actions())
        items << action->text();
    EXPECT_EQ(items, (QStringList{u"Group Cells"_s, u"Ungroup Cells"_s, u"Field"_s}));

    widget->runCommand(CInputWidget::FieldCommandBase);
    // The first cell of a group carries the field, the length and the value's first character; the
    // others point back to it through groupStart. Selecting 2 to 7 gives a length of 7 - 2 + 1 =
    // 6.
    const _tagMagCellInfoProperty &head = track(1).cells[2];
    EXPECT_EQ(head.fieldId, 7);
    EXPECT_EQ(head.groupLength, 6);
    EXPECT_EQ(head.character, u'4');
    EXPECT_EQ(track(1).cells[7].groupStart, 2);

    widget->setSelection(2, 7);
    widget->runCommand(CInputWidget::CommandUnbind);
    // An unbound cell has field -1 and is a group of length 1, so a length of 1 means ungrouped,
    // not 0.
    EXPECT_EQ(track(1).cells[2].fieldId, -1);
    EXPECT_EQ(track(1).cells[2].groupLength, 1);
    EXPECT_EQ(track(1).cells[2].character, 0);

    // Ctrl+Delete ungroups a plain group as it clears it.
    widget->setSelection(10, 12);
    widget->runCommand(CInputWidget::CommandGroup);
    EXPECT_EQ(track(1).cells[10].groupLength, 3);
    QTest::keyClick(widget.get(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(track(1).cells[10].groupLength, 1);
}

TEST_F(MagSetupTest, DialogOnScreen)
{
    FieldList::add(m_design, createOwned<CGFld>(7, u"CARDNO"_s, u"4711"_s));
    track(1).enabled = 1;
    // The second argument is the last cell, not a count: cells 4 to 11 form a group of eight, with
    // cell 4 as its head.
    MagTracks::track(m_design, 1).GroupCells(4, 11);
    track(1).cells[4].fieldId = 7;
    // Writes the cells directly, past the editor's alphabet, which would refuse the % when typed.
    for (int i = 0; i < 4; ++i)
        track(1).cells[size_t(i)].character = u"%B12"_s.at(i).unicode();
    ForEachShotLanguage(TestPaths::japanesePack(), [this](const QString &language) {
        const bool japanese = language == u"jpn";
        for (const int deviceType : {2, 6}) {
            SCOPED_TRACE(deviceType);
            auto dialog = open(deviceType, deviceType == 6 ? u"Corvel VANTA-60 Card Printer"_s : QString());
            dialog->show();
            EXPECT_EQ(dialog->windowTitle(), japanese ? u"磁気設定"_s : u"Magnetic Setup"_s);
            // Type and language are both in the name, as in magnetic_setup_type2_jpn, so no round
            // overwrites another's picture.
            const QString name = QStringLiteral("magnetic_setup_type%1%2").arg(deviceType).arg(u"_"_s + language);
            EXPECT_FALSE(WidgetShot::save(dialog.get(), name).isNull());
            // Closing writes into the shared design, so the later rounds open on what the earlier
            // ones stored.
            dialog->reject();
        }
    });
}
