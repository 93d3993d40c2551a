/*
 * Checks the rules that turn a printer record into usable sides and panels, the order and summary
 * of the selection, and CDDoc's saving, opening and starting anew of designs. The document tests
 * all work on DesignState::current(), which the fixture replaces before each test and puts back
 * afterwards. Files are built with DesignFile or by CDDoc itself in a temporary folder, and the
 * outcome is read from the current design, from the fake host, from the keeper's count of clears
 * and from the keys of the prompts that were shown.
 */
#include "ChildProcess.h"
#include "FifoGuard.h"
#include "DesignFixture.h"
#include "TempFolder.h"

#include "document/CGFld.h"
#include "document/CGTrack.h"
#include "document/FieldList.h"
#include "document/barcode/BarcodeTypeTable.h"
#include "document/designfile/CDDoc.h"
#include "document/designfile/DesignFile.h"
#include "document/designfile/DesignSelection.h"
#include "document/designfile/MagTracks.h"
#include "document/designfile/PanelRules.h"

#include "foundation/Places.h"

#include "RecordingPrompt.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Each test works on a current design of its own and on a temporary folder of its own.
class CDDocTest : public testing::Test
{
protected:
    // The design that was current is parked in m_previous while an empty one takes its place, so a
    // test may fill, swap or clear the current design freely.
    CDDocTest()
        : m_previous(DesignState::swapCurrent(std::make_unique<DesignState>()))
        , m_prompts(&prompt)
    {
        // The folder for temporary files lies inside the test's own folder, so the clean-up that
        // comes with opening a design finds only files the test has put there.
        Places::setTempFolderForTests(temp.file(QStringLiteral("tmp")));
        QDir().mkpath(temp.file(QStringLiteral("tmp")));
    }
    ~CDDocTest() override
    {
        // Undoes the constructor's two global changes. The swap hands back the test's own design,
        // which nothing takes over, so it is destroyed on the spot while host, keeper and prompt
        // still exist.
        Places::setTempFolderForTests(QString());
        DesignState::swapCurrent(std::move(m_previous));
    }
    DesignState &design() { return DesignState::current(); }

    TempFolder temp;
    FakeDesignFileHost host;
    RecordingKeeper keeper;
    RecordingPrompt prompt;

private:
    std::unique_ptr<DesignState> m_previous;
    // Has to stay declared after prompt: members are destroyed in reverse order, so the
    // registration ends before the prompt it points to goes away.
    Prompts::ScopedService m_prompts;
};

// Page 1 stands for card sides 0 and 1, page 2 for sides 2 and 3. In the cases below a side value
// of 0 selects the first side of the page, 1 the second and 2 both, and a use of 0 leaves the page
// out. So use 1 with side 1 on both pages gives SideInUse {0, 1, 0, 1}.
DocDevMode pageRecord(int use1, int side1, int ribbon1, int use2, int side2, int ribbon2)
{
    DocDevMode r;
    r.setI32(DocDevMode::PC1Use, use1);
    r.setI32(DocDevMode::PC1Side, side1);
    r.setI32(DocDevMode::PC1Ribbon, ribbon1);
    r.setI32(DocDevMode::PC2Use, use2);
    r.setI32(DocDevMode::PC2Side, side2);
    r.setI32(DocDevMode::PC2Ribbon, ribbon2);
    return r;
}

using Flags = std::array<std::array<int, 4>, 4>;

} // namespace

// Each case runs on a fresh DesignState, so a row of flags that the record does not touch must
// still show its starting values. Flags follow the page and not the side in use: page 1 with side
// 0 and ribbon 17 uses side 0 alone, yet the rows of sides 0 and 1 both become {1, 1, 0, 1}.
TEST(PanelRulesTest, SidesAndPanelsFromThePrinterRecord)
{
    struct Case {
        const char *name;
        DocDevMode record;
        std::array<int, 4> sides;
        Flags panels;
    };
    // One row for each side, one column for each panel; column 1 is black, the one left by the
    // ribbon that has black only. Sides 0 and 2 start with three panels, sides 1 and 3 with black
    // alone.
    const Flags defaults{{{1, 1, 1, 0}, {0, 1, 0, 0}, {1, 1, 1, 0}, {0, 1, 0, 0}}};
    // With this value set, ribbon 0 takes black away from the front, {1, 0, 1, 0}, and leaves
    // nothing else on the back, {0, 1, 0, 0}. page2Black checks the same for page 2 through its
    // own value, where ribbon 8 gives {1, 0, 1, 1} on side 2.
    DocDevMode blackFront = pageRecord(1, 2, 0, 0, 0, 0);
    blackFront.setI32(DocDevMode::PC1Value4508, 1);
    DocDevMode backColour = pageRecord(1, 2, 1, 1, 2, 1);
    backColour.setI32(DocDevMode::PC1Value384, 0);
    // A copy that differs in one value, so the changed row of side 1, {1, 1, 1, 0} against {0, 1,
    // 0, 0}, can come from that value alone.
    DocDevMode noBackColour = backColour;
    noBackColour.setI32(DocDevMode::PC1Value384, 5);
    DocDevMode page2Black = pageRecord(1, 0, 20, 1, 2, 8);
    page2Black.setI32(DocDevMode::PC2Value8660, 1);
    const std::vector<Case> cases{
        {"ribbon 4: black only", pageRecord(1, 2, 4, 0, 0, 0), {1, 1, 0, 0},
         {{{0, 1, 0, 0}, {0, 1, 0, 0}, {1, 1, 1, 0}, {0, 1, 0, 0}}}},
        {"page 2 unused keeps its flags", pageRecord(1, 0, 17, 0, 2, 4), {1, 0, 0, 0},
         {{{1, 1, 0, 1}, {1, 1, 0, 1}, {1, 1, 1, 0}, {0, 1, 0, 0}}}},
        {"both sides black on the front", blackFront, {1, 1, 0, 0},
         {{{1, 0, 1, 0}, {0, 1, 0, 0}, {1, 1, 1, 0}, {0, 1, 0, 0}}}},
        {"ribbon 1 with colour on the back", backColour, {1, 1, 1, 1},
         {{{1, 1, 1, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}, {0, 1, 0, 0}}}},
        {"ribbon 1 without colour on the back", noBackColour, {1, 1, 1, 1},
         {{{1, 1, 1, 0}, {0, 1, 0, 0}, {1, 1, 1, 0}, {0, 1, 0, 0}}}},
        {"ribbon 20 and page 2 ribbon 8 black front", page2Black, {1, 0, 1, 1},
         {{{1, 1, 0, 1}, {1, 1, 0, 1}, {1, 0, 1, 1}, {0, 1, 0, 0}}}},
        {"page 2 ribbon 17 only changes sides 2 and 3", pageRecord(1, 1, 11, 1, 1, 17), {0, 1, 0, 1},
         {{{1, 1, 1, 0}, {1, 1, 1, 0}, {1, 1, 0, 1}, {1, 1, 0, 1}}}},
        {"unknown ribbons change nothing", pageRecord(1, 2, 13, 1, 2, 12), {1, 1, 1, 1}, defaults},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DesignState s;
        PanelRules::MatchPagePanel(s, c.record);
        EXPECT_EQ(s.SideInUse, c.sides);
        EXPECT_EQ(s.PanelAllowed, c.panels);
    }
}

TEST(PanelRulesTest, DefaultPanelOfANewObject)
{
    DocDevMode blackBack = pageRecord(1, 2, 7, 1, 2, 19);
    blackBack.setI32(DocDevMode::PC1Value4508, 1);
    struct Case {
        DocDevMode record;
        int side;
        int panel;
    };
    // The same ribbon number need not give the same panel on both pages: ribbon 1 yields panel 1
    // on side 0 but panel 2 on side 2. In blackBack the extra value belongs to page 1, where side
    // 1 gets panel 2 and side 0 panel 1, while side 3 takes its answer from page 2's ribbon 19.
    const std::vector<Case> cases{
        {pageRecord(1, 2, 1, 1, 2, 1), 0, 1}, {pageRecord(1, 2, 1, 1, 2, 1), 2, 2},
        {pageRecord(1, 2, 16, 1, 2, 11), 1, 2}, {pageRecord(1, 2, 5, 1, 2, 0), 0, 2},
        {blackBack, 1, 2}, {blackBack, 0, 1}, {blackBack, 3, 1},
        {pageRecord(1, 2, 12, 1, 2, 12), 1, 1},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(PanelRules::GetDefaultPanel(cases[i].record, cases[i].side), cases[i].panel);
    }
}

TEST(DesignSelectionTest, OrderPrimaryAndSummary)
{
    // The objects are owned by this test and not by a list of the design; the selection holds
    // plain pointers to them. The two texts share a face name but not a size, which is what the
    // common values further down depend on.
    DesignState s;
    auto text10 = Fixture::makeObject(ObjectType::Text, 0, 1, 1);
    auto text12 = Fixture::makeObject(ObjectType::Text, 0, 1, 2);
    auto rect = Fixture::makeObject(ObjectType::Rectangle, 0, 1, 3);
    auto bar = Fixture::makeObject(ObjectType::Barcode, 0, 1, 4);
    static_cast<CGTxt *>(text10->element())->faceName = QStringLiteral("Arial");
    static_cast<CGTxt *>(text10->element())->fontSize = 10;
    static_cast<CGTxt *>(text12->element())->faceName = QStringLiteral("Arial");
    static_cast<CGTxt *>(text12->element())->fontSize = 12;
    auto *barcode = static_cast<CGBar *>(bar->element());
    barcode->typeTag = BarcodeTypeTable::tagOf(BarcodeType::Code128A);
    barcode->size = 9;
    const QString barName = BarcodeTypeTable::nameOf(BarcodeType::Code128A);

    // B, A, C with C primary; A again as primary moves it to the end.
    DesignSelection::AddToSelection(s, text10.get(), true);
    // Added without the primary flag, text12 goes ahead of text10, because the last entry of the
    // list is the primary one. Adding an object that is already selected moves it and makes no
    // second entry.
    DesignSelection::AddToSelection(s, text12.get(), false);
    DesignSelection::AddToSelection(s, rect.get(), true);
    EXPECT_EQ(s.SelectionList, (std::vector<CWObj *>{text12.get(), text10.get(), rect.get()}));
    DesignSelection::AddToSelection(s, text10.get(), true);
    EXPECT_EQ(s.SelectionList, (std::vector<CWObj *>{text12.get(), rect.get(), text10.get()}));
    EXPECT_EQ(DesignSelection::GetPrimarySelection(s), text10.get());
    int primaryHandles = 0;
    for (int i = 0; i < CGTrack::HandleCount; ++i) {
        const int look = text10->track().handle(i).look;
        const int other = text12->track().handle(i).look;
        EXPECT_TRUE(look == HandleLook::Disabled || look == HandleLook::Primary) << i;
        EXPECT_TRUE(other == HandleLook::Disabled || other == HandleLook::Secondary) << i;
        primaryHandles += look == HandleLook::Primary;
    }
    // Without this the loop would also pass if each handle of text10 were disabled.
    EXPECT_GT(primaryHandles, 0);

    DesignSelection::RemoveFromSelection(s, rect.get());
    EXPECT_FALSE(rect->track().handlesShown());
    // Two texts remain, so one type bit is set. The shared face name is reported, the sizes 10 and
    // 12 disagree and give 0, and the group is -1 because the primary object is no barcode.
    EXPECT_EQ(s.SelectedTypeBits, 1 << ObjectType::Text);
    EXPECT_EQ(s.SelectionCommonName, QStringLiteral("Arial"));
    EXPECT_EQ(s.SelectionCommonSize, 0);
    EXPECT_EQ(s.SelectionBarcodeGroup, -1);
    EXPECT_TRUE(text12->track().handlesShown());

    DesignSelection::ClearSelection(s);
    DesignSelection::AddToSelection(s, rect.get(), true);
    DesignSelection::AddToSelection(s, bar.get(), true);
    // A rectangle has neither name nor size and does not disturb the common values: the barcode's
    // name and its size 9 stand although two types are selected.
    EXPECT_EQ(s.SelectedTypeBits, (1 << 6) | (1 << 0));
    EXPECT_EQ(s.SelectionCommonName, barName);
    EXPECT_EQ(s.SelectionCommonSize, 9);
    EXPECT_EQ(s.SelectionBarcodeGroup, GetBarcodeGroupByName(barName));

    // Only the primary object changes here. Name and size still come from the barcode, but the
    // barcode group follows the primary selection and falls back to -1 once that is the rectangle.
    DesignSelection::AddToSelection(s, rect.get(), true);
    EXPECT_EQ(s.SelectionCommonName, barName);
    EXPECT_EQ(s.SelectionCommonSize, 9);
    EXPECT_EQ(s.SelectionBarcodeGroup, -1);
    DesignSelection::ClearSelection(s);
    EXPECT_EQ(s.SelectedTypeBits, 0);
    EXPECT_EQ(s.SelectionCommonName, QStringLiteral("?"));
}

TEST_F(CDDocTest, SaveAsRestoresBindingsByObject)
{
    CDDoc doc(host, &keeper);
    auto &list = design().LayerObjectLists[0][0];
    for (int i = 0; i < 4; ++i)
        list.push_back(Fixture::makeObject(ObjectType::Text, 0, 1, i));
    static_cast<CGTxt *>(list[1]->element())->fieldId = 11;
    static_cast<CGTxt *>(list[2]->element())->fieldId = 12;
    static_cast<CGTxt *>(list[3]->element())->fieldId = 13;
    list[1]->setDeleted(true); // purged by the write between backup and restore
    CWObj *third = list[2].get();
    CWObj *fourth = list[3].get();
    FieldList::add(design(), createOwned<CGFld>(11, QStringLiteral("F"), QStringLiteral("v")));

    // The order matters: the bindings are noted first, then taken off the objects, then the field
    // list is emptied, and only after the save does the call with 0 put the bindings back. The
    // emptied fields stay alive in a local variable meanwhile.
    doc.BackupFieldBindings(1);
    CDDoc::UnbindAllFields(design());
    std::vector<OwnedPtr<CGFld>> fields = FieldList::ClearFieldList(design());
    const QString copy = temp.file(QStringLiteral("copy.vdz"));
    ASSERT_TRUE(doc.OnSaveDocument(copy).ok());
    doc.BackupFieldBindings(0);

    // The deleted object is gone, so the third and fourth objects have moved from places 2 and 3
    // to 1 and 2. Restoring by place would have given them fields 11 and 12 instead of 12 and 13.
    // The raw pointers remain valid because the list moves its owning pointers, not the objects.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(static_cast<CGTxt *>(third->element())->fieldId, 12);
    EXPECT_EQ(static_cast<CGTxt *>(fourth->element())->fieldId, 13);
    for (const auto &side : design().BackupObjectLists)
        for (const CardObjectList &l : side)
            EXPECT_TRUE(l.empty());

    // The copy on disk carries neither bindings nor fields.
    FakeDesignFileHost other;
    DesignState back;
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(DesignFile::read(f.readAll(), back, other).ok());
    EXPECT_TRUE(back.FieldList.empty());
    for (const auto &obj : back.LayerObjectLists[0][0])
        EXPECT_EQ(obj->boundFieldId(), -1);
}

TEST_F(CDDocTest, FailedOpenKeepsTheOpenDesignAndItsFile)
{
    CDDoc doc(host, &keeper);
    design().LayerObjectLists[0][0].push_back(Fixture::makeObject(ObjectType::Oval, 0, 1, 1));
    const QString good = temp.file(QStringLiteral("good.vdz"));
    // This save also gives the document its path, which each refused open below has to leave as it
    // is.
    ASSERT_TRUE(doc.OnSaveDocument(good).ok());
    const QByteArray goodBytes = [&] {
        QFile f(good);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    struct Case {
        const char *name;
        QByteArray bytes;
        QStringList prompts;
    };
    QByteArray newer = goodBytes;
    // Byte 18 follows the nine signature bytes, the eight of the version frame's header and the
    // major number at 17, so it is the minor number.
    newer[18] = 1; // 1.1.31
    const std::vector<Case> cases{
        {"not a design file", QByteArray("PK\x03\x04 something else"), {QStringLiteral("1269")}},
        {"cut short", goodBytes.left(30000), {QStringLiteral("1269")}},
        {"newer, declined", newer, {QStringLiteral("2269")}},
    };
    prompt.setAnswer(PromptButton::Cancel);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        const QString path = temp.write(QStringLiteral("bad.vdz"), c.bytes);
        // Comparing addresses shows that the open design was not replaced at all, not even by an
        // equal one. The keeper's count of 0 shows that nothing was cleared before the file had
        // proved readable.
        DesignState *before = &design();
        EXPECT_FALSE(doc.OnOpenDocument(path));
        EXPECT_EQ(prompt.keys(), c.prompts);
        EXPECT_EQ(&design(), before);
        EXPECT_EQ(design().LayerObjectLists[0][0].size(), 1u);
        EXPECT_EQ(doc.pathName(), good);
        EXPECT_EQ(keeper.clears, 0);
    }
    EXPECT_FALSE(doc.OnOpenDocument(temp.file(QStringLiteral("missing.vdz"))));
    EXPECT_EQ(doc.pathName(), good);

    // Not regular files: a FIFO would block the open for ever, a device never ends.
    const FifoGuard fifo(temp.file(QStringLiteral("pipe.vdz")));
    ASSERT_TRUE(fifo.made());
    for (const QString &path : {fifo.path(), QStringLiteral("/dev/zero"), temp.path()}) {
        SCOPED_TRACE(path.toStdString());
        prompt.clear();
        EXPECT_FALSE(fifo.finishesInTime([&] { return doc.OnOpenDocument(path); }));
        // The prompts are cleared in each turn, so exactly one refusal must be shown for the pipe,
        // the device and the folder alike.
        EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("1269")});
        EXPECT_EQ(design().LayerObjectLists[0][0].size(), 1u);
        EXPECT_EQ(doc.pathName(), good);
    }
}

TEST_F(CDDocTest, OpenSwapsInTheReadDesignAndSavesItBackIdentically)
{
    DesignState source;
    MagTracks::ResetMagTracks(source);
    // The remainder by 3 picks the layer and the panel that goes with it: 4 in layer 1, 8 in layer
    // 2, 2 in layer 0. Of the seven types 0 to 6, types 1 and 4 land in layer 1, hence the size of
    // 2 expected after the open.
    for (int type = 0; type < ObjectType::Count; ++type)
        source.LayerObjectLists[3][type % 3].push_back(
            Fixture::makeObject(type, 3, type % 3 == 1 ? 4 : type % 3 == 2 ? 8 : 2, type));
    FieldList::add(source, createOwned<CGFld>(2, QStringLiteral("Name"), QStringLiteral("Lee")));
    source.DrawTextOption = 1;
    host.visible = {0, 1, 0, 0};
    host.placement = FrameWindowPlacement{RECT{1, 2, 3, 4}, 1};
    const QByteArray bytes = DesignFile::write(source, host);
    const QString path = temp.write(QStringLiteral("design.vdz"), bytes);
    QFile::copy(path, temp.file(QStringLiteral("tmp/vdz1234.tmp")));
    QFile::copy(path, temp.file(QStringLiteral("tmp/keep.tmp")));

    CDDoc doc(host, &keeper);
    // Visibility and placement were written from the host, so they are changed here; after the
    // open the old values can only have come out of the file. The calls recorded while writing are
    // dropped as well.
    host.visible = {1, 1, 1, 1};
    host.placement = {};
    host.calls.clear();
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(doc.NewDesignFlag, 0);
    EXPECT_EQ(doc.pathName(), path);
    EXPECT_EQ(keeper.clears, 1);
    EXPECT_EQ(design().LayerObjectLists[3][1].size(), 2u);
    EXPECT_EQ(design().MaxFieldId, 2);
    EXPECT_EQ(host.visible, (std::array<int, 4>{0, 1, 0, 0}));
    EXPECT_EQ(host.placement, (FrameWindowPlacement{RECT{1, 2, 3, 4}, 1}));
    EXPECT_EQ(host.drawTextOption, 1);
    EXPECT_EQ(host.calls.last(), QStringLiteral("initialUpdate"));
    // Opening clears leftovers out of the temporary folder by name: vdz1234.tmp goes, keep.tmp in
    // the same folder stays.
    EXPECT_FALSE(QFile::exists(temp.file(QStringLiteral("tmp/vdz1234.tmp"))));
    EXPECT_TRUE(QFile::exists(temp.file(QStringLiteral("tmp/keep.tmp"))));

    const QString again = temp.file(QStringLiteral("again.vdz"));
    ASSERT_TRUE(doc.OnSaveDocument(again).ok());
    QFile f(again);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Saving takes visibility and placement from the host again, so equal bytes also require that
    // the open has put both back.
    EXPECT_TRUE(f.readAll() == bytes);

    // A new design drops the path, clears the keeper a second time and sets MaxFieldId to -1, the
    // value for no fields. Side 1's background was visible after the open, so its 0 below is a
    // real change.
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.NewDesignFlag, 1);
    EXPECT_TRUE(doc.pathName().isEmpty());
    EXPECT_EQ(keeper.clears, 2);
    EXPECT_TRUE(design().FieldList.empty());
    EXPECT_EQ(design().MaxFieldId, -1);
    for (const auto &side : design().LayerObjectLists)
        for (const CardObjectList &l : side)
            EXPECT_TRUE(l.empty());
    EXPECT_EQ(host.visible[0], 0);
    EXPECT_EQ(host.visible[1], 0);
}

TEST_F(CDDocTest, StartupFileGoesToTheProjectOpen)
{
    CDDoc doc(host, &keeper);
    // No such file exists. The open succeeds only because the path equals the host's startup file
    // name and is passed on to openProject, which leaves the document without a path of its own.
    host.startupFileName = QStringLiteral("/x/card.vdq");
    EXPECT_TRUE(doc.OnOpenDocument(QStringLiteral("/x/card.vdq")));
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("openProject /x/card.vdq")});
    EXPECT_TRUE(doc.pathName().isEmpty());
}

TEST_F(CDDocTest, WithoutAPrivateTemporaryFolderNothingIsDeleted)
{
    // The private temporary folder could not be made (TMPDIR missing, and no right to
    // make one in the root folder): opening a design once deleted the "vdz*.tmp" files
    // of the current folder.
    const QString path = temp.write(QStringLiteral("design.vdz"), DesignFile::write(design(), host));
    const QString other = temp.write(QStringLiteral("work/vdz5678.tmp"), "someone else's");
    // Root could make a folder in the root folder, and the case would then not arise, so the body
    // runs without those rights.
    ChildProcess::runWithoutRootRights(temp.path(), [&] {
        const QString current = QDir::currentPath();
        const QByteArray tmpdir = qgetenv("TMPDIR");
        // The fixture's folder has to be given up first, otherwise the missing TMPDIR would not
        // come into play.
        Places::setTempFolderForTests(QString());
        qputenv("TMPDIR", QFile::encodeName(temp.file(QStringLiteral("no/such/folder"))));
        // Must succeed, or the file in the work folder would survive without having been at risk.
        ASSERT_TRUE(QDir::setCurrent(temp.file(QStringLiteral("work"))));
        CDDoc doc(host, &keeper);
        EXPECT_TRUE(doc.OnOpenDocument(path)) << "the design still opens";
        EXPECT_TRUE(QFile::exists(other));
        QDir::setCurrent(current);
        qputenv("TMPDIR", tmpdir);
    });
}
