/*
 * Creates, opens, saves and empties the design held in the shared DesignState::current(). Opening
 * reads the file into a separate state and swaps it in only when the whole read succeeded, so a
 * failed read leaves the current objects in place. Saving builds the bytes from the current state
 * first and then writes them off the GUI thread. Undo steps and the selection refer to objects of
 * the state, so they are cleared before those objects go. Field bindings can be set aside and put
 * back through copies of the objects.
 */
#include "CDDoc.h"

#include "DesignFile.h"
#include "DesignFileHost.h"
#include "DesignSelection.h"
#include "DocTempFiles.h"
#include "MagTracks.h"
#include "PanelRules.h"
#include "PurgedObjectKeeper.h"

#include "document/CGBase.h"
#include "document/CGBar.h"
#include "document/CGImg.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/DesignState.h"
#include "document/FieldList.h"

#include "foundation/OffGuiThread.h"
#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/ProjectPaths.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/SystemReason.h"

#include "platform/win/NoLinkFile.h"
#include "platform/win/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

constexpr int CommandSideBackgroundImage = 1313;
// Far above any real design (pictures are reduced when they are loaded); a larger file
// is refused before it is read rather than taking the memory.
constexpr qint64 kMaxDesignFileBytes = qint64(512) << 20;
// Selects the bound field alone, so that restoring a binding leaves an object's other properties
// as they are now.
constexpr ObjPropMask BoundFieldMask{0, 0, PropW3::BoundField, 0};

} // namespace

// The design lives in the shared state, not in this object: constructing a document already
// changes DesignState::current(). The keeper may be null; the host is held by reference and must
// outlive the document.
CDDoc::CDDoc(DesignFileHost &host, PurgedObjectKeeper *keeper)
    : m_host(host)
    , m_keeper(keeper)
{
    DesignState &state = DesignState::current();
    state.CurrentFileVersion = ProgramFileVersion;
    for (int side : {0, 1}) {
        state.BackgroundObjectLists[std::size_t(side)].color = 0xFFFFFF;
        state.BackgroundObjectLists[std::size_t(side)].current = nullptr;
    }
    MagTracks::ensure(state);
}

CDDoc::~CDDoc() = default;

// Empties the given state. Fields, tracks and selection go before the objects. The temporary files
// are not part of the state: they are deleted whichever state is passed.
void CDDoc::DeleteContents(DesignState &state)
{
    FieldList::DeleteAllFields(state);
    state.MaxFieldId = -1;
    MagTracks::ResetMagTracks(state);
    DesignSelection::ClearSelection(state);
    state.SelectedTypeBits = 0;
    state.SelectionBarcodeGroup = -1;
    DeleteAllObjects(state);
    DocTempFiles::DeleteDocTempFiles();
    state.OverlayPanelFlag = 0;
    state.FluorescentPanelFlag = 1;
}

void CDDoc::DeleteContents()
{
    // The undo steps refer to the objects about to go.
    if (m_keeper)
        m_keeper->ClearUndo();
    DeleteContents(DesignState::current());
}

// The path stays empty until a save succeeds or a design is opened.
bool CDDoc::OnNewDocument()
{
    DeleteContents();
    m_pathName.clear();
    NewDesignFlag = 1;
    if (m_host.isBackgroundImageMode(m_host.currentSide()))
        m_host.sendViewCommand(CommandSideBackgroundImage);
    m_host.setBackgroundVisible(0, 0);
    m_host.setBackgroundVisible(1, 0);
    return true;
}

bool CDDoc::OnOpenDocument(const QString &path)
{
    // With a startup file name waiting, the path goes to the host as a project. Nothing is read
    // here, and the document's own path and state are not touched.
    if (!m_host.takeStartupFileName().isEmpty()) {
        Utils::WriteLog(u"CDDoc::OnOpenDocument", u"Double Click Open!");
        m_host.openProject(path);
        return true;
    }
    if (m_host.isBackgroundImageMode(m_host.currentSide()))
        m_host.sendViewCommand(CommandSideBackgroundImage);

    DesignRead read = ReadDesign(path, m_host);
    if (read.outcome != DesignRead::Read) {
        // A refused file has had its message in ReadDesign, or needs none because the operator
        // declined it; only an unreadable one is reported here.
        if (read.outcome == DesignRead::Unreadable)
            Prompts::show(PromptKind::Error, QStringLiteral("1269"), {path});
        return false;
    }

    if (m_keeper)
        m_keeper->ClearUndo();
    // From here the new state is current. The old one is emptied of its selection while the
    // selected objects still exist, and is freed before apply works on the new state.
    std::unique_ptr<DesignState> previous = DesignState::swapCurrent(std::move(read.state));
    DesignSelection::ClearSelection(*previous);
    previous.reset();
    DesignFile::apply(read.load, DesignState::current(), m_host);
    m_pathName = path;
    NewDesignFlag = 0;
    m_host.initialUpdate();
    return true;
}

// Reads a design without replacing the current state, which only serves to seed the new one. The
// result carries a state only when its outcome is Read. A file that cannot be opened is just
// logged, leaving the message to the caller.
DesignRead CDDoc::ReadDesign(const QString &path, DesignFileHost &host)
{
    DesignRead read;
    // Only a regular file is a design: a FIFO or device chosen by mistake would block
    // the program or never end.
    const RegularFile::Contents file = RegularFile::read(path, kMaxDesignFileBytes);
    if (!file.ok()) {
        Utils::WriteLog(u"CDDoc::ReadDesign", u"cannot open %s: %s", path, RegularFile::describe(file));
        return read;
    }
    read.state = std::make_unique<DesignState>();
    DesignFile::seedFrom(DesignState::current(), *read.state);
    MagTracks::ResetMagTracks(*read.state);
    read.load = DesignFile::read(file.bytes, *read.state, host);
    if (read.load.ok()) {
        read.outcome = DesignRead::Read;
        return read;
    }
    // The read may have stopped halfway, so the partly filled state is dropped.
    read.state.reset();
    read.outcome = DesignRead::Refused;
    // A newer file the operator declined needs no further word.
    if (read.load.outcome != DesignFileLoad::NewerRefused)
        Prompts::show(PromptKind::Error, QStringLiteral("1269"), {path, read.load.message});
    return read;
}

// The bytes are built on the calling thread, before the wait, so the writing thread never touches
// the design state. The path changes only after a successful write; after a failure the document
// keeps its former one.
Status CDDoc::OnSaveDocument(const QString &path)
{
    const QByteArray bytes = saveBytes();
    Status written = Status::success();
    // Its sync can wait long for a busy disk: the window keeps painting meanwhile, and the
    // caller tells a failure once the wait is over.
    RunOffGuiThread([&] { written = writeSaveBytes(path, bytes); });
    if (written)
        m_pathName = path;
    return written;
}

QByteArray CDDoc::saveBytes()
{
    Utils::WriteLog(u"CDDoc::OnSaveDocument", u"SAVE VDZ");
    return DesignFile::write(DesignState::current(), m_host, m_keeper);
}

namespace {

// Guards the hook, because writeSaveBytes runs on another thread than the one that may be setting
// it.
std::mutex g_writeHookMutex;
std::function<void(const QString &)> g_writeHook;

} // namespace

void CDDoc::setWriteHook(std::function<void(const QString &path)> hook)
{
    std::lock_guard lock(g_writeHookMutex);
    g_writeHook = std::move(hook);
}

Status CDDoc::writeSaveBytes(const QString &path, const QByteArray &bytes)
{
    // The hook is copied under the lock and called outside it: a slow hook holds up nobody, and
    // one that calls setWriteHook does not deadlock.
    std::function<void(const QString &)> hook;
    {
        std::lock_guard lock(g_writeHookMutex);
        hook = g_writeHook;
    }
    if (hook)
        hook(path);
    // Both ways of writing report through this one value, and 0 means success. A failed step that
    // leaves no error code must therefore become EIO, or it would pass for a saved design.
    int error = 0;
    QString systemText;
    const QString project = Utils::GetProjectFolder();
    // A design opened alone is the operator's pick, written where it leads.
    if (!project.isEmpty() && Utils::GetProjectKind() != 1 && NoLinkFile::isBelow(project, path)) {
        // The project's own design: replaced in one step, never written through a link.
        NoLinkFile::Replacement file(project, path);
        if (!file.open() || !file.write(bytes) || !file.commit()) {
            error = file.error() ? file.error() : EIO;
            systemText = QString::fromLocal8Bit(std::strerror(error));
        }
    } else {
        QSaveFile file(path);
        // Clears what an earlier call left behind, so that a stale code is not reported as the
        // reason. QSaveFile replaces the target only at commit; a failed or short write leaves the
        // old file as it was.
        errno = 0;
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            // The system's error of the step that failed, read before anything else runs.
            error = errno ? errno : EIO;
            systemText = file.errorString();
        }
    }
    if (error != 0) {
        // The box's text in the operator's language; the log keeps the system's own words.
        Utils::WriteLog(u"CDDoc::OnSaveDocument", u"the design could not be saved to %s: %s", path, systemText);
        return Status::failure(Utils::PromptText(
            {PromptKind::Error, QStringLiteral("DESIGN_NOT_SAVED"), {QDir::toNativeSeparators(path), Utils::SystemReason(error)}}));
    }
    return Status::success();
}

void CDDoc::MatchPagePanel(const DocDevMode &record)
{
    PanelRules::MatchPagePanel(DesignState::current(), record);
}

int CDDoc::GetDefaultPanel(int side) const
{
    // -1 asks for the side currently shown by the host.
    if (side == -1)
        side = m_host.currentSide();
    return PanelRules::GetDefaultPanel(DesignState::current().DocDevModeRecord, side);
}

void CDDoc::DeleteAllObjects(DesignState &state)
{
    // Nothing may point at the objects about to go.
    state.SelectionList.clear();
    for (auto &side : state.LayerObjectLists)
        for (CardObjectList &list : side)
            list.clear();
    for (SideBackground &bg : state.BackgroundObjectLists) {
        // Reset before the background objects are destroyed, so it never points at a deleted one.
        bg.current = nullptr;
        bg.objects.clear();
        bg.color = 0xFFFFFF;
    }
}

// -1 means bound to no field. The objects themselves stay, and empty entries in the lists are
// skipped.
void CDDoc::UnbindAllFields(DesignState &state)
{
    for (auto &side : state.LayerObjectLists)
        for (CardObjectList &list : side)
            for (const OwnedPtr<CWObj> &obj : list)
                if (obj)
                    obj->setBoundFieldId(-1);
}

// Called with a nonzero value before bindings change, and with 0 to put them back. The first call
// copies each object that has an element; the second restores only the bound field from the copy
// and then drops all copies.
void CDDoc::BackupFieldBindings(int backup)
{
    DesignState &state = DesignState::current();
    if (backup) {
        // Only needed to create the copy; CopyAllFrom then takes over the properties of the real
        // object.
        TextDefaults text;
        text.faceName = QStringLiteral("Arial");
        text.fontSize = 12;
        for (std::size_t side = 0; side < state.LayerObjectLists.size(); ++side) {
            for (std::size_t layer = 0; layer < state.LayerObjectLists[side].size(); ++layer) {
                for (const OwnedPtr<CWObj> &obj : state.LayerObjectLists[side][layer]) {
                    if (!obj || !obj->element())
                        continue;
                    const CGBase &e = *obj->element();
                    OwnedPtr<CWObj> copy = CreateCardObject(e.side, e.panel, e.fixed, obj->objectType(), e.rect(),
                                                            LineSettings{}, FillSettings{}, text);
                    if (!copy)
                        continue;
                    copy->CopyAllFrom(*obj);
                    // The map holds plain pointers while BackupObjectLists owns the copies. The
                    // entry is made before the move, which leaves the pointer in copy empty but
                    // the object at its address.
                    m_backupOf[obj.get()] = copy.get();
                    state.BackupObjectLists[side][layer].push_back(std::move(copy));
                }
            }
        }
        return;
    }

    for (auto &side : state.LayerObjectLists) {
        for (CardObjectList &list : side) {
            for (const OwnedPtr<CWObj> &obj : list) {
                // An empty entry, or an object added since the backup, has no copy and keeps its
                // present binding.
                const auto it = obj ? m_backupOf.find(obj.get()) : m_backupOf.end();
                if (it != m_backupOf.end())
                    obj->CopyFrom(*it->second, BoundFieldMask);
            }
        }
    }
    // The map goes first, as its pointers would dangle once the lists free the copies.
    m_backupOf.clear();
    for (auto &side : state.BackupObjectLists)
        for (CardObjectList &list : side)
            list.clear();
}
