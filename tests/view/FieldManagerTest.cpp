// The field manager on a design: the legend mask over sides, panels and element kinds,
// the names a field may take, connecting an element to another field (the old field
// loses every element), disconnecting with its question, clicks that select a field's
// elements and switch sides, and screenshots in English and Japanese.

#include "EditFixture.h"
#include "ProgramTexts.h"
#include "ShotLanguages.h"
#include "WidgetShot.h"

#include "TempFolder.h"

#include "view/FieldCommandProject.h"
#include "view/FieldManagerRules.h"
#include "view/ui/CFieldDlg.h"

#include "database/CVantaDB.h"
#include "database/ui/CAddNewFieldDlg.h"
#include "document/designfile/CDDoc.h"
#include "document/designfile/MagTrackRecord.h"
#include "document/designfile/MagTracks.h"
#include "foundation/controls/FileDialogService.h"
#include "foundation/controls/ui/DialogRunner.h"

#include "document/CGFld.h"
#include "document/FieldList.h"
#include "foundation/controls/ClipboardText.h"
#include "foundation/texts/LanguagePack.h"
#include "foundation/texts/TextLookup.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace FieldManagerRules;
using namespace Qt::StringLiterals;

namespace {

// The card table's side as a log; it agrees unless told otherwise.
class RecordingTable : public FieldTable
{
public:
    // Filled on each renameField call, refused ones included, as the old name, a '>' and the new
    // name, so a rename of NAME to FULLNAME is logged as NAME>FULLNAME.
    QStringList renames;
    QStringList drops;
    // Returned by both calls. False plays a table that refuses, and the attempt is logged all the
    // same, so a test can tell "asked and refused" from "never asked".
    bool answer = true;
    bool renameField(const QString &oldName, const QString &newName) override
    {
        renames << oldName + u'>' + newName;
        return answer;
    }
    bool dropField(const QString &name) override
    {
        drops << name;
        return answer;
    }
};

// The project around the design: its check answers as told, the field rereads are
// counted, and the card database is a real one in a temporary folder.
class FakeFieldProject : public FieldCommandProject
{
public:
    bool ready = true;
    // Keeps the noProjectOnly argument of every check in call order. Tests compare the whole list,
    // so one check too many or too few fails as surely as a wrong argument.
    QList<bool> checks;
    int rereads = 0;
    // The add-field test gives this a project folder and opens it; the other tests do not open it.
    CVantaDB db;
    bool checkProject(bool noProjectOnly) override
    {
        checks << noProjectOnly;
        return ready;
    }
    bool refreshFieldInfo() override
    {
        ++rereads;
        return true;
    }
    CVantaDB &database() override { return db; }
};

// Answers the picture file dialog with the path given; records where it started.
class PickedFile : public FileDialogService
{
public:
    QString openFile(QWidget *, const FileOpenRequest &request) override
    {
        starts << request.initialPath;
        return answer;
    }
    QString pickFolder(QWidget *, const QString &) override { return {}; }
    QString saveFile(QWidget *, const FileOpenRequest &) override { return {}; }
    // An empty path plays a cancelled dialog.
    QString answer;
    QStringList starts;
};

// The tests number their fields from 0 in the order they are added, so a field's id is also its
// row in the manager's list until a field is deleted.
class FieldManagerTest : public EditFixture
{
protected:
    // The new object is handed to the design's list as a temporary, so the reference is looked up
    // again by id. It must not be used after the field has been deleted from the design.
    CGFld &field(std::int32_t id, const QString &name, const QString &value = {})
    {
        FieldList::add(design(), createOwned<CGFld>(id, name, value));
        return *FieldList::find(design(), id);
    }
};

} // namespace

TEST_F(FieldManagerTest, TheLegendMaskShowsSidesPanelsAndKinds)
{
    field(0, u"NAME"_s);
    CWObj *front = add(ObjectType::Text, RECT{10, 10, 200, 60});
    CWObj *back = add(ObjectType::Barcode, RECT{10, 10, 300, 90}, Panel::Black, 1);
    // Side 3 is expected to give the same bit as side 1: the mask tells front from back but has no
    // bit for the card.
    CWObj *secondCard = add(ObjectType::Text, RECT{10, 10, 200, 60}, Panel::Overlay, 3);
    // Stays out of the cases and serves the deleted-element check after the loop.
    CWObj *gone = add(ObjectType::Text, RECT{10, 100, 200, 160}, Panel::Colour, 0);
    const struct {
        const char *what;
        std::vector<CWObj *> bound;
        int mask;
    } cases[] = {
        {"unused", {}, 0},
        {"a text on the front's colour panel", {front}, Front | ColourPanel | TextElement},
        {"a barcode on the back's black panel", {back}, Back | BlackPanel | BarcodeElement},
        {"card 2's back shows as a back", {secondCard}, Back | OverlayPanel | TextElement},
        {"front and back together", {front, back}, Front | Back | ColourPanel | BlackPanel | TextElement | BarcodeElement},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // All four elements are unbound before each case, so no bit can be left over from the case
        // before.
        for (CWObj *obj : {front, back, secondCard, gone})
            obj->setBoundFieldId(-1);
        for (CWObj *obj : c.bound)
            obj->setBoundFieldId(0);
        EXPECT_EQ(usageOf(design(), 0), c.mask);
    }
    // The other three are unbound here, so any bit in the mask could come only from the deleted
    // element, which still carries the field's id.
    gone->setBoundFieldId(0);
    gone->setDeleted(true);
    front->setBoundFieldId(-1);
    back->setBoundFieldId(-1);
    secondCard->setBoundFieldId(-1);
    EXPECT_EQ(usageOf(design(), 0), 0) << "a deleted element uses nothing";
    // -1 is the id of an unbound element, and three live elements carry it at this point. It must
    // not count as a field they share, so the mask stays 0.
    EXPECT_EQ(usageOf(design(), -1), 0);
}

TEST_F(FieldManagerTest, NamesAreFilteredAndChecked)
{
    field(0, u"NAME"_s);
    field(1, u"PHOTO"_s);
    // Spaces and the marks - . / are dropped, while an underscore, digits and Japanese characters
    // stay. The result is cut at 31 characters, so 40 typed X become 31.
    const struct {
        QString typed;
        QString kept;
    } filters[] = {
        {u"FIRST NAME"_s, u"FIRSTNAME"_s},
        {u"A-B.C/D"_s, u"ABCD"_s},
        {u"氏名_2"_s, u"氏名_2"_s},
        {QString(40, u'X'), QString(31, u'X')},
    };
    for (const auto &f : filters)
        EXPECT_EQ(filteredName(f.typed), f.kept) << f.typed.toStdString();
    // A refusal of 0 means the name may be used. own is the id of the field being named, which is
    // left out of the search for duplicates: NAME is free for field 0, but photo clashes with
    // field 1. A new field passes -1 and so leaves no field out.
    const struct {
        QString name;
        std::int32_t own;
        int refusal;
    } checks[] = {
        {u"photo"_s, 0, 2275}, // another field, any case
        {u"NAME"_s, 0, 0},     // the field's own name
        {u"9LIVES"_s, -1, 1272},
        {u"PRTMARK"_s, -1, -1},
        {u"CITY"_s, -1, 0},
    };
    for (const auto &c : checks)
        EXPECT_EQ(nameRefusal(design(), c.name, c.own), c.refusal) << c.name.toStdString();
}

TEST_F(FieldManagerTest, ConnectingToBLeavesAWithoutElements)
{
    CGFld &a = field(0, u"A"_s, u"alpha"_s);
    CGFld &b = field(1, u"B"_s, u"beta"_s);
    CGFld &picture = field(2, u"P"_s);
    CWObj *first = add(ObjectType::Text, RECT{10, 10, 200, 60});
    CWObj *second = add(ObjectType::Text, RECT{10, 100, 200, 160});
    CWObj *photo = add(ObjectType::Image, RECT{300, 10, 500, 260});
    // Two elements share A, so connecting the first shows whether the second is released along
    // with it.
    first->setBoundFieldId(a.id);
    second->setBoundFieldId(a.id);
    photo->setBoundFieldId(picture.id);
    // Undo steps are compared with a count taken just before the call, so steps made while setting
    // up do not matter.
    const std::size_t before = steps();

    ASSERT_TRUE(FieldManagerRules::connect(model(), *first, b));
    EXPECT_EQ(usageOf(design(), a.id), 0) << "every element of A left it";
    EXPECT_EQ(second->boundFieldId(), -1);
    EXPECT_EQ(first->boundFieldId(), b.id);
    EXPECT_EQ(text(first).text, u"beta"_s) << "the element takes the field's value";
    EXPECT_EQ(steps(), before + 2) << "the unbind and the connect";

    // A field serving a picture refuses a text, and the other way round.
    EXPECT_FALSE(FieldManagerRules::connect(model(), *second, picture));
    EXPECT_FALSE(FieldManagerRules::connect(model(), *photo, b));
    // The fields are all created alike; what tells a picture field from a text field is the
    // elements bound to it. P serves the photo, and B has served a text since the connect above.
    // Exactly two prompts also shows that the successful connect raised none.
    ASSERT_EQ(prompt.requests().size(), 2);
    EXPECT_EQ(prompt.requests()[0].arguments, QStringList{Utils::GetResString(2278)});
    EXPECT_EQ(prompt.requests()[1].arguments, QStringList{Utils::GetResString(2277)});
    EXPECT_EQ(photo->boundFieldId(), picture.id);

    // Counted afresh, because the first connect has added two steps since the last count.
    // Releasing a field without elements must return false and leave the undo list alone, or the
    // user would meet an undo that changes nothing.
    const std::size_t stepsNow = steps();
    EXPECT_FALSE(unbind(model(), a.id)) << "nothing uses A";
    EXPECT_EQ(steps(), stepsNow) << "no empty step";
    EXPECT_TRUE(unbind(model(), b.id));
    EXPECT_EQ(first->boundFieldId(), -1);
}

TEST_F(FieldManagerTest, TheDialogListsSelectsAndSwitchesSides)
{
    field(0, u"NAME"_s, u"Lee"_s);
    field(1, u"BACKONLY"_s);
    CWObj *front = add(ObjectType::Text, RECT{10, 10, 200, 60});
    CWObj *back = add(ObjectType::Text, RECT{10, 10, 200, 60}, Panel::Colour, 1);
    front->setBoundFieldId(0);
    back->setBoundFieldId(1);
    QList<int> switches;
    // The callback receives the commands the dialog sends to its owner. Here it just logs them, so
    // a side switch can be seen as a number.
    CFieldDlg dialog(model(), [&](int command) { switches.append(command); });
    dialog.show();
    ASSERT_EQ(dialog.list()->topLevelItemCount(), 3) << "two fields and the blank row";
    // The first column shows a '~' before the name, so a cell's text cannot be compared with
    // CGFld::name as it stands.
    EXPECT_EQ(dialog.list()->topLevelItem(0)->text(0), u"~NAME"_s);
    EXPECT_EQ(dialog.list()->topLevelItem(0)->text(1), u"Lee"_s);
    EXPECT_EQ(dialog.usageOfRow(0), Front | ColourPanel | TextElement);
    EXPECT_TRUE(dialog.list()->topLevelItem(2)->text(0).isEmpty());

    dialog.list()->setCurrentItem(dialog.list()->topLevelItem(0));
    // Called directly with a row, so the step under test does not depend on mouse positions. The
    // selection is then compared whole: the back's element must not be in it.
    dialog.OnListClick(0);
    EXPECT_EQ(design().SelectionList, std::vector<CWObj *>{front});
    dialog.updateButtons();
    EXPECT_TRUE(dialog.disconnectButton()->isEnabled());
    EXPECT_TRUE(dialog.connectButton()->isEnabled());

    // A field used only on the back: the first click leaves the side, the second shows it.
    switches.clear();
    dialog.OnListClick(1);
    EXPECT_TRUE(switches.isEmpty());
    dialog.OnListClick(1);
    // One entry in the log proves both halves: the first click sent nothing and the second sent
    // the command just once.
    EXPECT_EQ(switches, QList<int>{1444});

    // Disconnect asks first; Cancel keeps the binding.
    prompt.setAnswer(PromptButton::Cancel);
    // OnDisconnect takes no row, so the row has to be made current first.
    dialog.list()->setCurrentItem(dialog.list()->topLevelItem(0));
    dialog.OnDisconnect();
    EXPECT_EQ(front->boundFieldId(), 0);
    prompt.setAnswer(PromptButton::Ok);
    dialog.OnDisconnect();
    EXPECT_EQ(front->boundFieldId(), -1);
    // The row's legend has to be worked out again after the disconnect; a mask kept from before
    // would still show the front text.
    EXPECT_EQ(dialog.usageOfRow(0), 0);
}

TEST_F(FieldManagerTest, Screenshots)
{
    field(0, u"NAME"_s, u"Lee"_s);
    field(1, u"PHOTO"_s, u"face.png"_s);
    add(ObjectType::Text, RECT{10, 10, 200, 60})->setBoundFieldId(0);
    add(ObjectType::Image, RECT{300, 10, 500, 260}, Panel::Colour, 1)->setBoundFieldId(1);
    for (const ShotLanguage &language : shotLanguages(u"Field Manager"_s, u"フィールド マネージャー"_s)) {
        SCOPED_TRACE(language.name);
        // The pack and the texts are declared before the dialog, so on each pass the dialog is
        // destroyed first and never outlives the texts it shows.
        LanguagePack pack;
        // A language without a pack path has nothing to load, and its pass runs with the pack
        // object left empty.
        if (!language.pack.isEmpty())
            ASSERT_TRUE(pack.load(language.pack).ok());
        const ProgramTexts texts(language.pack.isEmpty() ? 0 : 9); // the column titles
        // Has to hold before the dialog is built, since its column titles come from these texts.
        ASSERT_TRUE(texts.loaded());
        CFieldDlg dialog(model(), {});
        dialog.show();
        dialog.list()->setCurrentItem(dialog.list()->topLevelItem(1));
        dialog.OnListClick(1); // the picture field with its "..." button
        EXPECT_EQ(dialog.windowTitle(), language.caption);
        // The language name is part of the file name, so the second picture does not overwrite the
        // first. A null result means that no picture was made.
        EXPECT_FALSE(WidgetShot::save(&dialog, u"field_manager_"_s + QString::fromLatin1(language.name)).isNull());
    }
}

TEST_F(FieldManagerTest, TheViewOpensOneManagerAndReopensItInPlace)
{
    field(0, u"NAME"_s);
    const CommandMap::Run *open = view().commands()->runOf(1314);
    ASSERT_NE(open, nullptr);
    (*open)();
    // A QPointer turns null when its dialog is destroyed, which is how the test can later see that
    // the old manager is really gone. A plain pointer would just dangle.
    QPointer<CFieldDlg> first = view().fieldManager();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    first->move(140, 120);
    // The position is read back instead of being taken as 140, 120, because the window system may
    // place the window elsewhere.
    const QPoint placed = first->pos();
    view().reopenFieldManager(); // as after a language switch
    // The old dialog is deleted through deleteLater, and processEvents does not run such deletions
    // here, where no event loop is active. They have to be sent explicitly before the pointer is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the old manager is gone";
    ASSERT_NE(view().fieldManager(), nullptr);
    EXPECT_EQ(view().fieldManager()->pos(), placed);
    view().fieldManager()->close();
    // The closed dialog has to be gone before the next reopen, which is expected to find no
    // manager and so make none.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view().reopenFieldManager();
    EXPECT_EQ(view().fieldManager(), nullptr) << "a closed manager is not made again";
}

TEST_F(FieldManagerTest, NamesAndValuesAreEditedInPlace)
{
    RecordingTable table;
    CGFld &name = field(0, u"NAME"_s, u"Lee"_s);
    field(1, u"PHOTO"_s);
    CWObj *label = add(ObjectType::Text, RECT{10, 10, 200, 60});
    label->setBoundFieldId(0);
    CFieldDlg dialog(model(), {});
    dialog.setFieldTable(&table);
    dialog.show();
    // Looked up afresh on each use, because every edit makes its own line editor. The result is
    // null when no edit is open.
    const auto editor = [&] { return dialog.list()->findChild<QLineEdit *>(u"FieldEditor"_s); };
    // Types into the open editor and commits with Return. A failed ASSERT inside a lambda leaves
    // the lambda but not the test, so the checks after a finish call still run.
    const auto finish = [&](const QString &typed) {
        QLineEdit *line = editor();
        ASSERT_NE(line, nullptr);
        // Everything is selected first, so the typed text replaces the old content instead of
        // being added to it.
        line->selectAll();
        QTest::keyClicks(line, typed);
        QTest::keyClick(line, Qt::Key_Return);
        // The commit and the end of the edit each arrive through the event queue.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // Removes the finished editor, which would otherwise still be found by name and be taken
        // for a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    // The blank row has no field behind it yet, so there is nothing to hold a value. It takes a
    // name first, and that name creates the field.
    EXPECT_FALSE(dialog.BeginInlineEdit(2, 1)) << "the blank row's value";
    // A new field on the blank row: typed in upper case, punctuation dropped.
    ASSERT_TRUE(dialog.BeginInlineEdit(2, 0));
    finish(u"city-x"_s);
    ASSERT_EQ(design().FieldList.size(), 3u);
    EXPECT_EQ(design().FieldList.back()->name, u"CITYX"_s);
    // Ids 0 and 1 are taken, so the new field gets 2.
    EXPECT_EQ(design().FieldList.back()->id, 2);
    // Three fields and a fresh blank row below them, ready for the next name.
    EXPECT_EQ(dialog.list()->topLevelItemCount(), 4);

    // A name another field has, in any case: refused, and the editor opens again.
    ASSERT_TRUE(dialog.BeginInlineEdit(0, 0));
    finish(u"photo"_s);
    EXPECT_EQ(prompt.requests().size(), 1);
    EXPECT_EQ(name.name, u"NAME"_s);
    // The editor is reopened through the event queue too, so the queue has to run once more before
    // looking for it.
    QCoreApplication::processEvents();
    ASSERT_NE(editor(), nullptr) << "the editor is open again";
    // Escape ends the reopened edit without a commit. The steps below call EndInlineEdit
    // themselves and need no editor in the way.
    QTest::keyClick(editor(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A leading digit is refused.
    dialog.EndInlineEdit(0, 0, u"1NAME"_s);
    // The requests add up over the test: one from the duplicate name and one from the leading
    // digit.
    EXPECT_EQ(prompt.requests().size(), 2);
    EXPECT_EQ(name.name, u"NAME"_s);

    // A rename: the binding follows the stored name; the element keeps its field.
    dialog.EndInlineEdit(0, 0, u"FULL NAME"_s);
    // The typed name goes through the filter before it is stored, so FULL NAME loses its space.
    // The table is told the filtered name as well.
    EXPECT_EQ(name.name, u"FULLNAME"_s);
    // A single entry also shows that the two refused names, photo and 1NAME, never reached the
    // table.
    EXPECT_EQ(table.renames, QStringList{u"NAME>FULLNAME"_s});
    // The binding holds the field's id and not its name, so a rename does not touch the elements.
    EXPECT_EQ(label->boundFieldId(), 0);
    // A rename the table refuses leaves the name as it was.
    table.answer = false;
    dialog.EndInlineEdit(0, 0, u"OTHER"_s);
    // The table has the last word: the design's name changes only if the table has accepted the
    // rename, which keeps column and field names alike.
    EXPECT_EQ(name.name, u"FULLNAME"_s);

    // A value: the field and its elements take it.
    dialog.EndInlineEdit(0, 1, u"Kim"_s);
    EXPECT_EQ(name.value, u"Kim"_s);
    EXPECT_EQ(text(label).text, u"Kim"_s);
}

TEST_F(FieldManagerTest, ControlKeysCopyAndPasteValues)
{
    CGFld &name = field(0, u"NAME"_s, u"Lee"_s);
    CWObj *label = add(ObjectType::Text, RECT{10, 10, 200, 60});
    label->setBoundFieldId(0);
    CFieldDlg dialog(model(), {});
    dialog.show();
    // The key shortcuts act on the current row, so it has to be set before each key.
    dialog.list()->setCurrentItem(dialog.list()->topLevelItem(0));
    QTest::keyClick(dialog.list(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Utils::GetClipboardText(), u"Lee"_s);
    // Ctrl+V outside an edit: the field's value becomes the clipboard text at once.
    Utils::SetClipboardText(u"Kim"_s);
    // Sent to the list itself with no editor open, so the key acts on the whole value of the row
    // and not on text inside an edit.
    QTest::keyClick(dialog.list(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(name.value, u"Kim"_s);
    EXPECT_EQ(text(label).text, u"Kim"_s);
    EXPECT_EQ(dialog.list()->topLevelItem(0)->text(1), u"Kim"_s);
    // Ctrl+X outside an edit: copied, then emptied.
    dialog.list()->setCurrentItem(dialog.list()->topLevelItem(0));
    QTest::keyClick(dialog.list(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Utils::GetClipboardText(), u"Kim"_s);
    EXPECT_TRUE(name.value.isEmpty());
    // The blank row has no value to take.
    dialog.list()->setCurrentItem(dialog.list()->topLevelItem(1));
    // With one field in the design, row 1 is the blank row. The clipboard still holds Kim, so a
    // paste that took effect here would have text to work with, yet no field may come of it.
    QTest::keyClick(dialog.list(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(design().FieldList.size(), 1u);
}

TEST_F(FieldManagerTest, DeleteAsksThenDropsTheColumnFirst)
{
    const ProgramTexts texts(0); // the menu's captions
    ASSERT_TRUE(texts.loaded());
    field(0, u"NAME"_s, u"Lee"_s);
    field(1, u"CITY"_s);
    CWObj *label = add(ObjectType::Text, RECT{10, 10, 200, 60});
    label->setBoundFieldId(0);
    RecordingTable table;
    CFieldDlg dialog(model(), {});
    dialog.setFieldTable(&table);
    QList<int> offered;
    int choice = 0;
    // Stands in for showing the menu: it notes the command ids of the items in order and returns
    // the choice as if the user had picked it. A choice of 0 picks nothing.
    dialog.setMenuRunner([&](QMenu &menu, const QPoint &) {
        offered.clear();
        for (const QAction *action : menu.actions())
            offered << action->data().toInt();
        return choice;
    });
    // Row 2 is the blank row. The runner fills the list whenever a menu is shown, so an empty list
    // means it was never called.
    dialog.OnListRClick(2, {});
    EXPECT_TRUE(offered.isEmpty()) << "no menu on the blank row";

    prompt.setAnswer(PromptButton::Cancel);
    dialog.OnDeleteField(0);
    EXPECT_EQ(prompt.keys(), QStringList{u"M0037"_s});
    // Cancel has to stop the deletion before the table is asked; a dropped column could not be
    // brought back by the design.
    EXPECT_TRUE(table.drops.isEmpty());
    EXPECT_EQ(design().FieldList.size(), 2u);

    // The table refuses: field, binding and list as they were.
    prompt.setAnswer(PromptButton::Ok);
    table.answer = false;
    dialog.OnDeleteField(0);
    // The refused drop is logged, which shows that the table was asked. The design is still whole
    // afterwards, so the column goes first and the field only after it.
    EXPECT_EQ(table.drops, QStringList{u"NAME"_s});
    EXPECT_EQ(design().FieldList.size(), 2u);
    EXPECT_EQ(label->boundFieldId(), 0);

    table.answer = true;
    choice = 1133;
    // The prompt still answers Ok from above, so choosing 1133 goes through the question and
    // deletes the field.
    dialog.OnListRClick(0, {});
    EXPECT_EQ(offered, (QList<int>{1133, 1134}));
    EXPECT_EQ(design().FieldList.size(), 1u);
    EXPECT_EQ(design().FieldList.front()->name, u"CITY"_s);
    EXPECT_EQ(label->boundFieldId(), -1);
    // The remaining field and the blank row.
    EXPECT_EQ(dialog.list()->topLevelItemCount(), 2);
}

TEST_F(FieldManagerTest, TheContextMenuConnectsTheFirstSelectedElement)
{
    FakeFieldProject project;
    view().setFieldProject(&project);
    TempFolder folder;
    // A connection saves the design, so the document needs a path it can write to. The file does
    // not exist until the first save.
    model().document().setPathName(folder.file(u"Card.vdz"_s));
    CGFld &a = field(0, u"A"_s, u"alpha"_s);
    field(1, u"P"_s);
    CWObj *label = add(ObjectType::Text, RECT{10, 10, 200, 60});
    CWObj *other = add(ObjectType::Text, RECT{10, 100, 200, 160});
    CWObj *photo = add(ObjectType::Image, RECT{300, 10, 500, 260});
    // These two bindings make A a text field and P a picture field before the first case; the
    // refusals below depend on them.
    other->setBoundFieldId(a.id);
    photo->setBoundFieldId(1);
    // The cases run in order on the same design and build on each other. Commands from 40000 up
    // pick a field: 40000 is A, 40001 is P, and 40002 points past the last one. The label joins A
    // in the first case, keeps that binding through the refusal and the unknown field, and loses
    // it with 1145.
    const struct {
        const char *what;
        CWObj *selected;
        int command;
        std::int32_t bound; // of the selected element afterwards
        int refusal;        // text id of the error box, 0 none
    } cases[] = {
        {"the first field", label, 40000, 0, 0},
        {"a picture's field to a text", label, 40001, 0, 2278},
        {"a text's field to a picture", photo, 40000, 1, 2277},
        {"a field the design does not have", label, 40002, 0, 0},
        {"no field", label, 1145, -1, 0},
        {"no field, any of the range", other, 1135, -1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so the first request is the one raised by this command.
        prompt.clear();
        select({c.selected});
        const std::size_t before = steps();
        run(c.command);
        EXPECT_EQ(c.selected->boundFieldId(), c.bound);
        if (c.refusal) {
            ASSERT_EQ(prompt.requests().size(), 1);
            EXPECT_EQ(prompt.requests()[0].arguments, QStringList{Utils::GetResString(c.refusal)});
        }
        // A change of binding makes exactly one undo step. A refusal or a field that does not
        // exist makes none.
        EXPECT_EQ(steps(), before + (c.refusal || c.command == 40002 ? 0 : 1));
    }
    // The label was released again by 1145, so this also shows that a disconnected element keeps
    // the text it last took.
    EXPECT_EQ(text(label).text, u"alpha"_s) << "the element took the field's value";
    EXPECT_EQ(photo->boundFieldId(), 1);
    // Three of the six cases change a binding: the connect to A and the two disconnects. The two
    // refusals and the unknown field do not reread anything.
    EXPECT_EQ(project.rereads, 3) << "each connection saved the design and read the fields";
    EXPECT_TRUE(model().isModified());
    // Setting the path does not create a file, so its presence proves that the design was saved.
    EXPECT_TRUE(QFileInfo::exists(folder.file(u"Card.vdz"_s)));
    // One check per case, refused ones included, so the project is checked before the binding is
    // judged.
    EXPECT_EQ(project.checks, QList<bool>(6, true)) << "only the no-project case is checked";
    // The project is a local of this test while the view belongs to the fixture, so the view must
    // let go of it before the test returns.
    view().setFieldProject(nullptr);
}

TEST_F(FieldManagerTest, AddFieldMakesAColumnAndConnectsTheSelection)
{
    FakeFieldProject project;
    TempFolder folder;
    // The project has to be named and its paths set before the database can be opened. The table
    // made below carries the project's name, Card.
    project.db.setProject(folder.path(), u"Card"_s);
    project.db.SetProjectPaths();
    ASSERT_TRUE(project.db.OpenDatabase());
    ASSERT_TRUE(project.db.cardDatabase().PrepareQuery(
        u"CREATE TABLE Card_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, Name TEXT)"_s));
    ASSERT_TRUE(project.db.CheckDBFieldInfo());
    view().setFieldProject(&project);
    model().document().setPathName(folder.file(u"Card.vdz"_s));
    field(0, u"NAME"_s);
    CWObj *label = add(ObjectType::Text, RECT{10, 10, 200, 60});
    text(label).text = u"Sales"_s;
    CWObj *photo = add(ObjectType::Image, RECT{300, 10, 500, 260});
    // There is no file behind this path, so the bytes in raw are the only copy of the picture.
    // Loading it again from the path would lose it.
    img(photo).sourcePath = u"/pictures/face.png"_s;
    QImage face(8, 8, QImage::Format_RGB32);
    face.fill(Qt::blue);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    face.save(&png, "PNG");
    img(photo).raw = png.data(); // the file itself is gone
    int runs = 0;
    QString typed;
    // Takes the place of running the dialog: it enters the name and adds the field at once, with
    // no window to wait for. It captures locals by reference, so it is taken out again before the
    // test ends.
    DialogRunner<CAddNewFieldDlg>::set([&](CAddNewFieldDlg &dialog) {
        ++runs;
        dialog.nameEdit()->setText(typed);
        dialog.addNewField();
        return dialog.result();
    });
    // Reads the column list anew on each call, so calls before and after a command can be
    // compared.
    const auto columns = [&] {
        QStringList names;
        for (const TableFieldEntry &column : project.db.m_tableFields)
            names << column.name;
        return names;
    };

    // No project: the check says so and nothing opens.
    project.ready = false;
    // Returns at the project check. The runner's counter stays 0, which shows that the dialog was
    // never reached.
    run(1146);
    EXPECT_EQ(runs, 0);
    project.ready = true;

    // A picture field takes two columns, its own and a second with _CONFIG added to the name,
    // while a text field takes one.
    const struct {
        const char *what;
        CWObj *selected;
        QString name;
        QString value;
        QStringList newColumns;
    } cases[] = {
        {"a text lends its text", label, u"DEPT"_s, u"Sales"_s, {u"DEPT"_s}},
        {"a picture its path", photo, u"PHOTO"_s, u"/pictures/face.png"_s, {u"PHOTO"_s, u"PHOTO_CONFIG"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        select({c.selected});
        // The runner holds typed by reference, so this sets the name it will enter for this case.
        typed = c.name;
        const QStringList before = columns();
        run(1146);
        const CGFld *made = findByName(design(), c.name);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->value, c.value);
        EXPECT_EQ(c.selected->boundFieldId(), made->id);
        // New columns are added at the end, so whatever lies beyond the old count is what this
        // command made. The second case starts from a list that already has DEPT.
        EXPECT_EQ(columns().mid(before.size()), c.newColumns);
    }
    EXPECT_EQ(text(label).text, u"Sales"_s);
    // The new field's value is the path of a missing file. Equal bytes show that connecting did
    // not reload the picture from it.
    EXPECT_EQ(img(photo).raw, png.data()) << "the picture keeps what it shows";
    // One check for the refused run and one for each case, all asking for the full check, whereas
    // connecting to an existing field asks for the no-project case alone.
    EXPECT_EQ(project.checks, (QList<bool>{false, false, false}));
    DialogRunner<CAddNewFieldDlg>::set({});
    view().setFieldProject(nullptr);
}

TEST_F(FieldManagerTest, AFieldLeavingSplitsItsTrackGroups)
{
    RecordingTable table;
    CGFld &name = field(0, u"NAME"_s, u"Lee"_s);
    field(1, u"CITY"_s, u"Rome"_s);
    CWObj *label = add(ObjectType::Text, RECT{10, 10, 200, 60});
    label->setBoundFieldId(name.id);
    MagTrackRecord &iso1 = MagTracks::track(design(), MagTrack::Iso1);
    // Both arguments are cell indexes and the last is included: 0 to 2 joins three cells, 3 to 4
    // joins two.
    ASSERT_EQ(iso1.GroupCells(0, 2), 1);
    ASSERT_EQ(iso1.GroupCells(3, 4), 1);
    // A group's field and lead character are kept in its first cell, here cells 0 and 3.
    iso1.cells[0].fieldId = name.id;
    iso1.cells[0].character = u'L';
    iso1.cells[3].fieldId = 1;
    iso1.cells[3].character = u'R';
    CFieldDlg dialog(model(), {});
    dialog.setFieldTable(&table);
    prompt.setAnswer(PromptButton::Ok);
    dialog.OnDeleteField(0);
    ASSERT_EQ(design().FieldList.size(), 1u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // A split cell is a group of its own: it starts at its own index and has length 1. All
        // three cells are checked, since resetting the first alone would leave the others pointing
        // at a group that is gone.
        EXPECT_EQ(iso1.cells[std::size_t(i)].groupStart, i);
        EXPECT_EQ(iso1.cells[std::size_t(i)].groupLength, 1);
        EXPECT_EQ(iso1.cells[std::size_t(i)].fieldId, -1);
        EXPECT_EQ(iso1.cells[std::size_t(i)].character, 0) << "the field's lead character went with it";
    }
    EXPECT_EQ(iso1.cells[3].groupLength, 2) << "another field's group stays";
    EXPECT_EQ(iso1.cells[3].fieldId, 1);
    EXPECT_EQ(iso1.cells[3].character, u'R');
}

TEST_F(FieldManagerTest, APictureFieldRowOffersItsFileButton)
{
    TempFolder folder;
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString file = folder.file(u"badge.png"_s);
    ASSERT_TRUE(picture.save(file));
    PickedFile files;
    // The service is installed globally while the object is a local, so it has to be taken out
    // again at the end of the test.
    FileDialogs::install(&files);
    field(0, u"NAME"_s);
    CGFld &photoField = field(1, u"PHOTO"_s, u"/old/face.png"_s);
    add(ObjectType::Text, RECT{10, 10, 200, 60})->setBoundFieldId(0);
    CWObj *photo = add(ObjectType::Image, RECT{300, 10, 500, 260});
    // The binding to an image element is what makes PHOTO a picture field; its value alone is
    // plain text.
    photo->setBoundFieldId(photoField.id);
    QList<int> commands;
    CFieldDlg dialog(model(), [&](int command) { commands << command; });
    dialog.show();

    dialog.OnListClick(0);
    EXPECT_EQ(dialog.pickImageButton(), nullptr) << "a text field has no file";
    dialog.OnListClick(1);
    QPushButton *pick = dialog.pickImageButton();
    ASSERT_NE(pick, nullptr);
    EXPECT_TRUE(pick->isVisible());
    const QRect row = dialog.list()->visualItemRect(dialog.list()->topLevelItem(1));
    // QRect::right() is the last pixel inside the rectangle, one less than left plus width. In a
    // viewport 200 pixels wide a button at the edge therefore ends at 199.
    EXPECT_EQ(pick->geometry().right(), dialog.list()->viewport()->width() - 1) << "at the value cell's right end";
    EXPECT_EQ(pick->height(), row.height());

    files.answer.clear(); // cancelled
    QTest::mouseClick(pick, Qt::LeftButton);
    EXPECT_EQ(photoField.value, u"/old/face.png"_s);
    files.answer = file;
    QTest::mouseClick(pick, Qt::LeftButton);
    // The cancelled pick is the first entry, so the dialog starts from the field's current value
    // and not from a fixed folder.
    EXPECT_EQ(files.starts.first(), u"/old/face.png"_s);
    EXPECT_EQ(photoField.value, file);
    EXPECT_EQ(dialog.list()->topLevelItem(1)->text(1), file);
    // The element was made without picture data, so bytes in raw can only have come from the
    // chosen file.
    EXPECT_FALSE(img(photo).raw.isEmpty()) << "the element shows the chosen picture";

    QTest::mouseClick(dialog.printButton(), Qt::LeftButton);
    EXPECT_EQ(commands.last(), 57607) << "Print goes to the owner view";
    FileDialogs::install(nullptr);
}

TEST_F(FieldManagerTest, TheManagerOpensOnlyInAProject)
{
    FakeFieldProject project;
    view().setFieldProject(&project);
    project.ready = false;
    run(1314);
    EXPECT_EQ(view().fieldManager(), nullptr);
    project.ready = true;
    run(1314);
    ASSERT_NE(view().fieldManager(), nullptr);
    run(1148);
    // Both attempts to open the manager ask for the full check, the refused one included. Command
    // 1148 asks for the no-project case alone.
    EXPECT_EQ(project.checks, (QList<bool>{false, false, true}));
    view().fieldManager()->close();
    view().setFieldProject(nullptr);
}

// The field items of the object context menu reach the view's connect command
// through the router, as the program runs them.
TEST_F(FieldManagerTest, AFieldChosenInTheContextMenuIsConnected)
{
    const ProgramTexts texts(0); // the menu's captions
    ASSERT_TRUE(texts.loaded());
    field(0, u"NAME"_s, u"Lee"_s);
    field(1, u"CITY"_s, u"Rome"_s);
    CWObj *label = add(ObjectType::Text, RECT{10, 10, 200, 60});
    select({label});
    CommandRouter router;
    // The chain holds the view's command map alone, so a routed item can be handled only by the
    // view.
    router.setChain([this] { return QList<const CommandMap *>{view().commands()}; });
    view().setRouter(&router);
    view().setProjectKind([] { return 2; });
    QString chosen = u"CITY"_s;
    // Runs in place of showing the menu: it finds the wanted item by its caption and routes the
    // item's command id, as a click would. Both menus below use it, and chosen says which item to
    // pick.
    view().setMenuRunner([&](QMenu &menu, const ContextMenuModel &) {
        // Goes depth first through submenus, since an item may sit at any level, and returns the
        // first exact match of the caption. It is a std::function because it has to call itself.
        const std::function<QAction *(QMenu *)> find = [&](QMenu *m) -> QAction * {
            for (QAction *action : m->actions()) {
                if (action->menu())
                    if (QAction *inner = find(action->menu()))
                        return inner;
                if (action->text() == chosen)
                    return action;
            }
            return nullptr;
        };
        QAction *item = find(&menu);
        ASSERT_NE(item, nullptr) << chosen.toStdString();
        router.route(item->data().toInt());
    });
    view().showObjectContextMenu(POINT{50, 30});
    EXPECT_EQ(label->boundFieldId(), 1);
    EXPECT_EQ(text(label).text, u"Rome"_s);
    // The caption comes from the loaded texts. Its '&' is removed because the search compares
    // whole captions and the item's text has none.
    chosen = Utils::GetResString(1145).remove(u'&');
    view().showObjectContextMenu(POINT{50, 30});
    EXPECT_EQ(label->boundFieldId(), -1) << "the disconnect item";
    // The router is a local, so the view must drop its pointer before the test returns.
    view().setRouter(nullptr);
}
