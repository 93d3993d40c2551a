// Design fields read from the printer library, the binding lists of the project file
// read and written, renames and rebuilds of the binding, and the refresh that keeps the
// bindings when the library cannot tell the fields.

#include "ProjectFixture.h"

#include "database/DesignFieldSdk.h"
#include "database/RecordPreviewHooks.h"

#include <sqlite3.h>

namespace {

using namespace Qt::StringLiterals;

// A scripted printer library: the fields of each library's open design and the calls.
class FakeFieldSdk : public DesignFieldSdk
{
public:
    // kind is the number the library reports, not the one the manager keeps: 16 and 32 are kept,
    // 128 ends as 0.
    struct Field
    {
        QString name;
        int kind;
        int x, y;
    };
    QList<Field> fields;
    // Any value but 0 makes getFieldCount fail with that code and report no fields, whatever the
    // list above holds.
    int countResult = 0;
    // The index whose name cannot be read; -1 matches no field.
    int failNameAt = -1;
    bool vanta60Driver = false;
    // Only counting and closing are logged, each with its library, so a test can compare the whole
    // list exactly without the reads of names and units.
    QStringList calls;

    static QString nameOf(Library library) { return library == Library::VantaComm60 ? u"60"_s : u"2"_s; }
    bool isVanta60Driver(const QString &) override { return vanta60Driver; }
    int getFieldCount(Library library, int &count) override
    {
        calls << u"count "_s + nameOf(library);
        count = countResult == 0 ? int(fields.size()) : 0;
        return countResult;
    }
    int getFieldName(Library, int index, QString &name) override
    {
        if (index == failNameAt)
            return int(0x80000025);
        // An index outside the list gives an empty name and still succeeds, since QList::value
        // falls back to a default Field.
        name = fields.value(index).name;
        return 0;
    }
    // Looks the field up by name, as the real call has no index; the first of two equal names
    // wins. The brightness is a fixed 7, so a test can tell image settings that were copied from
    // the default 0.
    int getFieldLinkedUnitInfo2(Library, const QString &name, SdkImageUnit &unit) override
    {
        for (const Field &field : std::as_const(fields)) {
            if (field.name == name) {
                unit.kind = field.kind;
                unit.x = field.x;
                unit.y = field.y;
                unit.brightness = 7;
                return 0;
            }
        }
        return int(0x80000025);
    }
    int closeDocument(Library library) override
    {
        calls << u"close "_s + nameOf(library);
        return 0;
    }
};

// Only the outcome of the design reload can be scripted; the drawing hooks do nothing, so these
// tests need no preview window.
class FakePreview : public RecordPreviewHooks
{
public:
    bool refreshed = true;
    bool refreshDesign() override { return refreshed; }
    int savePreviewBitmaps(const QList<qint64> &, const QList<int> &) override { return 1; }
    void loadPreviewPage(int) override {}
    void drawPreviewPage(int) override {}
};

class FieldBindingTest : public ProjectFixture
{
protected:
    // The table must exist before CheckDBFieldInfo, which gives the manager the columns that
    // bindings are matched with. A failed ASSERT here skips the test body, but TearDown still
    // runs.
    void SetUp() override
    {
        ProjectFixture::SetUp();
        ASSERT_TRUE(db.OpenDatabase());
        ASSERT_TRUE(db.cardDatabase().PrepareQuery(
            u"CREATE TABLE Card_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, a TEXT, b TEXT, c TEXT, "
            "Name TEXT, Photo BLOB, Photo_CONFIG TEXT)"_s));
        ASSERT_TRUE(db.CheckDBFieldInfo());
        db.setDesignFieldSdk(&sdk);
        db.setPreviewHooks(&preview);
    }
    // The manager holds plain pointers to sdk and preview. These are members of this class and are
    // destroyed before the inherited db, so the pointers are taken back first.
    void TearDown() override
    {
        db.setDesignFieldSdk(nullptr);
        db.setPreviewHooks(nullptr);
        ProjectFixture::TearDown();
    }
    // Sets the design's fields directly, without asking the library. "Photo" becomes an image
    // field (16), any other name a text field (32).
    void design(const QStringList &names)
    {
        db.m_designFields.clear();
        for (const QString &name : names)
            db.m_designFields.append({name, name == u"Photo"_s ? 16 : 32});
    }
    // "design>table:width:kind" of every binding.
    QStringList bindings() const
    {
        QStringList list;
        for (const BindingEntry &b : db.m_bindings)
            list << u"%1>%2:%3:%4"_s.arg(b.designField, b.tableField).arg(b.columnWidth).arg(b.columnKind);
        return list;
    }

    FakeFieldSdk sdk;
    FakePreview preview;
};

// The three lists are parallel: the token at a position in the design list belongs with the column
// and the width at the same position. With B gone from the design, C must still take the third
// tokens, "c" and 70, not the second ones.
TEST_F(FieldBindingTest, BindingListsAreReadByPosition)
{
    // vdzAfter shows that loading leaves the stored design list alone, even with a token the
    // design lacks, unless the design has no fields at all. In the expected texts kind 10 is a
    // text column and 11 an image column.
    const struct
    {
        const char *what;
        QStringList design;
        QString vdz, tbl, widths;
        QStringList expected;
        QString vdzAfter;
    } cases[] = {
        {"B missing from the design", {u"A"_s, u"C"_s}, u"A|B|C"_s, u"a|b|c"_s, u"50|60|70"_s,
         {u"A>a:50:10"_s, u"C>c:70:10"_s}, u"A|B|C"_s},
        {"a stored width of 10 reads as 30", {u"A"_s}, u"A"_s, u"a"_s, u"10"_s, {u"A>a:30:10"_s}, u"A"_s},
        {"an empty table list binds same-named columns", {u"Name"_s, u"Photo"_s}, u"Name|Photo"_s, QString(), u"100|120"_s,
         {u"Name>Name:100:10"_s, u"Photo>Photo:120:11"_s}, u"Name|Photo"_s},
        {"empty tokens keep the positions", {u"A"_s, u"C"_s}, u"A||C"_s, u"a||c"_s, u"40||90"_s,
         {u"A>a:40:10"_s, u"C>c:90:10"_s}, u"A||C"_s},
        {"a missing width stays 100; an unknown column has kind 0", {u"A"_s, u"C"_s}, u"A|C"_s, u"a|nope"_s, u"55"_s,
         {u"A>a:55:10"_s, u"C>nope:100:0"_s}, u"A|C"_s},
        {"a design without fields empties the lists", {}, u"A|C"_s, u"a|c"_s, u"1|2"_s, {}, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        design(c.design);
        db.m_vdzFields = c.vdz;
        db.m_tblFields = c.tbl;
        db.m_colWidths = c.widths;
        ASSERT_TRUE(db.LoadBindingInfo());
        EXPECT_EQ(bindings(), c.expected);
        EXPECT_EQ(db.m_vdzFields, c.vdzAfter);
    }
}

TEST_F(FieldBindingTest, SavedListsReadBackTheSameBinding)
{
    design({u"A"_s, u"Photo"_s});
    // The values after the names are the width, the column kind, one more number these tests do
    // not check, and the sort state.
    db.m_bindings = {{u"A"_s, u"a"_s, 100, 10, 10, 0}, {u"Photo"_s, u"Photo"_s, 120, 11, 11, 0}};
    ASSERT_TRUE(db.SaveBindingInfo());
    EXPECT_EQ(key(u"BIND"_s, u"VDZ_Fields"_s), u"A|Photo"_s);
    EXPECT_EQ(key(u"BIND"_s, u"TBL_Fields"_s), u"a|Photo"_s);
    EXPECT_EQ(key(u"BIND"_s, u"Col_Widths"_s), u"100|120"_s);
    const QStringList saved = bindings();
    // Emptied so that the load has to build the entries again; otherwise the comparison would hold
    // even if it did nothing.
    db.m_bindings.clear();
    ASSERT_TRUE(db.LoadBindingInfo());
    EXPECT_EQ(bindings(), saved);
}

// The design already has the field under its new name, as it does once the user has renamed it
// there. The binding list follows only if the old name is one of its tokens and the design saver
// reports success; otherwise the list stays as it was.
TEST_F(FieldBindingTest, RenameChangesOneTokenOnlyWhenTheDesignIsSaved)
{
    design({u"A"_s, u"New"_s, u"C"_s});
    db.m_tblFields = u"a|b|c"_s;
    db.m_colWidths = u"50|60|70"_s;
    bool saves = true;
    // The saver reads the local variable by reference, so each step below chooses its outcome by
    // setting it.
    db.setDesignSaver([&] { return saves; });

    db.m_vdzFields = u"A|AB|C"_s;
    EXPECT_FALSE(db.RenameBindingField(u"X"_s, u"New"_s));
    EXPECT_EQ(db.m_vdzFields, u"A|AB|C"_s);

    saves = false;
    EXPECT_FALSE(db.RenameBindingField(u"AB"_s, u"New"_s));
    EXPECT_EQ(db.m_vdzFields, u"A|AB|C"_s);

    saves = true;
    EXPECT_TRUE(db.RenameBindingField(u"AB"_s, u"New"_s));
    EXPECT_EQ(db.m_vdzFields, u"A|New|C"_s);
    // The rename also brings the entries up to date: "New" keeps the column b and the width 60 of
    // the token it replaced.
    EXPECT_EQ(bindings(), (QStringList{u"A>a:50:10"_s, u"New>b:60:10"_s, u"C>c:70:10"_s}));
    // The saver refers to a local variable and must not outlive it. The checks above are EXPECTs,
    // so a failed one does not skip this line.
    db.setDesignSaver(nullptr);
}

TEST_F(FieldBindingTest, RebuildFollowsTheListOrderAndBindsNewFieldsToTheirColumn)
{
    design({u"A"_s, u"b"_s, u"C"_s});
    // Out of list order on purpose, with a sort state on C and an entry x that neither the design
    // nor the lists name. The rebuild has to reorder the first two and drop x.
    db.m_bindings = {{u"C"_s, u"c"_s, 70, 10, 10, 2}, {u"A"_s, u"a"_s, 50, 10, 10, 0}, {u"x"_s, u"x"_s, 1, 10, 10, 0}};
    db.m_vdzFields = u"A|b|C"_s;
    db.m_tblFields = u"a|nope|c"_s;
    db.m_colWidths = u"10|20|30"_s;
    ASSERT_TRUE(db.RebuildBindingTable());
    // b has no entry: its position names no column, so it takes the column of its own
    // name and keeps its name. Widths are read again without the minimum.
    EXPECT_EQ(bindings(), (QStringList{u"A>a:10:10"_s, u"b>b:20:10"_s, u"C>c:30:10"_s}));
    // C moved from the first place to the third and took its new width, but its sort state came
    // along from the old entry.
    EXPECT_EQ(db.m_bindings[2].sortState, 2);
}

// An empty slot ends the table: C is dropped although it is a complete entry, and entries are not
// moved up to close the gap. The record grid is cleared as well, since its columns no longer fit.
TEST_F(FieldBindingTest, TrimCutsAtTheFirstEmptySlot)
{
    db.m_bindings = {{u"A"_s, u"a"_s, 50, 10, 10, 0}, {}, {u"C"_s, u"c"_s, 70, 10, 10, 0}};
    EXPECT_TRUE(db.TrimBindingTable());
    EXPECT_EQ(bindings(), QStringList{u"A>a:50:10"_s});
    EXPECT_TRUE(neighbours.calls.contains(u"clearRecordGrid"_s));
}

// The 60 library is chosen by the printer's name or, when the name does not tell, by the driver.
// The third row has a name without the model, so only the driver's answer can lead there.
TEST_F(FieldBindingTest, FieldsAreReadFromTheLibraryThePrinterNeeds)
{
    sdk.fields = {{u"Name"_s, 32, 10, 20}, {u"Photo"_s, 16, 30, 40}, {u"Line"_s, 128, 0, 0}};
    const struct
    {
        const char *what;
        QString printer;
        bool driver60;
        QString library;
    } cases[] = {
        {"another printer", u"Corvel VANTA-31 Card Printer"_s, false, u"2"_s},
        {"named VANTA-60", u"Corvel VANTA-60 Card Printer"_s, false, u"60"_s},
        {"driver of device type 6", u"Card printer on the desk"_s, true, u"60"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        sdk.calls.clear();
        db.m_documentPrinterName = c.printer;
        sdk.vanta60Driver = c.driver60;
        ASSERT_TRUE(db.CheckVDZFieldInfo());
        // The exact comparison also shows that the fields are counted once and that the document
        // is not closed.
        EXPECT_EQ(sdk.calls, QStringList{u"count "_s + c.library});
    }
    // Each row reads the same three fields, so what the last row left stands for all of them.
    ASSERT_EQ(db.m_designFields.size(), 3);
    EXPECT_EQ(db.m_designFields[0].kind, 32);
    EXPECT_EQ(db.m_designFields[1].kind, 16);
    EXPECT_EQ(db.m_designFields[1].brightness, 7);
    EXPECT_EQ(db.m_designFields[0].brightness, 0); // image settings of image fields only
    // Kind 128 is neither text nor image here; the field stays in the list, with kind 0.
    EXPECT_EQ(db.m_designFields[2].kind, 0);
    EXPECT_EQ(db.m_designFields[1].x, 30);
    EXPECT_EQ(db.m_designUnits.size(), 3);
}

// A refresh may replace the fields and bindings only after the reload, the count and the names
// have all succeeded. A failure at any of these steps must leave both as they were, or the user's
// matching would be lost.
TEST_F(FieldBindingTest, ALibraryFailureKeepsFieldsAndBindings)
{
    db.m_databaseKind = 2;
    design({u"A"_s, u"C"_s});
    db.m_vdzFields = u"A|C"_s;
    db.m_tblFields = u"a|c"_s;
    db.m_colWidths = u"50|70"_s;
    ASSERT_TRUE(db.LoadBindingInfo());
    const QStringList before = bindings();
    // Differs from the fields in place, so a read that went through by mistake would show: one
    // field instead of two, and neither A nor C among them.
    sdk.fields = {{u"Other"_s, 32, 0, 0}};

    const struct
    {
        const char *what;
        int countResult;
        int failNameAt;
        bool refreshed;
    } cases[] = {
        {"the count fails", -1, -1, true},
        {"a name fails", 0, 0, true},
        {"the design does not reload", 0, -1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        sdk.countResult = c.countResult;
        sdk.failNameAt = c.failNameAt;
        preview.refreshed = c.refreshed;
        prompts.clear();
        // Starts at the value of success, so the 1 below must have been written by the call.
        int failure = 0;
        EXPECT_FALSE(db.RefreshFieldInfo(&failure));
        EXPECT_EQ(failure, 1);
        EXPECT_EQ(prompts.keys(), QStringList{u"M0034"_s});
        EXPECT_EQ(db.m_designFields.size(), 2);
        EXPECT_EQ(bindings(), before);
        EXPECT_EQ(db.m_vdzFields, u"A|C"_s);
    }
}

// A is in the lists and keeps its column and width. Photo and New are in the design only, so each
// is bound under its own name with the default width of 100, and the lists grow by them in design
// order. New has no column in the table SetUp makes and still gets text kind 10.
TEST_F(FieldBindingTest, RefreshBindsNewFieldsAndSavesTheLists)
{
    db.m_databaseKind = 2;
    sdk.fields = {{u"A"_s, 32, 0, 0}, {u"Photo"_s, 16, 0, 0}, {u"New"_s, 32, 0, 0}};
    db.m_vdzFields = u"A"_s;
    db.m_tblFields = u"a"_s;
    db.m_colWidths = u"50"_s;
    // Neither outcome, so the 0 below must come from the refresh itself.
    int failure = -1;
    ASSERT_TRUE(db.RefreshFieldInfo(&failure));
    EXPECT_EQ(failure, 0);
    EXPECT_EQ(bindings(), (QStringList{u"A>a:50:10"_s, u"Photo>Photo:100:11"_s, u"New>New:100:10"_s}));
    EXPECT_EQ(key(u"BIND"_s, u"VDZ_Fields"_s), u"A|Photo|New"_s);
    EXPECT_EQ(key(u"BIND"_s, u"TBL_Fields"_s), u"a|Photo|New"_s);
    EXPECT_EQ(key(u"BIND"_s, u"Col_Widths"_s), u"50|100|100"_s);
    // The records are read into the grid again at once: a grid of a million rows is not
    // emptied first to be laid out again row by row, the first refresh or the next.
    for (int refresh = 0; refresh < 2; ++refresh) {
        SCOPED_TRACE(refresh);
        EXPECT_FALSE(neighbours.calls.contains(u"clearRecordGrid"_s));
        EXPECT_TRUE(neighbours.calls.contains(u"refreshFieldPane"_s));
        // The refresh at the end of a pass is the one the next pass checks, so the calls of the
        // one before are dropped first.
        neighbours.calls.clear();
        ASSERT_TRUE(db.RefreshFieldInfo(&failure));
    }
    // Without a card database to read them from, the grid is emptied as before.
    db.m_databaseKind = 0;
    // Drops the calls of the loop's last refresh, so that a clearing found below can only come
    // from this one.
    neighbours.calls.clear();
    ASSERT_TRUE(db.RefreshFieldInfo(&failure));
    EXPECT_TRUE(neighbours.calls.contains(u"clearRecordGrid"_s));
}

} // namespace

// The record tests' card table, with no design library around; the table is rebuilt
// from this manager's column list.
class FieldColumnDropTest : public ProjectFixture
{
protected:
    // The hooks are shared by the whole process. The ones in place are kept before this manager is
    // installed, so that TearDown can put them back.
    void SetUp() override
    {
        ProjectFixture::SetUp();
        m_previous = DatabaseManager::hooks();
        DatabaseManager::installHooks(&db);
    }
    void TearDown() override
    {
        // Must come before db goes away, or later tests would call into a destroyed manager.
        DatabaseManager::installHooks(m_previous);
        ProjectFixture::TearDown();
    }

private:
    DatabaseManagerHooks *m_previous = nullptr;
};

TEST_F(FieldColumnDropTest, DeletingAFieldDropsItsColumnsTogetherOrNotAtAll)
{
    createSampleCardTable();
    // The design field and its column have different names, so the drop has to find "Photo"
    // through the binding of "Portrait", and "Photo_CONFIG" from there.
    db.m_bindings = {{u"Name"_s, u"FIRST NAME"_s, 100, 10, 10, 0}, {u"Portrait"_s, u"Photo"_s, 120, 11, 11, 0}};
    // Reads the manager's list at each call, so it shows the state after the latest change.
    const auto columns = [&] {
        QStringList names;
        for (const TableFieldEntry &field : std::as_const(db.m_tableFields))
            names << field.name;
        return names;
    };
    EXPECT_TRUE(db.DropFieldColumns(u"Unbound"_s)) << "nothing to drop";
    EXPECT_EQ(columns().size(), 6);

    // Another program holds the database: both columns and the binding stay.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(db.m_databasePath.toUtf8().constData(), &other), SQLITE_OK);
    // The exclusive transaction keeps other connections from writing, so the drop below cannot
    // change the table.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(db.DropFieldColumns(u"Portrait"_s));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Reads the columns again once the lock is gone, so the checks speak of the table and not of a
    // list kept in memory.
    ASSERT_TRUE(db.CheckDBFieldInfo());
    EXPECT_TRUE(columns().contains(u"Photo"_s));
    EXPECT_TRUE(columns().contains(u"Photo_CONFIG"_s));
    EXPECT_EQ(db.m_bindings.size(), 2);

    prompts.clear();
    ASSERT_TRUE(db.DropFieldColumns(u"Portrait"_s));
    EXPECT_EQ(columns(), (QStringList{u"INDEX_"_s, u"PRTMARK"_s, u"PRTINFO"_s, u"FIRST NAME"_s}));
    ASSERT_EQ(db.m_bindings.size(), 1);
    EXPECT_EQ(db.m_bindings[0].designField, u"Name"_s);
    // The table is rebuilt without the two columns, so the rows have to be copied; a value that
    // was there before shows that they were.
    EXPECT_EQ(db.GetRecordValue(u"FIRST NAME"_s, 1), u"N120"_s) << "the other columns keep their values";
    EXPECT_EQ(key(u"BIND"_s, u"VDZ_Fields"_s), u"Name"_s);
}
