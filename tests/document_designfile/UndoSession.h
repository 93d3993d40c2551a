/*
 * Drives random or scripted gestures through CUndo on a temporary current design and reports the
 * first step that does not restore the design exactly. A gesture selects its objects, records an
 * undo step, changes the design and ends in recorded(), which appends a snapshot; undoOne and
 * redoOne move m_position along those snapshots and compare. The history and the undo list must
 * stay in step: one gesture makes one undo entry and one snapshot, and m_position equals the
 * number of undoable steps. Saves add no step, and reopening starts both histories again.
 */
#pragma once

// One editing session through the undo manager over the program's current design, as
// the design view drives it: each gesture records its step, then edits. The session
// keeps the design as it stood after every step and checks every undo and redo
// against it, object by object as the design file stores them.

#include "DesignFixture.h"
#include "UndoSessionEdits.h"

#include "document/CGFld.h"
#include "document/FieldList.h"
#include "document/designfile/DesignFile.h"
#include "document/designfile/MagTracks.h"
#include "document/designfile/UndoPurgeKeeper.h"
#include "document/editing/CUndo.h"
#include "document/editing/ClipBlock.h"
#include "document/editing/PanelMove.h"

#include "platform/archive/Archive.h"

#include "FakeEditingHost.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <random>

// The design as the file stores it, one entry per live object, background and colour.
using Snapshot = std::vector<std::pair<QString, QByteArray>>;

// Comparing serialized bytes covers whatever the object writes at the current file version without
// naming fields here. State that Serialize does not write goes unnoticed by the checks.
inline QByteArray storedBytes(CWObj &obj, DesignState &state)
{
    ArchiveWriter w;
    w.setFileVersion(ProgramFileVersion);
    Archive ar(w);
    obj.Serialize(ar, state);
    return w.data();
}

inline Snapshot snapshotOf(DesignState &state)
{
    Snapshot out;
    for (int s = 0; s < CardSide::Count; ++s) {
        for (int l = 0; l < CardLayer::Count; ++l) {
            int n = 0;
            for (const auto &o : state.LayerObjectLists[size_t(s)][size_t(l)]) {
                // Deleted objects are skipped before n is advanced, so numbers count live objects
                // only. A list of A, deleted B and C gives objects 0 and 1, and the snapshot stays
                // the same when a save drops B.
                if (o->isDeleted())
                    continue;
                out.emplace_back(QStringLiteral("side %1 layer %2 object %3 (type %4)").arg(s).arg(l).arg(n++).arg(o->objectType()),
                                 storedBytes(*o, state));
            }
        }
        const SideBackground &bg = state.BackgroundObjectLists[size_t(s)];
        out.emplace_back(QStringLiteral("side %1 background colour").arg(s), QByteArray::number(qulonglong(bg.color)));
        for (const auto &o : bg.objects) {
            QByteArray bytes = storedBytes(*o, state);
            // Which image is current is a pointer in the side's entry, not part of the image, so a
            // marker is added to the bytes to make a wrong current image show as a difference.
            bytes.append(bg.current == o.get() ? "current" : "");
            out.emplace_back(QStringLiteral("side %1 background image").arg(s), bytes);
        }
    }
    return out;
}

// Where two snapshots first part, for the failure message.
inline QString difference(const Snapshot &want, const Snapshot &got)
{
    // Runs to the longer length so that a surplus or missing entry at the end is found too. Labels
    // are compared before bytes; an object lost in mid-list therefore shows as changed bytes or a
    // changed type at its place.
    for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
        if (i >= want.size())
            return QStringLiteral("unexpected %1").arg(got[i].first);
        if (i >= got.size())
            return QStringLiteral("missing %1").arg(want[i].first);
        if (want[i].first != got[i].first)
            return QStringLiteral("expected %1, found %2").arg(want[i].first, got[i].first);
        const QByteArray &a = want[i].second;
        const QByteArray &b = got[i].second;
        if (a != b) {
            // When one array is the beginning of the other, the scan stops at the shorter length
            // and that side's excerpt is empty.
            qsizetype at = 0;
            while (at < a.size() && at < b.size() && a[at] == b[at])
                ++at;
            return QStringLiteral("%1 differs from byte %2 (of %3 and %4): expected %5, found %6")
                .arg(want[i].first)
                .arg(at)
                .arg(a.size())
                .arg(b.size())
                .arg(QString::fromLatin1(a.mid(at, 16).toHex()), QString::fromLatin1(b.mid(at, 16).toHex()));
        }
    }
    return QString();
}

// One editing session over the program's current design.
class Session
{
public:
    explicit Session(unsigned seed)
        : m_rng(seed)
        , m_seed(seed)
    {
        // The fresh design has to be current before anything else runs, because design() returns
        // the current one. The earlier design is kept and put back by the destructor.
        m_previous = DesignState::swapCurrent(std::make_unique<DesignState>());
        MagTracks::ResetMagTracks(design());
        m_host = std::make_unique<FakeEditingHost>(design());
        // The undo manager is a member built without a state or host, so it must get its host here
        // before the first gesture.
        m_undo.setHost(m_host.get());
        // The three pictures differ in colour and in size, with size arguments 6 and 4, 11 and 7,
        // 16 and 10, so that one restored in place of another does not pass as equal.
        const QRgb colours[] = {qRgb(200, 30, 30), qRgb(20, 160, 40), qRgb(30, 40, 220)};
        for (int i = 0; i < 3; ++i) {
            const QString path = m_dir.filePath(QStringLiteral("photo%1.png").arg(i));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(Fixture::pngBytes(6 + 5 * i, 4 + 3 * i, colours[i]));
            m_pictures.append(path);
        }
        FieldList::add(design(), createOwned<CGFld>(1, QStringLiteral("Name"), QStringLiteral("Kalvio")));
        FieldList::add(design(), createOwned<CGFld>(2, QStringLiteral("Code"), QStringLiteral("12345")));
        // Field 3 names the second picture file, while field 4 names one that is never written.
        // Binding an image can thus meet a good path, a missing file or, with fields 1 and 2,
        // plain text.
        FieldList::add(design(), createOwned<CGFld>(3, QStringLiteral("Photo"), m_pictures[1]));
        FieldList::add(design(), createOwned<CGFld>(4, QStringLiteral("Lost"), m_dir.filePath(QStringLiteral("gone.png"))));
        // Entry 0 is the start design, the one that undoing everything has to reach.
        m_history.push_back(snapshotOf(design()));
    }

    ~Session()
    {
        // The steps refer to objects of the session's design, so they are cleared while it still
        // exists. The swap below returns that design and it is destroyed at once.
        m_undo.ClearUndo();
        DesignState::swapCurrent(std::move(m_previous));
    }

    // Looked up on each call rather than cached, because reopen() replaces the current design and
    // a kept reference would dangle.
    DesignState &design() { return DesignState::current(); }
    bool failed() const { return m_failed; }
    int side() const { return m_host->side; }
    void setSide(int side) { m_host->side = side; }

    // Objects drawn on a side before the session's first step.
    CWObj *place(int type, int side, int panel, RECT r)
    {
        CWObj *obj = makeObject(type, side, panel, r);
        // No step is recorded, so the snapshot at the current position is replaced instead of a
        // new one being added. Otherwise undoing back to this point would report the object as
        // unexpected.
        m_history[m_position] = snapshotOf(design());
        return obj;
    }

    std::vector<CWObj *> live(int side)
    {
        // Collects across the side's layers in list order. Background images are kept elsewhere
        // and are not included, so the random gestures never pick them as ordinary objects.
        std::vector<CWObj *> out;
        for (const auto &list : design().LayerObjectLists[size_t(side)]) {
            for (const auto &o : list) {
                if (!o->isDeleted())
                    out.push_back(o.get());
            }
        }
        return out;
    }

    // The draw tool: the new object is recorded, then its content joins that step.
    CWObj *draw(int type, int panel, RECT r)
    {
        log(QStringLiteral("draw type %1").arg(type));
        CWObj *obj = makeObject(type, side(), panel, r);
        select({obj});
        m_undo.SaveUndo(1, UndoTypeCode::Create, obj, &design().SelectionList);
        // With grouping on, the content record below joins the Create step although it too is
        // passed 1. Without it, drawing an image, text or barcode would leave two undo entries for
        // one gesture and recorded() would fail.
        m_undo.setGrouping(true);
        if (type == ObjectType::Image) {
            m_undo.SaveUndo(1, UndoTypeCode::ImageNewPicture, obj, nullptr);
            as<CGImg>(obj).LoadFile(m_pictures[between(m_rng, 0, 2)]);
        } else if (type == ObjectType::Text) {
            m_undo.SaveUndo(1, UndoTypeCode::TextContent, obj, nullptr);
            as<CGTxt>(obj).text = QStringLiteral("drawn");
        } else if (type == ObjectType::Barcode) {
            m_undo.SaveUndo(1, UndoTypeCode::BarcodeContent, obj, nullptr);
            as<CGBar>(obj).data = QStringLiteral("DRAWN");
        }
        m_undo.setGrouping(false);
        recorded();
        return obj;
    }

    // Copy, then paste onto the current side a little down and right.
    std::vector<CWObj *> paste(const std::vector<CWObj *> &objects)
    {
        log(QStringLiteral("paste %1").arg(objects.size()));
        Result<ClipBlock::Built> built = ClipBlock::build(objects);
        Result<ClipBlock::ObjectList> pasted = built ? ClipBlock::read(built->bytes) : Result<ClipBlock::ObjectList>::failure(built.message());
        // An empty result counts as a failure as well, because the code below takes the first
        // pasted object for its step.
        if (!pasted || pasted->empty()) {
            ADD_FAILURE() << "the copy did not paste: " << pasted.message().toStdString();
            m_failed = true;
            return {};
        }
        std::vector<CWObj *> placed;
        for (OwnedPtr<CWObj> &o : pasted.value()) {
            CGBase &e = *o->element();
            // The copy may come from the other side, so its side is set to the one whose list it
            // joins. The layer follows from the panel the copy brought with it.
            e.side = std::uint8_t(side());
            e.x += 15;
            e.y += 15;
            placed.push_back(o.get());
            design().LayerObjectLists[size_t(side())][size_t(CardLayer::forPanel(e.panel))].push_back(std::move(o));
        }
        select(placed);
        // The first record opens the step and the others, passed 0, are added to it. Three copies
        // are recorded with 1, 0, 0 and come away with one undo.
        m_undo.SaveUndo(1, UndoTypeCode::Create, placed.front(), &design().SelectionList);
        for (size_t i = 1; i < placed.size(); ++i)
            m_undo.SaveUndo(0, UndoTypeCode::Create, placed[i], nullptr);
        recorded();
        return placed;
    }

    void remove(const std::vector<CWObj *> &objects)
    {
        log(QStringLiteral("delete %1").arg(objects.size()));
        select(objects);
        // The selection is recorded before it is emptied below. The objects are only flagged as
        // deleted and stay in their lists, so the pointers held by the step remain valid.
        m_undo.SaveSelection(UndoTypeCode::Delete);
        for (CWObj *o : objects) {
            o->setDeleted(true);
            m_host->removeFromSelection(o);
        }
        recorded();
    }

    void edit(CWObj *obj, const Edit &e)
    {
        log(QStringLiteral("%1 on type %2").arg(QLatin1String(e.name)).arg(obj->objectType()));
        select({obj});
        // Recorded before the edit is applied, since the step has to capture the old values. The
        // code must cover what the edit changes, or the undo check finds the rest still altered.
        m_undo.SaveSelection(e.code);
        e.apply(obj, m_rng);
        recorded();
    }

    // An order command: obj to the front or the back of its layer list.
    void order(CWObj *obj, bool toFront)
    {
        log(QStringLiteral("order %1").arg(toFront ? QStringLiteral("front") : QStringLiteral("back")));
        select({obj});
        m_undo.SaveUndo(1, UndoTypeCode::LayerOrder, nullptr, &design().SelectionList);
        for (auto &list : design().LayerObjectLists[size_t(side())]) {
            auto it = std::find_if(list.begin(), list.end(), [obj](const auto &o) { return o.get() == obj; });
            if (it == list.end())
                continue;
            // Ownership is taken out of the list before the erase, which would otherwise destroy
            // the object. The back is the start of the list: a, b, c, d with d sent to the back
            // becomes d, a, b, c.
            OwnedPtr<CWObj> owned = std::move(*it);
            list.erase(it);
            list.insert(toFront ? list.end() : list.begin(), std::move(owned));
        }
        recorded();
    }

    // A panel command on the selected objects.
    void panelMove(const std::vector<CWObj *> &objects, int panel)
    {
        log(QStringLiteral("panel %1 of %2").arg(panel).arg(objects.size()));
        select(objects);
        // A copy, so that the list handed to the move does not change if the selection does.
        const std::vector<CWObj *> selection = design().SelectionList;
        MoveObjectsToPanel(m_undo, design(), side(), selection, panel);
        recorded();
    }

    void backgroundColour(COLORREF colour)
    {
        log(QStringLiteral("background colour"));
        COLORREF &current = design().BackgroundObjectLists[size_t(side())].color;
        // The old colour is passed along because this step has no object to read it from; it must
        // be recorded before the assignment below.
        m_undo.SaveUndo(1, UndoTypeCode::BackgroundColor, nullptr, nullptr, current);
        current = colour;
        recorded();
    }

    CWObj *backgroundAdd(int picture)
    {
        log(QStringLiteral("background image"));
        const SIZE card = m_host->cardSize();
        OwnedPtr<CWObj> obj = CreateCardObject(side(), Panel::Colour, 0, ObjectType::Image, RECT{0, 0, card.cx, card.cy},
                                               LineSettings{}, FillSettings{});
        CWObj *raw = obj.get();
        as<CGImg>(raw).background = 1;
        as<CGImg>(raw).LoadFile(m_pictures[picture]);
        SideBackground &bg = design().BackgroundObjectLists[size_t(side())];
        bg.objects.push_back(std::move(obj));
        bg.current = raw;
        // Unlike an edit, the addition is recorded after it is made, when the image is already in
        // the side's entry and set as current.
        m_undo.SaveUndo(1, UndoTypeCode::BackgroundImageAdd, raw, nullptr);
        recorded();
        return raw;
    }

    // Cut or delete of the background image; the view then empties the side's entry.
    void backgroundRemove()
    {
        log(QStringLiteral("background removed"));
        SideBackground &bg = design().BackgroundObjectLists[size_t(side())];
        // Must come before the clear, which destroys the image this pointer refers to. The side
        // needs a background image here; the random gestures test for one first.
        m_undo.SaveUndo(1, UndoTypeCode::BackgroundImageRemove, bg.objects.front().get(), nullptr);
        bg.objects.clear();
        bg.current = nullptr;
        recorded();
    }

    void pictureLoad(CWObj *image, int picture)
    {
        log(QStringLiteral("picture %1").arg(picture));
        select({image});
        m_undo.SaveSelection(UndoTypeCode::ImageNewPicture);
        as<CGImg>(image).LoadFile(m_pictures[picture]);
        recorded();
    }

    // The field commands: bound to a field the object shows its value; unbound it
    // keeps what it shows.
    void bind(CWObj *obj, int fieldId, int code)
    {
        log(QStringLiteral("bind to %1").arg(fieldId));
        select({obj});
        m_undo.SaveSelection(code);
        CGBase &e = *obj->element();
        // At most one of the casts succeeds. For an object of another type no binding is set.
        if (auto *t = dynamic_cast<CGTxt *>(&e))
            t->fieldId = fieldId;
        else if (auto *b = dynamic_cast<CGBar *>(&e))
            b->fieldId = fieldId;
        else if (auto *i = dynamic_cast<CGImg *>(&e))
            i->fieldId = fieldId;
        // A negative id unbinds, and skipping the update is what leaves the shown content in
        // place.
        if (fieldId >= 0)
            e.UpdateFromField(design());
        recorded();
    }

    // A save must leave the design as it is.
    QByteArray save()
    {
        log(QStringLiteral("save"));
        const QByteArray bytes = DesignFile::write(design(), m_fileHost, &m_keeper);
        // Compared with the snapshot already held for this position, not a new one, so a save that
        // alters a live object or the order is caught. The history is left alone because a save is
        // not a step.
        check("after the save");
        return bytes;
    }

    // Open the saved file as the program does: a fresh design, the history cleared.
    // It must hold what was saved, and save to the same bytes.
    void reopen()
    {
        const QByteArray bytes = save();
        log(QStringLiteral("reopen"));
        auto fresh = std::make_unique<DesignState>();
        MagTracks::ResetMagTracks(*fresh);
        const DesignFileLoad load = DesignFile::read(bytes, *fresh, m_fileHost, [](ArchiveVersion) { return true; });
        if (load.outcome != DesignFileLoad::Loaded) {
            fail(QStringLiteral("the saved design does not open: %1").arg(load.message));
            return;
        }
        // Order matters from here on: the steps go first, then the fresh design becomes current,
        // the host is rebuilt on it and handed to the undo manager, and only then is the old
        // design destroyed. Nothing is left pointing into it.
        m_undo.ClearUndo();
        const int currentSide = side();
        std::unique_ptr<DesignState> old = DesignState::swapCurrent(std::move(fresh));
        m_host = std::make_unique<FakeEditingHost>(design());
        m_host->side = currentSide;
        m_undo.setHost(m_host.get());
        old.reset();
        // The history still ends at the saved design at this position, so this compares the loaded
        // design with what was saved, before the history is restarted below.
        check("in the reopened design");
        if (DesignFile::write(design(), m_fileHost, &m_keeper) != bytes)
            fail(QStringLiteral("the reopened design saves to other bytes"));
        m_history = {snapshotOf(design())};
        m_position = 0;
    }

    bool undoOne()
    {
        if (m_position == 0)
            return false;
        // The code of the step is logged before it runs, as the undo takes it off the list. The
        // test for an empty list keeps back() from being called on one.
        log(QStringLiteral("undo %1").arg(m_undo.undoList().empty() ? 0 : m_undo.undoList().back()->code()));
        if (m_undo.UndoRedo(CUndo::Undo) != 1)
            return fail(QStringLiteral("undo had no step"));
        // The position moves first, so that check() compares with the design before the undone
        // gesture.
        --m_position;
        return check("after undo");
    }

    bool redoOne()
    {
        // The last snapshot has no step after it: with 4 snapshots, position 3 is the end.
        // Returning false here is not a failure, only the sign to stop.
        if (m_position + 1 >= m_history.size())
            return false;
        log(QStringLiteral("redo %1").arg(m_undo.redoList().empty() ? 0 : m_undo.redoList().back()->code()));
        if (m_undo.UndoRedo(CUndo::Redo) != 1)
            return fail(QStringLiteral("redo had no step"));
        ++m_position;
        return check("after redo");
    }

    // Undo everything back to the start design, then redo everything to the end one.
    void undoAllRedoAll()
    {
        while (!m_failed && undoOne()) {
        }
        while (!m_failed && redoOne()) {
        }
        // Guards the case where the redo loop ends without a failure but short of the last
        // snapshot.
        if (!m_failed && m_position + 1 != m_history.size())
            fail(QStringLiteral("redo stopped short"));
    }

    // One gesture chosen at random.
    void randomGesture()
    {
        const int roll = between(m_rng, 0, 99);
        std::vector<CWObj *> objects = live(side());
        // Needs at least one live object. The first branch below draws when there are none, so the
        // other branches can rely on it.
        const auto any = [&]() { return objects[size_t(between(m_rng, 0, int(objects.size()) - 1))]; };
        const auto some = [&]() {
            // Picks one to three objects. A repeated pick is dropped, since an object listed twice
            // would be selected and recorded twice in one gesture.
            std::vector<CWObj *> chosen{any()};
            for (int n = between(m_rng, 0, 2); n > 0; --n) {
                CWObj *o = any();
                if (std::find(chosen.begin(), chosen.end(), o) == chosen.end())
                    chosen.push_back(o);
            }
            return chosen;
        };
        const auto ofType = [&](unsigned types) -> CWObj * {
            std::vector<CWObj *> fit;
            for (CWObj *o : objects) {
                if (types & bit(o->objectType()))
                    fit.push_back(o);
            }
            return fit.empty() ? nullptr : fit[size_t(between(m_rng, 0, int(fit.size()) - 1))];
        };
        static const int panels[] = {Panel::Colour, Panel::Black, Panel::Overlay, Panel::Fluorescent};
        // Drawn from the generator for each gesture, whether or not the branch taken uses the
        // rectangle.
        const int x = between(m_rng, 0, 800), y = between(m_rng, 0, 500);
        const RECT r{x, y, x + between(m_rng, 20, 300), y + between(m_rng, 20, 200)};

        // The limits are cumulative percentages: below 12 draws, 12 to 16 pastes, 17 to 23
        // deletes, and so on.
        if (objects.empty() || roll < 12) {
            draw(between(m_rng, 0, ObjectType::Count - 1), panels[between(m_rng, 0, 3)], r);
        } else if (roll < 17) {
            paste(some());
        } else if (roll < 24) {
            remove(some());
        } else if (roll < 50) {
            CWObj *obj = any();
            std::vector<const Edit *> fit;
            for (const Edit &e : edits()) {
                // Only edits meant for the object's type are candidates. Each type needs at least
                // one entry in edits(), or there would be nothing to index below.
                if (e.types & bit(obj->objectType()))
                    fit.push_back(&e);
            }
            edit(obj, *fit[size_t(between(m_rng, 0, int(fit.size()) - 1))]);
        } else if (roll < 54) {
            order(any(), between(m_rng, 0, 1) == 1);
        } else if (roll < 58) {
            panelMove(some(), panels[between(m_rng, 0, 3)]);
        } else if (roll < 60) {
            backgroundColour(COLORREF(between(m_rng, 0, 0xFFFFFF)));
        } else if (roll < 63) {
            if (design().BackgroundObjectLists[size_t(side())].objects.empty())
                backgroundAdd(between(m_rng, 0, 2));
            else
                backgroundRemove();
        } else if (roll < 67) {
            if (CWObj *image = ofType(bit(ObjectType::Image)))
                pictureLoad(image, between(m_rng, 0, 2));
        } else if (roll < 72) {
            // The first draw has six possible values and only 0 unbinds, so about one binding
            // gesture in six is an unbinding; the rest choose one of the four fields.
            if (CWObj *bound = ofType(bit(ObjectType::Image) | bit(ObjectType::Text) | bit(ObjectType::Barcode)))
                bind(bound, between(m_rng, -1, 4) == 0 ? -1 : between(m_rng, 1, 4),
                     between(m_rng, 0, 1) ? UndoTypeCode::FieldBinding : UndoTypeCode::FieldManager);
        } else if (roll < 74) {
            save();
        } else if (roll < 75) {
            reopen();
        } else if (roll < 77) {
            // Changing sides records no step, so later undos may have to restore objects on the
            // side not being shown.
            setSide(1 - side());
        } else if (roll < 90) {
            undoOne();
        } else {
            redoOne();
        }
    }

private:
    CWObj *makeObject(int type, int onSide, int panel, RECT r)
    {
        OwnedPtr<CWObj> obj = CreateCardObject(onSide, panel, 0, type, r, LineSettings{0x00010000u, 0x00223344u},
                                               FillSettings{1, 0x00FFEEDDu, 0});
        CWObj *raw = obj.get();
        // The panel decides which layer list owns the object, and new objects go to the end of it.
        // The raw pointer stays usable as long as that list, or whoever takes over from it, keeps
        // the object.
        design().LayerObjectLists[size_t(onSide)][size_t(CardLayer::forPanel(panel))].push_back(std::move(obj));
        return raw;
    }

    void select(const std::vector<CWObj *> &objects)
    {
        // Emptied before the objects are added, so the argument must not be the selection list
        // itself; it would be empty by the time it is read.
        design().SelectionList.clear();
        for (CWObj *o : objects)
            m_host->addToSelection(o, true);
    }

    void recorded()
    {
        // A new gesture ends what could be redone, so the snapshots after the current position go.
        // With 6 snapshots and position 3, four are kept, one is added and the position becomes 4.
        m_history.resize(m_position + 1);
        m_history.push_back(snapshotOf(design()));
        ++m_position;
        // The undo list must now be as long as the position. If it holds 5 steps at position 4,
        // the gesture recorded 2 and the message says so.
        if (m_undo.undoList().size() != m_position)
            fail(QStringLiteral("the gesture recorded %1 steps").arg(qsizetype(m_undo.undoList().size()) - qsizetype(m_position) + 1));
    }

    bool check(const char *when)
    {
        const QString diff = difference(m_history[m_position], snapshotOf(design()));
        if (diff.isEmpty())
            return true;
        return fail(QStringLiteral("%1: %2").arg(QLatin1String(when), diff));
    }

    bool fail(const QString &what)
    {
        // Only the first failure is reported, with the seed and the gestures so far, which are
        // what is needed to repeat it. The false result lets callers return it directly.
        if (!m_failed)
            ADD_FAILURE() << "Seed " << m_seed << ": " << what.toStdString() << "\nGestures so far: " << m_log.join(QStringLiteral(", ")).toStdString();
        m_failed = true;
        return false;
    }

    void log(const QString &gesture) { m_log.append(gesture); }

    std::mt19937 m_rng;
    unsigned m_seed;
    std::unique_ptr<DesignState> m_previous;
    QTemporaryDir m_dir;
    QStringList m_pictures;
    FakeDesignFileHost m_fileHost;
    std::unique_ptr<FakeEditingHost> m_host;
    // Declared after the host and before the keeper, which is built on it. Members are destroyed
    // in reverse, so the keeper goes before the undo manager and the manager before the host.
    CUndo m_undo{nullptr, nullptr};
    UndoPurgeKeeper m_keeper{m_undo};
    // Entry i is the design after i steps. Entries beyond m_position are the ones that redo can
    // still reach.
    std::vector<Snapshot> m_history;
    size_t m_position = 0;
    QStringList m_log;
    bool m_failed = false;
};
