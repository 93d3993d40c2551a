// The new field dialog: the names it refuses before anything changes, and the field it
// adds to the design with the columns of its kind.

#include "ProjectFixture.h"

#include "database/NewDesignField.h"
#include "database/ui/CAddNewFieldDlg.h"

#include "document/CGFld.h"
#include "document/DesignState.h"
#include "document/FieldList.h"
#include "document/designfile/MagTrackRecord.h"
#include "document/designfile/MagTracks.h"

#include "DialogShots.h"

#include <QLineEdit>

namespace {

using namespace Qt::StringLiterals;

// Runs the new-field dialog on a real card table, with this fake in place of the view. The kind it
// returns decides which columns the dialog adds, and its lists and counters record the calls. Each
// case opens a new dialog, fills in the name, calls addNewField directly and then looks at the
// result, the design and the table. The accepted cases build on each other, so their ids, columns
// and saves add up in order.
class FakeNewFieldView : public NewFieldView
{
public:
    int connectFieldToSelection(int fieldId) override
    {
        connected.append(fieldId);
        return kind;
    }
    bool saveAndRedraw() override
    {
        ++saves;
        return true;
    }
    int kind = 32;
    QList<int> connected;
    int saves = 0;
};

class AddNewFieldDialogTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        ASSERT_TRUE(db.OpenDatabase());
        ASSERT_TRUE(db.cardDatabase().PrepareQuery(u"CREATE TABLE Card_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, "
                                                   "PRTINFO TEXT, Name TEXT, Photo BLOB, Photo_CONFIG TEXT)"_s));
        // Comes after the table is created, so that the field list read by tableColumns() can hold
        // its six columns.
        ASSERT_TRUE(db.CheckDBFieldInfo());
        // The design starts with one field of id 4, so the next new field gets 5.
        FieldList::add(design, createOwned<CGFld>(4, u"Name"_s, u"Ann"_s));
    }
    QStringList tableColumns() const
    {
        QStringList names;
        for (const TableFieldEntry &field : db.m_tableFields)
            names << field.name;
        return names;
    }

    DesignState design;
    FakeNewFieldView view;
};

TEST_F(AddNewFieldDialogTest, RefusedNamesChangeNeitherDesignNorTable)
{
    // Names are compared without regard to case. "photo" clashes with a table column alone, as the
    // design holds just Name. "prtinfo" is a column too, but is refused with the message for unfit
    // names, not the one for taken names.
    const struct
    {
        QString name;
        QString refusal;
    } cases[] = {
        {QString(), u"M0058"_s},   {u"first name"_s, u"M0071"_s}, {u"a-b"_s, u"M0071"_s}, {u"prtinfo"_s, u"M0071"_s},
        {u"1st"_s, u"M0091"_s},    {u"NAME"_s, u"M0042"_s},       {u"photo"_s, u"M0042"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The prompts outlive a single case, so they are emptied to leave just this case's refusal
        // for the check.
        prompts.clear();
        CAddNewFieldDlg dialog(db, design, view);
        dialog.nameEdit()->setText(c.name);
        dialog.addNewField();
        EXPECT_EQ(prompts.keys(), QStringList{c.refusal});
        EXPECT_EQ(dialog.nameEdit()->text(), c.name);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(design.FieldList.size(), 1u);
    EXPECT_TRUE(view.connected.isEmpty());
    EXPECT_EQ(tableColumns().size(), 6);
}

TEST_F(AddNewFieldDialogTest, AddsTheFieldAndTheColumnsOfItsKind)
{
    // Kind 16 adds a second column with _CONFIG behind the name; 32 and 64 add one. The name with
    // the semicolon must become one column spelled exactly so, and 40 letters are cut to 31.
    const struct
    {
        QString name;
        int kind;
        QStringList columns;
    } cases[] = {
        {u"Badge"_s, 16, {u"Badge"_s, u"Badge_CONFIG"_s}},
        {u"a;DROP_TABLE"_s, 32, {u"a;DROP_TABLE"_s}},
        {QString(40, u'L'), 64, {QString(31, u'L')}},
    };
    // A track group already bound to the id the first new field gets takes its (empty)
    // value's lead character.
    MagTrackRecord &iso1 = MagTracks::track(design, MagTrack::Iso1);
    ASSERT_EQ(iso1.GroupCells(0, 1), 1);
    iso1.cells[0].fieldId = 5;
    iso1.cells[0].character = u'Z';
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Counted before the dialog runs, so that mid(before) yields just the columns this case
        // added.
        const int before = int(tableColumns().size());
        view.kind = c.kind;
        CAddNewFieldDlg dialog(db, design, view);
        dialog.nameEdit()->setText(c.name);
        dialog.addNewField();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(tableColumns().mid(before), c.columns);
        const CGFld &field = *design.FieldList.back();
        // The design must take the shortened name as well, or field and column would no longer
        // match.
        EXPECT_EQ(field.name, c.columns.first());
        EXPECT_TRUE(field.value.isEmpty());
        EXPECT_EQ(view.connected.last(), field.id);
    }
    EXPECT_EQ(view.connected, (QList<int>{5, 6, 7}));
    EXPECT_EQ(iso1.cells[0].character, 0);
    // One save for each accepted field.
    EXPECT_EQ(view.saves, 3);
    EXPECT_EQ(db.m_modified, 1);
}

TEST_F(AddNewFieldDialogTest, OnScreen)
{
    shootInBothLanguages(u"add_new_field_dialog"_s, u"Add New Field"_s, u"新しいフィールドの追加"_s, [this] {
        // Built as CAddNewFieldDlg to reach nameEdit(), then moved into the QDialog pointer that
        // is returned.
        auto dialog = std::make_unique<CAddNewFieldDlg>(db, design, view);
        dialog->nameEdit()->setText(u"Department"_s);
        return std::unique_ptr<QDialog>(std::move(dialog));
    });
}

} // namespace
