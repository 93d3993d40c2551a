/*
 * Works the encoding field dialog the way an operator would: rows are ticked and filled in the
 * grid, then OK, Reset or Cancel is used. The outcome is read from the recorded prompts, the
 * project's switches, the encoding record and the number of saves asked of the host. The fixture
 * replaces project, host, menus and message boxes with fakes, so a test can make a save fail or
 * look at a refusal without a person answering. One plain test covers the block list and key
 * helpers without a dialog.
 */
#include "PluginManagerFakes.h"

#include "encoding/ui/CEncodingFieldDlg.h"
#include "encoding/ui/EncodingCardKinds.h"
#include "encoding/ui/EncodingFieldHost.h"
#include "foundation/controls/ui/SpreadList.h"

#include "RecordingPrompt.h"
#include "WidgetShot.h"
#include "ProgramTexts.h"
#include "TempFolder.h"
#include "TestPaths.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace EncodingCardKinds;
using Col = CEncodingFieldDlg::Column;

namespace {

// Stands in for the dialog's surroundings. Tests set the field names and the save result
// beforehand and read the counters afterwards.
class FakeFieldHost : public EncodingFieldHost
{
public:
    QStringList textFields() const override { return fields; }
    bool saveProjectFile() override
    {
        // Counted before the result is returned, so a failed save counts as well.
        ++saves;
        return saveSucceeds;
    }
    PluginMenus *menus() override { return &popups; }

    QStringList fields;
    bool saveSucceeds = true;
    int saves = 0;
    FakeMenus popups;
};

// Member order matters: m_prompts takes the address of m_prompt, and m_project a path inside
// m_folder, so each source is declared first and destroyed later.
class EncodingFieldDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder.write(u"card.vdq"_s, "[DB]\r\nName=card\r\n");
        m_manager->setProject(&m_project);
        m_manager->setProgramFolder(TestPaths::programDir());
        // Twelve fields leave enough rows for the case that ticks eleven. Grid row n shows FIELDn.
        for (int i = 0; i < 12; ++i)
            m_host.fields << QStringLiteral("FIELD%1").arg(i + 1);
    }
    std::unique_ptr<CEncodingFieldDlg> open(int kind, bool user, bool startAfresh = false)
    {
        // Tests that read back an earlier profile leave startAfresh false. The dialog is given the
        // fixture's manager and host, so it must not outlive the test.
        return std::make_unique<CEncodingFieldDlg>(*m_manager, m_host, kind, user, startAfresh);
    }
    static void use(CEncodingFieldDlg &dialog, int row, const QString &type = {}, const QString &key = {})
    {
        // As the grid's editors leave the cells: the dialog hears of each edit.
        SpreadList *grid = dialog.grid();
        // Ticks the row first, then sets type and key, sending afterEdit after each cell because
        // the cells are set from code here.
        grid->SetCellChecked(row, Col::ColUse, FlexGrid::Checked);
        Q_EMIT grid->afterEdit(row, Col::ColUse);
        if (!type.isEmpty()) {
            grid->setTextMatrix(row, Col::ColType, type);
            Q_EMIT grid->afterEdit(row, Col::ColType);
        }
        // Unlike the type, an empty key is written too, so a call without one blanks the key cell.
        grid->setTextMatrix(row, Col::ColKey, key);
        Q_EMIT grid->afterEdit(row, Col::ColKey);
    }
    // The OK button is found by its object name. The click is handled before click() returns, so
    // callers can check result() at once.
    static void pressOk(CEncodingFieldDlg &dialog) { dialog.findChild<QPushButton *>(u"1"_s)->click(); }

    ProgramTexts m_texts{0};
    RecordingPrompt m_prompt;
    Prompts::ScopedService m_prompts{&m_prompt};
    ScopedPluginManager m_manager;
    TempFolder m_folder;
    FakeProject m_project{m_folder.file(u"card.vdq"_s)};
    FakeFieldHost m_host;
};

} // namespace

TEST(EncodingCardKindsTest, BlockListsAndKeys)
{
    // Classic 1K: every block but block 0 and the sector trailers.
    QStringList classic1k;
    // Each sector has four blocks and its last one, 3, 7 and so on up to 63, is the trailer. That
    // leaves 47 of the blocks 1 to 63, the last being 62.
    for (int block = 1; block < 64; ++block) {
        if (block % 4 != 3)
            classic1k << QString::number(block);
    }
    EXPECT_EQ(startBlocks(1, true), classic1k);
    EXPECT_EQ(startBlocks(1, true).mid(0, 6), (QStringList{u"1"_s, u"2"_s, u"4"_s, u"5"_s, u"6"_s, u"8"_s}));
    EXPECT_EQ(startBlocks(1, true).last(), u"62"_s);
    EXPECT_EQ(startBlocks(11, true).first(), u"4"_s);
    EXPECT_EQ(startBlocks(11, true).last(), u"44"_s);
    // With false as the second argument, or for kind 0, the list shrinks to block 1 alone.
    EXPECT_EQ(startBlocks(1, false), QStringList{u"1"_s});
    EXPECT_EQ(startBlocks(0, true), QStringList{u"1"_s});

    // Characters that are not hex digits are dropped, letters become capitals, and the rest is cut
    // at the maximum: the second key has sixteen valid digits, of which eight stay. A key with no
    // valid digit becomes empty.
    const struct
    {
        const char *typed;
        int maximum;
        const char *kept;
    } keys[] = {
        {"ff:a0-b1 c2", 510, "FFA0B1C2"},
        {"0123456789abcdefXYZ", 8, "01234567"},
        {"zz", 12, ""},
    };
    for (const auto &k : keys) {
        SCOPED_TRACE(k.typed);
        EXPECT_EQ(FilterHexKey(QString::fromLatin1(k.typed), k.maximum), QString::fromLatin1(k.kept));
    }
    // Lengths count hex digits, two to a byte, so 12 stands for six bytes and 8 for four.
    EXPECT_EQ(fixedKeyLength(1, true), 12);
    EXPECT_EQ(fixedKeyLength(11, true), 8);
    EXPECT_EQ(fixedKeyLength(11, false), 0);
}

// The first dialog is destroyed at the end of the inner block, so the second one can show only
// what was stored, not what was left in a grid.
TEST_F(EncodingFieldDlgTest, OkWritesTheProfileThatTheNextOpeningShows)
{
    {
        auto dialog = open(EncInfo::KindContactless, false, true);
        EXPECT_EQ(dialog->windowTitle(), u"Set Encoding Field"_s);
        auto *cards = dialog->findChild<QComboBox *>(u"1537"_s);
        ASSERT_EQ(cards->count(), 14);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand.
        cards->setCurrentIndex(1);
        Q_EMIT cards->activated(1);
        // Entries are separated by bars. After -1 come the start blocks of the chosen card, with
        // trailer block 3 skipped.
        EXPECT_EQ(dialog->grid()->GetColComboList(Col::ColEnd).section(u'|', 0, 3), u"-1|1|2|4"_s);
        // Typed in small letters with the full 12 digits this card needs; the reopened grid shows
        // it in capitals.
        use(*dialog, 2, u"Write"_s, u"a1b2c3d4e5f6"_s);
        dialog->grid()->setTextMatrix(2, Col::ColStart, u"4"_s);
        dialog->grid()->setTextMatrix(2, Col::ColEnd, u"6"_s);
        use(*dialog, 5, u"Read"_s);
        pressOk(*dialog);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_TRUE(m_prompt.requests().isEmpty());
    }
    EXPECT_EQ(m_host.saves, 1);
    EXPECT_EQ(m_project.switches().rf, 1);
    // Two rows were ticked, but only the Write row counts as an input; the Read row does not.
    EXPECT_EQ(m_manager->m_encInfo.inputCount, 1);

    auto reopened = open(EncInfo::KindContactless, false);
    SpreadList *grid = reopened->grid();
    EXPECT_EQ(reopened->findChild<QComboBox *>(u"1537"_s)->currentIndex(), 1);
    EXPECT_TRUE(grid->IsCellChecked(2, Col::ColUse));
    EXPECT_EQ(grid->textMatrix(2, Col::ColKey), u"A1B2C3D4E5F6"_s);
    EXPECT_EQ(grid->textMatrix(2, Col::ColStart), u"4"_s);
    EXPECT_EQ(grid->textMatrix(2, Col::ColEnd), u"6"_s);
    EXPECT_EQ(grid->textMatrix(5, Col::ColType), u"Read"_s);
    // A Read row has a check box in this column, here unticked, while a Write row has none at all.
    EXPECT_EQ(grid->cellChecked(5, Col::ColRead), int(FlexGrid::Unchecked));
    EXPECT_EQ(grid->cellChecked(2, Col::ColRead), int(FlexGrid::NoCheckBox));
    EXPECT_FALSE(grid->IsCellChecked(3, Col::ColUse));
}

// Each case breaks one rule and must end the same way: a single message, the dialog not accepted,
// nothing saved.
TEST_F(EncodingFieldDlgTest, RefusedEntriesKeepTheDialogOpenWithTheirMessage)
{
    const struct
    {
        const char *name;
        std::function<void(CEncodingFieldDlg &)> enter;
        QString expectedKey;  // message key of the box, or empty for a text of the dialog
        QString expectedText; // start of the box's text
    } cases[] = {
        {"eleven checked rows",
         [](CEncodingFieldDlg &d) {
             for (int row = 1; row <= 11; ++row)
                 use(d, row, u"Write"_s);
         },
         {}, u"Encoding fields exceed"_s},
        {"key of the wrong length for the card kind",
         [](CEncodingFieldDlg &d) {
             // ABCD is two whole bytes, so it passes the half-byte rule and fails only on the 12
             // digits that this card kind asks for.
             d.findChild<QComboBox *>(u"1537"_s)->setCurrentIndex(1);
             use(d, 1, u"Write"_s, u"ABCD"_s);
         },
         {}, u"Key must be empty or exactly 12"_s},
        {"key of half a byte",
         [](CEncodingFieldDlg &d) { use(d, 1, u"Write"_s, u"ABC"_s); }, {}, u"Key must use complete"_s},
        {"reversed block range",
         [](CEncodingFieldDlg &d) {
             // Start 8 lies after end 5. This refusal has a message key of its own, while the
             // other cases are told apart by their text.
             use(d, 1, u"Write"_s);
             d.grid()->setTextMatrix(1, Col::ColStart, u"8"_s);
             d.grid()->setTextMatrix(1, Col::ColEnd, u"5"_s);
         },
         u"M0092"_s, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that the count of one below belongs to this case alone.
        m_prompt.clear();
        auto dialog = open(EncInfo::KindContactless, false, true);
        c.enter(*dialog);
        // Taken after the dialog is open, so that a change made by opening it is not mistaken for
        // one made by OK.
        const EncodingSwitches before = m_project.switches();
        pressOk(*dialog);
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        // Asserted, not merely expected, because first() on an empty list is not allowed.
        ASSERT_EQ(m_prompt.requests().size(), 1);
        const PromptRequest request = m_prompt.requests().first();
        // The dialog's own texts travel as the first argument of the request, so only their
        // beginning is compared.
        if (c.expectedKey.isEmpty())
            EXPECT_TRUE(request.arguments.value(0).startsWith(c.expectedText)) << request.arguments.value(0).toStdString();
        else
            EXPECT_EQ(request.messageKey, c.expectedKey);
        // The switches are as before and the operator's entries stay in the grid.
        EXPECT_EQ(m_project.switches(), before);
        EXPECT_TRUE(dialog->grid()->IsCellChecked(1, Col::ColUse));
        EXPECT_EQ(m_host.saves, 0);
    }
}

// The entries themselves are valid here and only the host's save fails, so the refusal comes after
// the checks and after the profile is written.
TEST_F(EncodingFieldDlgTest, AProjectThatCannotBeSavedKeepsTheDialogOpen)
{
    m_host.saveSucceeds = false;
    auto dialog = open(EncInfo::KindContact, false, true);
    use(*dialog, 4);
    pressOk(*dialog);
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(m_prompt.keys(), QStringList{u"M0109"_s});
    // The profile sections were written before the save failed.
    EXPECT_EQ(m_manager->m_encInfo.inputCount, 1);
    EXPECT_TRUE(dialog->grid()->IsCellChecked(4, Col::ColUse));
}

// Stores FIELD1 and FIELD2 as used, then opens that profile again and unticks row 1 and ticks row
// 3, once without and once with Reset.
TEST_F(EncodingFieldDlgTest, UncheckedRowsOfTheOldProfileStayUnlessReset)
{
    {
        auto dialog = open(EncInfo::KindContact, false, true);
        use(*dialog, 1);
        use(*dialog, 2);
        pressOk(*dialog);
        ASSERT_EQ(dialog->result(), QDialog::Accepted);
    }
    // The pass without Reset runs first, straight on the profile that OK stored above.
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "after Reset" : "without Reset");
        auto dialog = open(EncInfo::KindContact, false);
        if (reset)
            dialog->findChild<QPushButton *>(u"1318"_s)->click();
        // Reset has already cleared row 2 in the second pass, so row 3 is the only one left ticked
        // there. Without it row 2 keeps its stored tick.
        dialog->grid()->SetCellChecked(1, Col::ColUse, FlexGrid::Unchecked);
        dialog->grid()->SetCellChecked(3, Col::ColUse, FlexGrid::Checked);
        // Called directly instead of through OK, so the record can be examined without the host
        // being asked to save.
        ASSERT_TRUE(dialog->WriteProfile());
        const EncInfo &written = dialog->record();
        // A plus marks an input in use and a minus one that is kept in the record but switched
        // off.
        QStringList names;
        for (int i = 0; i < written.inputCount; ++i)
            names << written.inputs[size_t(i)].name + (written.inputUse[size_t(i)] ? u"+"_s : u"-"_s);
        // Without Reset the old rows are written, FIELD1 with its use flag cleared.
        EXPECT_EQ(names, reset ? QStringList{u"FIELD3+"_s}
                               : (QStringList{u"FIELD1-"_s, u"FIELD2+"_s, u"FIELD3+"_s}));
    }
}

// The row ticked before cancelling was never written, so the profile still counts as empty.
// Cancelling must undo the switch, untick the menu entry and clear the grid.
TEST_F(EncodingFieldDlgTest, CancelOnAnEmptyProfileSwitchesTheKindOff)
{
    auto dialog = open(EncInfo::KindContactless, true, true);
    EXPECT_EQ(m_project.switches().rfPlugin, 1);
    use(*dialog, 1, u"Write"_s);
    // reject() closes the dialog but the unique_ptr still owns it, so its grid can be read below.
    dialog->reject();
    EXPECT_EQ(m_project.switches().rfPlugin, 0);
    EXPECT_EQ(m_host.popups.unchecked, std::vector<int>{PluginMenus::ContactlessPopup});
    EXPECT_FALSE(dialog->grid()->IsCellChecked(1, Col::ColUse));
}

TEST_F(EncodingFieldDlgTest, UserPluginOffersItsCardTypes)
{
    // The plug-in's name and switch are set before the default profile is written, and the dialog
    // is opened without startAfresh, on that prepared state.
    m_manager->RefreshPluginMenus();
    m_manager->m_rfName = u"TRV Encoding Sample"_s;
    m_project.m_switches.rfPlugin = 1;
    m_manager->WriteDefaultProfile();
    auto dialog = open(EncInfo::KindContactless, true);
    EXPECT_EQ(dialog->windowTitle(), u"Set Encoding Field (User Plug-in)"_s);
    auto *cards = dialog->findChild<QComboBox *>(u"1537"_s);
    QStringList offered;
    for (int i = 0; i < cards->count(); ++i)
        offered << cards->itemText(i);
    // With the user plug-in the list holds just these three card types, not the 14 entries offered
    // without it.
    EXPECT_EQ(offered, (QStringList{u"Q5"_s, u"ATA5575"_s, u"SIC7888"_s}));
    EXPECT_TRUE(dialog->findChild<QWidget *>(u"1709"_s)->isEnabled());
}

// Takes a picture of the dialog for both kinds in each language, and checks the title and the
// encoding type list on the way.
TEST_F(EncodingFieldDlgTest, DialogOnScreen)
{
    // Both kinds on in the project file: the encoding type list offers both.
    m_project.m_switches.ic = 1;
    m_project.m_switches.rf = 1;
    m_manager->WriteDefaultProfile();
    ForEachShotLanguage(TestPaths::japanesePack(), [this](const QString &language) {
        const bool japanese = language == u"jpn";
        for (const int kind : {EncInfo::KindContact, EncInfo::KindContactless}) {
            SCOPED_TRACE(kind == EncInfo::KindContact ? "contact" : "contactless");
            // Built anew inside the callback, so its texts are created while the language of this
            // round is in force.
            auto dialog = open(kind, false);
            use(*dialog, 1, {}, u"A0A1A2A3A4A5"_s);
            use(*dialog, 3, u"Read"_s);
            dialog->show();
            EXPECT_EQ(dialog->windowTitle(), japanese ? u"エンコード フィールドの設定"_s : u"Set Encoding Field"_s);
            EXPECT_EQ(dialog->findChild<QComboBox *>(u"1940"_s)->count(), 2);
            // The list holds contact first and contactless second, and the dialog must preselect
            // the kind it was opened for.
            EXPECT_EQ(dialog->findChild<QComboBox *>(u"1940"_s)->currentIndex(), kind == EncInfo::KindContact ? 0 : 1);
            const QString name = kind == EncInfo::KindContact ? u"encoding_field_contact"_s : u"encoding_field_contactless"_s;
            // The language is part of the name, so the pictures of one kind do not overwrite each
            // other.
            EXPECT_FALSE(WidgetShot::save(dialog.get(), name + u"_"_s + language).isNull());
        }
    });
}
