// The field name rule and the database management dialog on a real card table: what
// each button leaves in the table and the binding, what it refuses, and the dialog on
// screen in English and Japanese.

#include "ProjectFixture.h"

#include "database/ui/CManageDBDlg.h"

#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/sqlite/DatabaseManagerHooks.h"

#include "DialogShots.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <sqlite3.h>

namespace {

using namespace Qt::StringLiterals;

// The fixed columns are matched as whole names and regardless of case, so PRTINFO2 passes while
// prtmark does not. An empty name passes the rule too; the dialog refuses it separately, with a
// prompt of its own. Spaces, colons, semicolons, leading digits and Japanese text are all allowed.
TEST(FieldNameRuleTest, RefusesPunctuationLineBreaksAndTheFixedColumns)
{
    const struct
    {
        QString name;
        bool valid;
    } cases[] = {
        {u"Name_1"_s, true},       {u"my field"_s, true},  {u"a:b;c"_s, true},    {u"1st"_s, true},
        {u"氏名"_s, true},          {QString(), true},      {u"prtmark"_s, false}, {u"Index_"_s, false},
        {u"PRTINFO"_s, false},     {u"PRTINFO2"_s, true},  {u"a'b"_s, false},     {u"a\"b"_s, false},
        {u"a[b]"_s, false},        {u"a-b"_s, false},      {u"a.b"_s, false},     {u"a@b"_s, false},
        {u"a`b"_s, false},         {u"a~b"_s, false},      {u"a\tb"_s, false},    {u"a\nb"_s, false},
        {u"a\rb"_s, false},        {u"a=b"_s, false},      {u"a^b"_s, false},     {u"a{b"_s, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CVantaDB::IsValidFieldName(c.name), c.valid) << c.name.toStdString();
}

// Each test works on a real table with one record and six columns, with a text field and an image
// field bound to columns of their own names. The database object also serves as the
// DatabaseManager hooks for the length of a test.
class ManageDBDialogTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        ASSERT_TRUE(db.OpenDatabase());
        // The fixed columns stand before Name here on purpose of no use to the grid, which lists
        // them in its own order.
        ASSERT_TRUE(db.cardDatabase().PrepareQuery(u"CREATE TABLE Card_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, "
                                                   "PRTINFO TEXT, Name TEXT, Photo BLOB, Photo_CONFIG TEXT)"_s));
        ASSERT_TRUE(db.cardDatabase().PrepareQuery(u"INSERT INTO Card_tbl VALUES (1, '', '', 'Ann', x'01', 'cfg')"_s));
        // Has to follow the CREATE TABLE, so that the field list in memory, which tableColumns()
        // reads, covers these six columns.
        ASSERT_TRUE(db.CheckDBFieldInfo());
        db.m_designFields = {{u"Name"_s, 32}, {u"Photo"_s, 16}};
        db.m_bindings = {{u"Name"_s, u"Name"_s, 100, 10, 10, 0}, {u"Photo"_s, u"Photo"_s, 120, 11, 11, 0}};
        // The hooks are shared beyond this fixture, so the earlier ones are remembered and put
        // back in TearDown, before the base fixture is torn down.
        m_previousHooks = DatabaseManager::hooks();
        DatabaseManager::installHooks(&db);
    }
    void TearDown() override
    {
        DatabaseManager::installHooks(m_previousHooks);
        ProjectFixture::TearDown();
    }
    // Starts at row 1 because row 0 is the heading.
    QStringList gridColumn(SpreadList *grid, int col) const
    {
        QStringList texts;
        for (int row = 1; row < grid->rows(); ++row)
            texts << grid->textMatrix(row, col);
        return texts;
    }
    // Reports the field list in memory, not a fresh look at the table, so the tests also see
    // whether the dialog keeps that list up to date.
    QStringList tableColumns()
    {
        QStringList names;
        for (const TableFieldEntry &field : db.m_tableFields)
            names << field.name;
        return names;
    }
    QString valueOf(const QString &column) { return db.GetRecordValue(column, 1); }
    // Adds to the selection and clears nothing. A name the grid does not show is passed over
    // without a failure, so a misspelt one would leave a test with nothing selected.
    void selectColumnRows(CManageDBDlg &dialog, const QStringList &names)
    {
        SpreadList *grid = dialog.columnGrid();
        for (const QString &name : names)
            for (int row = 1; row < grid->rows(); ++row)
                if (grid->textMatrix(row, 1) == name)
                    grid->SetIsSelected(row, true);
    }

    DatabaseManagerHooks *m_previousHooks = nullptr;
};

// The table has PRTMARK and PRTINFO ahead of Name, but the grid moves them behind the ordinary
// fields and puts the settings column last.
TEST_F(ManageDBDialogTest, ListsTheColumnsFixedOnesAndSettingsLastAndTheBindings)
{
    CManageDBDlg dialog(db);
    EXPECT_EQ(gridColumn(dialog.columnGrid(), 1),
              (QStringList{u"INDEX_"_s, u"Name"_s, u"Photo"_s, u"PRTMARK"_s, u"PRTINFO"_s, u"Photo_CONFIG"_s}));
    EXPECT_EQ(gridColumn(dialog.columnGrid(), 2),
              (QStringList{QString(), u"String"_s, u"Image"_s, u"String"_s, u"LString"_s, u"String"_s}));
    // INDEX_ is left out of the choices, so no field can be bound to the key column through the
    // list.
    EXPECT_EQ(dialog.bindingGrid()->GetColComboList(2), u"Name|Photo|PRTMARK|PRTINFO|Photo_CONFIG"_s);
    EXPECT_EQ(gridColumn(dialog.bindingGrid(), 1), (QStringList{u"Name"_s, u"Photo"_s}));
    EXPECT_EQ(gridColumn(dialog.bindingGrid(), 2), (QStringList{u"Name"_s, u"Photo"_s}));
    EXPECT_EQ(ControlIds::find<QLineEdit>(&dialog, CManageDBDlg::TableNameId)->text(), u"Card_tbl"_s);
    EXPECT_EQ(dialog.fieldType()->currentIndex(), -1);
}

// The refusals are tried first and must leave the columns alone. A type of -1 means that none is
// chosen, and "name" collides with the existing Name because case does not count.
TEST_F(ManageDBDialogTest, AddFieldRefusesBadInputAndAddsTheColumnsOfItsType)
{
    const struct
    {
        QString name;
        int type;
        QString refusal;
    } refused[] = {
        {QString(), 0, u"M0043"_s},     {u"a-b"_s, 0, u"M0071"_s}, {u"prtmark"_s, 0, u"M0071"_s},
        {u"name"_s, 0, u"M0042"_s},     {u"City"_s, -1, u"M0041"_s},
    };
    CManageDBDlg dialog(db);
    const QStringList before = tableColumns();
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name.toStdString());
        // Cleared for each case, so the single key expected below belongs to this attempt alone.
        prompts.clear();
        dialog.fieldName()->setText(c.name);
        dialog.fieldType()->setCurrentIndex(c.type);
        dialog.addField();
        EXPECT_EQ(prompts.keys(), QStringList{c.refusal});
        EXPECT_EQ(tableColumns(), before);
    }

    prompts.clear();
    dialog.fieldName()->setText(u"1st Photo"_s); // a leading digit is taken here
    dialog.fieldType()->setCurrentIndex(1);
    dialog.addField();
    // Removing the quotes leaves the name my field; x, whose space and semicolon must reach the
    // table unchanged instead of ending the SQL statement.
    dialog.fieldName()->setText(u"my \"field\"; x"_s.remove(u'"')); // space, semicolon
    dialog.fieldType()->setCurrentIndex(0);
    dialog.addField();
    EXPECT_TRUE(prompts.requests().isEmpty());
    // Skips the six columns of the fixture. The image field added two columns, its own and the one
    // for its settings; the text field added one.
    EXPECT_EQ(tableColumns().mid(6), (QStringList{u"1st Photo"_s, u"1st Photo_CONFIG"_s, u"my field; x"_s}));
    EXPECT_TRUE(gridColumn(dialog.columnGrid(), 1).contains(u"my field; x"_s));
    // After a successful add the inputs are reset for the next field, with no type chosen.
    EXPECT_TRUE(dialog.fieldName()->text().isEmpty());
    EXPECT_EQ(dialog.fieldType()->currentIndex(), -1);
    EXPECT_EQ(valueOf(u"Name"_s), u"Ann"_s) << "the records stay";
}

// Covers three outcomes: a cancelled removal, a confirmed one that drops the image column but not
// its settings, and a selection containing a fixed column.
TEST_F(ManageDBDialogTest, RemoveFieldAsksKeepsTheSettingsColumnAndStopsAtAFixedColumn)
{
    {
        CManageDBDlg dialog(db);
        selectColumnRows(dialog, {u"Photo"_s});
        prompts.setAnswer(PromptButton::Cancel);
        dialog.removeFields();
        EXPECT_EQ(prompts.keys(), QStringList{u"M0037"_s});
        EXPECT_TRUE(tableColumns().contains(u"Photo"_s)) << "Cancel keeps it";

        prompts.clear();
        prompts.setAnswer(PromptButton::Ok);
        // Selected anew, so the test does not depend on whether the selection outlasts a cancelled
        // removal.
        selectColumnRows(dialog, {u"Photo"_s});
        dialog.removeFields();
        EXPECT_FALSE(tableColumns().contains(u"Photo"_s));
        EXPECT_TRUE(tableColumns().contains(u"Photo_CONFIG"_s));
        EXPECT_FALSE(gridColumn(dialog.columnGrid(), 1).contains(u"Photo"_s));
    }
    CManageDBDlg dialog(db);
    prompts.clear();
    // PRTMARK stands above Photo_CONFIG in the grid, so the removal meets the fixed column first
    // and stops before the other one. No confirmation is asked on the way.
    selectColumnRows(dialog, {u"PRTMARK"_s, u"Photo_CONFIG"_s});
    dialog.removeFields();
    EXPECT_EQ(prompts.keys(), QStringList{u"M0039"_s}) << "the removal ends";
    EXPECT_TRUE(tableColumns().contains(u"Photo_CONFIG"_s));
    EXPECT_TRUE(tableColumns().contains(u"PRTMARK"_s));
}

// Row 1 is the text field. The image column is refused and the cell keeps Name, while PRTMARK, a
// text column, is taken without a prompt.
TEST_F(ManageDBDialogTest, AChoiceOfAnotherKindIsRefusedAtOnce)
{
    CManageDBDlg dialog(db);
    EXPECT_FALSE(dialog.choose(1, u"Photo"_s));
    EXPECT_EQ(prompts.keys(), QStringList{u"M0008"_s});
    EXPECT_EQ(dialog.bindingGrid()->textMatrix(1, 2), u"Name"_s);
    prompts.clear();
    EXPECT_TRUE(dialog.choose(1, u"PRTMARK"_s));
    EXPECT_TRUE(prompts.requests().isEmpty());
}

TEST_F(ManageDBDialogTest, ConnectBindsMakesOrReplacesColumnsAndSaves)
{
    CManageDBDlg dialog(db);
    // The operator types names the table lacks or has with another kind.
    dialog.bindingGrid()->setTextMatrix(1, 2, u"Photo"_s);          // a text field onto the image column
    // Writing the cells directly bypasses the check in choose(), so Connect has to deal with the
    // mismatch itself. The brackets would fail the Add Field name rule, yet Connect is expected to
    // make the column under exactly this name.
    dialog.bindingGrid()->setTextMatrix(2, 2, u"New [pic]"_s);      // a new image column
    prompts.setAnswer(PromptButton::Cancel);
    dialog.connectFields();
    EXPECT_EQ(prompts.keys(), QStringList{u"M0037"_s});
    EXPECT_TRUE(tableColumns().contains(u"Photo"_s));
    EXPECT_EQ(valueOf(u"Photo"_s).isEmpty(), false) << "Cancel keeps the pictures";
    // The binding key must not exist at all at this point, as no test step has saved one before.
    EXPECT_EQ(key(u"BIND"_s, u"TBL_Fields"_s), u"<missing>"_s) << "nothing saved";

    prompts.clear();
    prompts.setAnswer(PromptButton::Ok);
    // Runs on the same grid contents as the cancelled attempt; only the answer differs.
    dialog.connectFields();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(db.m_bindings[0].tableField, u"Photo"_s);
    EXPECT_EQ(db.m_bindings[1].tableField, u"New [pic]"_s);
    const int photo = int(tableColumns().indexOf(u"Photo"_s));
    ASSERT_GE(photo, 0);
    EXPECT_EQ(db.m_tableFields[photo].kind, 10) << "replaced by a text column";
    // A new image column made by Connect brings its settings column along, as it does with Add
    // Field.
    EXPECT_TRUE(tableColumns().contains(u"New [pic]_CONFIG"_s));
    // The saved text lists the table columns in binding order, separated by a bar.
    EXPECT_EQ(key(u"BIND"_s, u"TBL_Fields"_s), u"Photo|New [pic]"_s);
}

// The first row still holds a valid choice, but one empty row is enough to keep the whole set from
// being saved.
TEST_F(ManageDBDialogTest, ConnectWithAnEmptyChoiceSavesNothing)
{
    CManageDBDlg dialog(db);
    dialog.bindingGrid()->setTextMatrix(2, 2, QString());
    dialog.connectFields();
    EXPECT_EQ(prompts.keys(), QStringList{u"M0038"_s});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(key(u"BIND"_s, u"TBL_Fields"_s), u"<missing>"_s);
}

// A Connect that stops part-way (the operator cancels a replacement, or the card database
// refuses a column) changes no binding in memory: a later save of anything else would
// otherwise store fields bound to columns the operator never confirmed.
TEST_F(ManageDBDialogTest, ConnectStoppedPartWayLeavesTheBindingsAsTheyWere)
{
    const QList<BindingEntry> before = db.m_bindings;
    const struct
    {
        const char *name;
        QString newColumn; // the first row's choice, a column the table lacks
        bool readOnly;     // the card database refuses every change
        PromptButton answer;
        QStringList told;
    } cases[] = {
        {"cancelled at the second row", u"City"_s, false, PromptButton::Cancel, {u"M0037"_s}},
        {"column refused at the first row", u"Town"_s, true, PromptButton::Ok, {u"M0123"_s}},
    };
    // In the first case City is a new column and raises no question; the second row then asks
    // before replacing Name, and Cancel stops there. In the second case Town cannot be made, so
    // Connect ends at the first row and the replacement is never asked about.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        prompts.setAnswer(c.answer);
        CManageDBDlg dialog(db);
        dialog.bindingGrid()->setTextMatrix(1, 2, c.newColumn);
        dialog.bindingGrid()->setTextMatrix(2, 2, u"Name"_s); // the image field onto the text column
        // query_only makes SQLite refuse changes on this connection while reads still work, so the
        // checks below can go on reading. It is set in each round, so no case inherits the state
        // of the one before.
        ASSERT_EQ(sqlite3_exec(db.cardDatabase().handle(), c.readOnly ? "PRAGMA query_only = ON" : "PRAGMA query_only = OFF",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        dialog.connectFields();
        EXPECT_EQ(prompts.keys(), c.told);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(db.m_bindings[0].tableField, u"Name"_s);
        EXPECT_EQ(db.m_bindings[1].tableField, u"Photo"_s);
        EXPECT_EQ(key(u"BIND"_s, u"TBL_Fields"_s), u"<missing>"_s) << "nothing saved";
        // Name was the column about to be replaced, so both it and its record value must still be
        // there.
        EXPECT_TRUE(tableColumns().contains(u"Name"_s));
        EXPECT_EQ(valueOf(u"Name"_s), u"Ann"_s);
    }
    // The last case left the connection refusing changes; that is lifted before the save.
    ASSERT_EQ(sqlite3_exec(db.cardDatabase().handle(), "PRAGMA query_only = OFF", nullptr, nullptr, nullptr), SQLITE_OK);
    // A later save stores the bindings the operator had.
    ASSERT_TRUE(db.SaveBindingInfo());
    // Neither City nor Town may turn up here, which proves that the stopped attempts left nothing
    // behind in the bindings.
    EXPECT_EQ(key(u"BIND"_s, u"TBL_Fields"_s), u"Name|Photo"_s);
    EXPECT_EQ(db.m_bindings.size(), before.size());
}

// A removal the card database refuses is told, ends the removal and keeps the column.
TEST_F(ManageDBDialogTest, RefusedRemovalIsToldAndKeepsTheColumn)
{
    CManageDBDlg dialog(db);
    prompts.setAnswer(PromptButton::Ok);
    ASSERT_EQ(sqlite3_exec(db.cardDatabase().handle(), "PRAGMA query_only = ON", nullptr, nullptr, nullptr), SQLITE_OK);
    // Name stands above Photo in the grid, so the refusal comes at Name and Photo is never
    // reached.
    selectColumnRows(dialog, {u"Name"_s, u"Photo"_s});
    dialog.removeFields();
    EXPECT_EQ(prompts.keys(), (QStringList{u"M0037"_s, u"M0123"_s})) << "asked once, then told; Photo not asked";
    EXPECT_TRUE(tableColumns().contains(u"Name"_s));
    EXPECT_TRUE(tableColumns().contains(u"Photo"_s));
    ASSERT_EQ(sqlite3_exec(db.cardDatabase().handle(), "PRAGMA query_only = OFF", nullptr, nullptr, nullptr), SQLITE_OK);
}

TEST_F(ManageDBDialogTest, OnScreen)
{
    // Passes a function that builds the dialog instead of a finished one, so the helper decides
    // when it is made; the two titles are for English and Japanese.
    shootInBothLanguages(u"manage_db_dialog"_s, u"DB Management"_s, u"DB 管理"_s,
                         [this] { return std::unique_ptr<QDialog>(std::make_unique<CManageDBDlg>(db)); });
}

} // namespace
