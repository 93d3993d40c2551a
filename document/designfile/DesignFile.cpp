/*
 * Writes a design state to bytes in one fixed order and reads the same order back, with the file's
 * version deciding which blocks an older file lacks. While write runs it changes the live state:
 * deleted objects leave the layer lists and image laser powers switch to the file's scale; the
 * objects undo needs and the exact powers are put back before it returns. read fills the state it
 * is given and collects in a DesignFileLoad what concerns the program, which apply passes on
 * later. The blocks after the printer frame carry no names, so a change to the order in write
 * needs its twin in read, behind a version check.
 */
#include "DesignFile.h"

#include "DocTempFiles.h"
#include "MagTracks.h"
#include "PanelRules.h"
#include "PrinterSetupUpgrade.h"
#include "PurgedObjectKeeper.h"

#include "document/CGBase.h"
#include "document/CGFld.h"
#include "document/CWObj.h"
#include "document/DesignState.h"
#include "document/FieldList.h"

#include "foundation/OffGuiThread.h"
#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"

#include "platform/archive/Archive.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr char16_t Tag[] = u"CDDoc::Serialize";

// Each constant is the first version whose files hold the named part; read tests them with >=. A
// 1.0.10 file, for example, has the overlay flag and the lists of all layers, but no fluorescent
// flag and only two sides.
constexpr ArchiveVersion WithOverlayFlag = makeVersion(1, 0, 7);
constexpr ArchiveVersion WithFluorescentLayer = makeVersion(1, 0, 9);
constexpr ArchiveVersion WithFluorescentFlag = makeVersion(1, 0, 12);
constexpr ArchiveVersion WithFourSides = makeVersion(1, 0, 16);
constexpr ArchiveVersion WithLaserDesignFlag = makeVersion(1, 0, 22);
constexpr ArchiveVersion WithFontUnit = makeVersion(1, 0, 30);
constexpr ArchiveVersion WithOptionBlock = makeVersion(1, 0, 31);

// Slots of the option block. The window takes five of them from 95 on: left, top, width, height
// and state, so the last is 99, the end of the 100 entries. Slots without a constant here are
// written as 0.
constexpr int OptionDrawText = 0;
constexpr int OptionFlip = 1;
constexpr int OptionWindowValid = 94;
constexpr int OptionWindowLeft = 95;

// Smallest stored object record: its tag.
constexpr qint64 MinObjectRecord = 2;

// Converting a double outside the int range is undefined in C++, so both ends are cut off first.
// The first test is negated so that a NaN, for which every comparison is false, also ends at the
// minimum.
int clampToInt(double v)
{
    if (!(v > double(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(v); // toward zero
}

// Image laser power: 0-100 in memory, 0-255 in the file.
int laserToFile(int power) { return clampToInt(power * 255 / 100.0 + 0.5); }
// Adding half a step before the cut makes the round trip exact for powers of 0 to 100: 50 is
// stored as 128 (127.5 + 0.5), and 128 gives 128.5 * 100 / 255 = 50.39, so 50 again.
int laserFromFile(int stored) { return clampToInt((stored + 0.5) * 100 / 255.0); }

// Also the null guard for the laser loops, which use element() without a check of their own once
// this returned true.
bool isImage(const OwnedPtr<CWObj> &obj)
{
    return obj && obj->element() && obj->objectType() == ObjectType::Image;
}

// Eight bytes: three tag characters, a zero and the length. The length counts 12 more than the
// content that follows: 13 for the single signature byte, 16 for the four version bytes. read
// subtracts the same 12 from the printer frame.
void writeFrameHeader(ArchiveWriter &w, const char *tag, std::int32_t length)
{
    w.writeBytes(QByteArrayView(tag, 3));
    w.writeU8(0);
    w.writeI32(length);
}

// The count includes empty entries, so each of them must write a null record; skipping one would
// leave the count too high and make the reader take the next block for an object.
void writeObjectList(Archive &ar, DesignState &state, const CardObjectList &list)
{
    ArchiveWriter &w = ar.writer();
    w.writeCount(std::uint32_t(list.size()));
    for (const OwnedPtr<CWObj> &obj : list) {
        if (!obj) {
            w.writeNullObject();
            continue;
        }
        w.writeObjectHeader(CWObj::archiveClass());
        obj->Serialize(ar, state);
    }
}

// Card objects of one list. Null records hold nothing and are passed over; a record
// that refers back to an earlier object cannot belong in a list of owned objects.
bool readObjectList(Archive &ar, DesignState &state, CardObjectList &list)
{
    ArchiveReader &r = ar.reader();
    const std::uint32_t count = r.readCount(MinObjectRecord);
    // Null records use up a turn of the count but add nothing, so a list written with a gap comes
    // back shorter. Objects are appended, and those read before a failure stay in the list; the
    // caller has to drop the whole state then.
    for (std::uint32_t i = 0; i < count && r.ok(); ++i) {
        const qint64 at = r.position();
        const ArchiveReader::ObjectHeader header = r.readObjectHeader({CWObj::archiveClass()});
        switch (header.kind) {
        case ArchiveReader::ObjectHeader::Failed:
            return false;
        case ArchiveReader::ObjectHeader::Null:
            continue;
        case ArchiveReader::ObjectHeader::Reference:
            r.fail(QStringLiteral("The card object at offset %1 refers back to an earlier object.").arg(at));
            return false;
        case ArchiveReader::ObjectHeader::NewObject:
            break;
        }
        OwnedPtr<CWObj> obj = CWObj::FromArchive(ar, state);
        if (!obj) {
            r.fail(QStringLiteral("The card object at offset %1 cannot be read.").arg(at));
            return false;
        }
        list.push_back(std::move(obj));
    }
    return r.ok();
}

bool readFieldList(Archive &ar, DesignState &state)
{
    ArchiveReader &r = ar.reader();
    const std::uint32_t count = r.readCount(MinObjectRecord);
    for (std::uint32_t i = 0; i < count && r.ok(); ++i) {
        const qint64 at = r.position();
        const ArchiveReader::ObjectHeader header = r.readObjectHeader({CGFld::archiveClass()});
        if (header.kind == ArchiveReader::ObjectHeader::Failed)
            return false;
        if (header.kind == ArchiveReader::ObjectHeader::Null)
            continue;
        if (header.kind == ArchiveReader::ObjectHeader::Reference) {
            r.fail(QStringLiteral("The field at offset %1 refers back to an earlier object.").arg(at));
            return false;
        }
        OwnedPtr<CGFld> field = createOwned<CGFld>();
        field->Serialize(ar);
        // Serialize reports nothing itself, so the reader is asked before the field is added; a
        // half-read field is dropped here.
        if (!r.ok())
            return false;
        FieldList::add(state, std::move(field));
    }
    return r.ok();
}

// A deleted object the undo history still refers to, out of its list while the lists
// are written.
struct SetAside {
    // Holds the object while it is out of its list; losing this entry before restoreSetAside would
    // destroy an object the undo steps still refer to.
    OwnedPtr<CWObj> obj;
    int side;
    int layer;
    std::size_t index; // in the list without the destroyed objects
};

// Takes the deleted objects out of the layer lists: destroyed, unless the keeper's
// steps refer to them.
std::vector<SetAside> purgeDeleted(DesignState &state, const PurgedObjectKeeper *keeper)
{
    std::vector<SetAside> kept;
    for (int side = 0; side < CardSide::Count; ++side) {
        for (int layer = 0; layer < CardLayer::Count; ++layer) {
            CardObjectList &list = state.LayerObjectLists[std::size_t(side)][std::size_t(layer)];
            CardObjectList remaining;
            // Where the object stands once the destroyed ones are gone.
            std::size_t position = 0;
            for (std::size_t i = 0; i < list.size(); ++i) {
                // Empty entries stay and count as a position, so the order of the list is not
                // disturbed.
                if (!list[i] || !list[i]->isDeleted()) {
                    remaining.push_back(std::move(list[i]));
                    ++position;
                    continue;
                }
                auto &sel = state.SelectionList;
                // The selection holds plain pointers, so the object leaves it before it can be
                // destroyed. Objects kept for undo are deselected too.
                sel.erase(std::remove(sel.begin(), sel.end(), list[i].get()), sel.end());
                if (keeper && keeper->KeepsObject(*list[i]))
                    kept.push_back(SetAside{std::move(list[i]), side, layer, position++});
            }
            // Objects neither moved to remaining nor to kept are destroyed by this assignment.
            // Example: of A, B, C, D, E with B, C and D deleted and C unknown to the keeper, A and
            // E remain, B is kept with index 1 and D with index 2.
            list = std::move(remaining);
        }
    }
    return kept;
}

// Puts the set-aside objects back where they stood, so undo finds every list as its
// steps left it (positions and layer orders included).
void restoreSetAside(DesignState &state, std::vector<SetAside> kept)
{
    // In list order: each one goes back in front of the objects that followed it.
    for (SetAside &k : kept) {
        // With A and E left, B goes in at 1 and D at 2, which gives A, B, D, E. Another order
        // would shift the later indexes; the min keeps an index inside a list that is shorter than
        // expected.
        CardObjectList &list = state.LayerObjectLists[std::size_t(k.side)][std::size_t(k.layer)];
        const std::size_t at = std::min(k.index, list.size());
        list.insert(list.begin() + std::ptrdiff_t(at), std::move(k.obj));
    }
}

void leaveBackgroundMode(DesignFileHost &host)
{
    if (host.isBackgroundImageMode(0) || host.isBackgroundImageMode(1))
        host.switchBackgroundModeOff();
}

// Asks which layer the panel belongs to instead of comparing with PanelForLayer, so a panel that
// is not the layer's default but maps to it is accepted.
int layerPanelFits(int layer, int panel)
{
    return CardLayer::forPanel(panel) == layer;
}

// The panel an object falls back to when its stored one belongs to another layer. Indexed by
// layer, so the entries must follow the layer numbers.
constexpr std::array<int, CardLayer::Count> PanelForLayer{Panel::Black, Panel::Overlay, Panel::Fluorescent};

// Every failure exit of read goes through here, so the log has the reason. The rest of the load
// keeps its defaults: no window, no option block.
DesignFileLoad failed(DesignFileLoad::Outcome outcome, const QString &message)
{
    DesignFileLoad load;
    load.outcome = outcome;
    load.message = message;
    Utils::WriteLog(Tag, u"%s", message);
    return load;
}

QString damage(const ArchiveReader &r)
{
    return r.errorString().isEmpty() ? QStringLiteral("The design file is damaged.") : r.errorString();
}

} // namespace

namespace DesignFile {

// The version is not used: the question is the same for each newer file, and any answer but Ok
// refuses it.
bool askOperatorAboutNewerVersion(ArchiveVersion)
{
    return Prompts::show(PromptKind::ErrorOkCancel, QStringLiteral("2269")) == PromptButton::Ok;
}

// The seeded values matter where read has nothing to replace them: a file before 1.0.22 leaves
// LaserDesignFlag as copied here, one before 1.0.31 the two options. The font unit, by contrast,
// is set by every complete read.
void seedFrom(const DesignState &from, DesignState &fresh)
{
    fresh.DocDevModeRecord = from.DocDevModeRecord;
    fresh.SideInUse = from.SideInUse;
    fresh.PanelAllowed = from.PanelAllowed;
    fresh.LaserDesignFlag = from.LaserDesignFlag;
    fresh.FontSizeUnit = from.FontSizeUnit;
    fresh.DrawTextOption = from.DrawTextOption;
    fresh.FlipOption = from.FlipOption;
}

QByteArray write(DesignState &state, DesignFileHost &host, PurgedObjectKeeper *keeper)
{
    Utils::WriteLog(Tag, u"START");
    leaveBackgroundMode(host);
    // The temporary folder is listed and emptied on a worker: a busy disk keeps that
    // long, and the window is served meanwhile.
    RunOffGuiThread([] { DocTempFiles::DeleteDocTempFiles(); });

    // Runs before anything is written, so the tracks go into the file in their repaired form.
    MagTracks::ValidateMagTracks(state);
    // From here until restoreSetAside the undo objects live only in this vector. An early return
    // in between would destroy them.
    std::vector<SetAside> setAside = purgeDeleted(state, keeper);
    // The printer block carries the magnetic settings: they go in before it is written.
    host.setMagSettingsToDocDev(state.DocDevModeRecord);

    ArchiveWriter w;
    w.setFileVersion(ProgramFileVersion);
    Archive ar(w);

    writeFrameHeader(w, "VDZ", 13);
    w.writeU8(0);
    writeFrameHeader(w, "VER", 16);
    w.writeU8(ProgramFileVersion.major);
    w.writeU8(ProgramFileVersion.minor);
    w.writeU16(ProgramFileVersion.build);
    // Set before the object records are written, so the state already carries the version of the
    // layout being produced.
    state.CurrentFileVersion = ProgramFileVersion;
    writeFrameHeader(w, "PRN", PrinterFrameLength);
    w.writeBytes(state.DocDevModeRecord.toByteArray());

    Utils::WriteLog(Tag, u"[DOC >>>]: background image objects");
    // Visibility and colour of all sides come first, then the object lists of all sides; read
    // needs the same two separate loops.
    for (int side = 0; side < CardSide::Count; ++side) {
        w.writeI32(host.backgroundVisible(side));
        w.writeU32(state.BackgroundObjectLists[std::size_t(side)].color);
    }
    for (const SideBackground &bg : state.BackgroundObjectLists)
        writeObjectList(ar, state, bg.objects);
    w.writeI32(state.OverlayPanelFlag);
    w.writeI32(state.FluorescentPanelFlag);

    for (auto &side : state.LayerObjectLists) {
        for (CardObjectList &list : side) {
            // The exact powers are kept aside because objects serialize their own field: the value
            // has to be in file scale during the write. The loop after it takes the values back by
            // position, so it must visit the same images in the same order.
            std::vector<std::int32_t> kept;
            for (const OwnedPtr<CWObj> &obj : list) {
                if (isImage(obj)) {
                    kept.push_back(obj->element()->laserPower);
                    obj->element()->laserPower = laserToFile(obj->element()->laserPower);
                }
            }
            writeObjectList(ar, state, list);
            // Back to the exact values held before.
            auto it = kept.begin();
            for (const OwnedPtr<CWObj> &obj : list) {
                if (isImage(obj))
                    obj->element()->laserPower = *it++;
            }
        }
    }
    // After the last layer list is written, so the kept objects stay out of the file but are back
    // in the design when write returns.
    restoreSetAside(state, std::move(setAside));

    Utils::WriteLog(Tag, u"[DOC >>>]: field");
    w.writeCount(std::uint32_t(state.FieldList.size()));
    for (const OwnedPtr<CGFld> &field : state.FieldList) {
        if (!field) {
            w.writeNullObject();
            continue;
        }
        w.writeObjectHeader(CGFld::archiveClass());
        field->Serialize(ar);
    }
    FieldList::recomputeMaxFieldId(state);

    Utils::WriteLog(Tag, u"[DOC >>>]: magnetic");
    // The same function serves saving and loading; the direction comes from the archive, built
    // here on a writer and in read on a reader.
    MagTracks::SerializeMagTracks(ar, state);

    w.writeI32(state.LaserDesignFlag);
    Utils::WriteLog(Tag, u"[DOC >>>]: Font");
    // Only one bit of the unit is kept: 96 is stored as 0 and anything else as 1, which read turns
    // into 72.
    w.writeI32(state.FontSizeUnit != 96 ? 1 : 0);

    std::array<std::int32_t, OptionCount> options{};
    Utils::WriteLog(Tag, u"[DOC >>>]: Draw Text Option");
    options[OptionDrawText] = state.DrawTextOption;
    Utils::WriteLog(Tag, u"[DOC >>>]: Flip Option");
    options[OptionFlip] = state.FlipOption;
    Utils::WriteLog(Tag, u"[DOC >>>]: Window Size");
    const FrameWindowPlacement placement = host.frameWindowPlacement();
    // Marks the window slots as filled; read ignores them when this slot holds anything but -1.
    options[OptionWindowValid] = -1;
    options[OptionWindowLeft] = placement.rect.left;
    options[OptionWindowLeft + 1] = placement.rect.top;
    // Width and height are stored rather than right and bottom: left 100 and right 900 give 800,
    // and read adds 100 again. The unsigned subtraction wraps where a signed one would overflow,
    // which C++ leaves undefined.
    options[OptionWindowLeft + 2] = std::int32_t(std::uint32_t(placement.rect.right) - std::uint32_t(placement.rect.left));
    options[OptionWindowLeft + 3] = std::int32_t(std::uint32_t(placement.rect.bottom) - std::uint32_t(placement.rect.top));
    options[OptionWindowLeft + 4] = placement.state;
    for (std::int32_t v : options)
        w.writeI32(v);

    host.updateTabForId();
    PanelRules::MatchPagePanel(state, state.DocDevModeRecord);
    Utils::WriteLog(Tag, u"END");
    return w.data();
}

DesignFileLoad read(const QByteArray &bytes, DesignState &state, DesignFileHost &host,
                    const NewerVersionQuestion &acceptNewer)
{
    Utils::WriteLog(Tag, u"START");
    leaveBackgroundMode(host);
    DocTempFiles::DeleteDocTempFiles();
    // Only the fields are emptied here. Object lists are appended to, so a state that already
    // holds objects would end up with both designs mixed.
    FieldList::DeleteAllFields(state);

    DesignFileLoad load;
    ArchiveReader r(bytes);
    Archive ar(r);

    const QByteArray signatureTag = r.readBytes(3);
    r.readU8();
    r.readI32();
    const std::uint8_t signature = r.readU8();
    if (!r.ok() || signatureTag != "VDZ" || signature != 0)
        return failed(DesignFileLoad::NotDesignFile, QStringLiteral("This is not a design file."));

    r.skip(FrameHeaderSize);
    ArchiveVersion version;
    version.major = r.readU8();
    version.minor = r.readU8();
    version.build = r.readU16();
    if (!r.ok())
        return failed(DesignFileLoad::Damaged, damage(r));
    // An empty callback counts as a refusal. An accepted newer version passes all the >= tests
    // below and is therefore read with the newest layout.
    if (version > ProgramFileVersion && !(acceptNewer && acceptNewer(version)))
        return failed(DesignFileLoad::NewerRefused,
                      QStringLiteral("The design file was written by a newer version (%1.%2.%3).")
                          .arg(version.major).arg(version.minor).arg(version.build));
    Utils::WriteLog(Tag, u"File-Version = %d.%d.%d", int(version.major), int(version.minor), int(version.build));

    // Passes over the tag and its zero byte; only the length of the printer frame is used.
    r.skip(4);
    const std::int32_t frameLength = r.readI32();
    if (!r.ok())
        return failed(DesignFileLoad::Damaged, damage(r));
    // Tested before the subtraction's result is used, so a negative length never reaches
    // readBytes, and the upper limit stops a damaged length from asking for a huge block. The
    // current length of 25684 gives 25672 payload bytes.
    if (frameLength < 12 || frameLength - 12 > PrinterSetupUpgrade::MaxPayload)
        return failed(DesignFileLoad::Damaged, QStringLiteral("The printer frame has the length %1.").arg(frameLength));
    const QByteArray payload = r.readBytes(frameLength - 12);
    if (!r.ok())
        return failed(DesignFileLoad::Damaged, damage(r));
    Utils::WriteLog(Tag, u"[DOC >>>]: Printer-Setup (read:%d)", frameLength);
    // Needs the seeded record, since an old block may replace only parts of it. An empty text
    // means success.
    const QString frameError = PrinterSetupUpgrade::upgrade(version, frameLength, payload, state.DocDevModeRecord, host);
    if (!frameError.isEmpty())
        return failed(DesignFileLoad::Damaged, frameError);
    // Has to come before the first object record, as the objects are read through this archive and
    // its version must be the file's, not the program's.
    r.setFileVersion(version);
    state.CurrentFileVersion = version;
    Utils::WriteLog(Tag, u"### LOAD DOC ###");

    // Sides an older file lacks keep their initial state: no objects, and visibility 0 in the
    // load.
    const int sides = version >= WithFourSides ? CardSide::Count : 2;
    Utils::WriteLog(Tag, u"[DOC >>>]: background image objects");
    for (int side = 0; side < sides; ++side) {
        load.backgroundVisible[std::size_t(side)] = r.readI32();
        state.BackgroundObjectLists[std::size_t(side)].color = r.readU32();
    }
    for (int side = 0; side < sides; ++side) {
        SideBackground &bg = state.BackgroundObjectLists[std::size_t(side)];
        if (!readObjectList(ar, state, bg.objects))
            return failed(DesignFileLoad::Damaged, damage(r));
        // Points into the list that owns the object, and is set only once the list is complete; an
        // empty list leaves it untouched.
        if (!bg.objects.empty())
            bg.current = bg.objects.front().get();
    }

    // Values for files before 1.0.7, which store neither flag. From 1.0.7 up to 1.0.12 only the
    // overlay flag is stored and the fluorescent one is its opposite: overlay 1 gives fluorescent
    // 0.
    state.OverlayPanelFlag = 0;
    state.FluorescentPanelFlag = 1;
    if (version >= WithOverlayFlag) {
        state.OverlayPanelFlag = r.readI32();
        if (version >= WithFluorescentFlag)
            state.FluorescentPanelFlag = r.readI32();
        else
            state.FluorescentPanelFlag = state.OverlayPanelFlag == 0 ? 1 : 0;
    }

    const int layers = version >= WithFluorescentLayer ? CardLayer::Count : 2;
    for (int side = 0; side < sides; ++side) {
        for (int layer = 0; layer < layers; ++layer) {
            CardObjectList &list = state.LayerObjectLists[std::size_t(side)][std::size_t(layer)];
            if (!readObjectList(ar, state, list))
                return failed(DesignFileLoad::Damaged, damage(r));
            // Only layer lists are converted, here and in write; background objects keep the
            // stored number in both directions.
            for (const OwnedPtr<CWObj> &obj : list) {
                if (isImage(obj))
                    obj->element()->laserPower = laserFromFile(obj->element()->laserPower);
            }
        }
    }

    Utils::WriteLog(Tag, u"[DOC >>>]: field");
    if (!readFieldList(ar, state))
        return failed(DesignFileLoad::Damaged, damage(r));
    // The highest id is derived from the fields and not stored in the file, so it has to be worked
    // out again after loading.
    FieldList::recomputeMaxFieldId(state);

    Utils::WriteLog(Tag, u"[DOC >>>]: magnetic");
    MagTracks::SerializeMagTracks(ar, state);
    // Checked before the repair, so that tracks from a broken read are reported as damage and not
    // patched up.
    if (!r.ok())
        return failed(DesignFileLoad::Damaged, damage(r));
    MagTracks::ValidateMagTracks(state);

    // Every object takes the side of its list and a panel its layer can hold.
    for (int side = 0; side < CardSide::Count; ++side) {
        for (int layer = 0; layer < CardLayer::Count; ++layer) {
            for (const OwnedPtr<CWObj> &obj : state.LayerObjectLists[std::size_t(side)][std::size_t(layer)]) {
                CGBase *e = obj ? obj->element() : nullptr;
                if (!e)
                    continue;
                // The position in the file decides: a side stored in the object that disagrees
                // with its list is overwritten.
                e->side = std::uint8_t(side);
                if (!layerPanelFits(layer, e->panel))
                    e->panel = std::uint8_t(PanelForLayer[std::size_t(layer)]);
            }
        }
    }

    if (version >= WithLaserDesignFlag)
        state.LaserDesignFlag = r.readI32();

    Utils::WriteLog(Tag, u"[DOC >>>]: Font");
    state.FontSizeUnit = 96;
    if (version >= WithFontUnit)
        state.FontSizeUnit = r.readI32() != 0 ? 72 : 96;

    if (version >= WithOptionBlock) {
        std::array<std::int32_t, OptionCount> options{};
        for (std::int32_t &v : options)
            v = r.readI32();
        // All 100 values are read before the first is used, so a block cut short changes neither
        // the options nor the window.
        if (r.ok()) {
            load.hasOptionBlock = true;
            Utils::WriteLog(Tag, u"[DOC >>>]: Draw Text Option");
            state.DrawTextOption = options[OptionDrawText];
            Utils::WriteLog(Tag, u"[DOC >>>]: Flip Option");
            state.FlipOption = options[OptionFlip];
            Utils::WriteLog(Tag, u"[DOC >>>]: Window Size");
            if (options[OptionWindowValid] == -1) {
                FrameWindowPlacement p;
                const auto at = [&options](int i) { return options[std::size_t(OptionWindowLeft + i)]; };
                p.rect.left = at(0);
                p.rect.top = at(1);
                // Wrapping sums: a damaged file never overflows.
                p.rect.right = std::int32_t(std::uint32_t(at(0)) + std::uint32_t(at(2)));
                p.rect.bottom = std::int32_t(std::uint32_t(at(1)) + std::uint32_t(at(3)));
                p.state = at(4);
                load.windowPlacement = p;
            }
        }
    }
    // The single reads since the magnetic block are not checked one by one; a file that ends
    // within them is caught here.
    if (!r.ok())
        return failed(DesignFileLoad::Damaged, damage(r));

    // Comes last because it works on the panel flags and the printer record, which are both final
    // only now.
    PanelRules::MatchPagePanel(state, state.DocDevModeRecord);
    Utils::WriteLog(Tag, u"END");
    load.outcome = DesignFileLoad::Loaded;
    return load;
}

// Meant for a load whose ok() is true; the outcome is not checked here. Unlike read, it changes
// the program itself, so it must wait until the new design is certain to be taken over.
void apply(const DesignFileLoad &load, DesignState &state, DesignFileHost &host)
{
    host.setDocDev(state.DocDevModeRecord);
    for (int side = 0; side < CardSide::Count; ++side)
        host.setBackgroundVisible(side, load.backgroundVisible[std::size_t(side)]);
    host.getMagSettingsFromDocDev(state.DocDevModeRecord);
    // Files before 1.0.31 have no option block: the draw text option is then not sent again and
    // the window stays where it is.
    if (load.hasOptionBlock) {
        host.applySdkConfig42(state.DrawTextOption);
        if (load.windowPlacement)
            host.setFrameWindowPlacement(*load.windowPlacement);
    }
    host.updateTabForId();
}

} // namespace DesignFile
