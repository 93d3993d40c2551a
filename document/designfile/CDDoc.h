#pragma once

// The design document: the life cycle of the one card design (new, open, save, empty)
// over the current design state, the side and panel flags from the printer setup, and
// the field-binding backup that Save As uses. An open reads the file into a fresh
// design state and puts it in place only when the whole file was read, so a damaged
// file leaves the open design (and the file name it is saved under) as it was.

#include "foundation/Result.h"

#include "document/OwnedPtr.h"
#include "document/designfile/DesignFile.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class CWObj;
class DesignFileHost;
class DesignState;
class DocDevMode;
class PurgedObjectKeeper;

// A design file read into a fresh design state, not yet taken over.
struct DesignRead {
    enum Outcome {
        Read,       // state and load hold the design
        Unreadable, // not a regular file, missing or too large: logged, nothing shown
        Refused,    // not a design, damaged or a newer version declined: the operator was told
    };
    Outcome outcome = Unreadable;
    std::unique_ptr<DesignState> state;
    DesignFileLoad load;
};

class CDDoc
{
public:
    // The host stays the program's; the keeper (the undo history) may be null.
    explicit CDDoc(DesignFileHost &host, PurgedObjectKeeper *keeper = nullptr);
    ~CDDoc();
    CDDoc(const CDDoc &) = delete;
    CDDoc &operator=(const CDDoc &) = delete;

    // 1 at creation and after a new design, 0 once a file was read.
    int NewDesignFlag = 1;

    // The file the design was opened from or last saved to; empty for a new design.
    const QString &pathName() const { return m_pathName; }
    // A save under another name (a copy) keeps the design's own path with this.
    void setPathName(const QString &path) { m_pathName = path; }

    bool OnNewDocument();
    // Reads the design file. On failure the operator has been told why and nothing
    // open changes. With a start-up file name pending, the path goes to the main
    // frame's project open instead.
    bool OnOpenDocument(const QString &path);
    // Writes the design; the file is replaced only by a complete write. Failure is
    // logged and told to the caller, which reports it.
    Status OnSaveDocument(const QString &path);
    // What a save writes, in two steps: the design's bytes (here), and their write, synced,
    // on any thread (a project's own design replaced in one step, never through a link);
    // its failure carries the operator's text.
    QByteArray saveBytes();
    static Status writeSaveBytes(const QString &path, const QByteArray &bytes);
    // Called with the path on the writing thread before a design file is written (tests
    // hold a save there); an empty hook removes it.
    static void setWriteHook(std::function<void(const QString &path)> hook);
    // Reads a design file into a fresh state seeded from the current one; the open and
    // the project's check of a target before anything is saved share it.
    static DesignRead ReadDesign(const QString &path, DesignFileHost &host);
    // Empties the current design: fields, tracks, selection, objects, temporary files
    // and panel flags.
    void DeleteContents();
    static void DeleteContents(DesignState &state);

    void MatchPagePanel(const DocDevMode &record);
    // side -1: the design view's current side.
    int GetDefaultPanel(int side) const;

    // Objects and bindings of a design.
    static void DeleteAllObjects(DesignState &state);
    static void UnbindAllFields(DesignState &state);
    // 1: copies every layer object into the backup lists; 0: gives every object still
    // in the lists the bound field of its copy (matched by object, not by position, so
    // objects purged in between do not shift the rest), then drops the copies.
    void BackupFieldBindings(int backup);

private:
    DesignFileHost &m_host;
    PurgedObjectKeeper *m_keeper;
    QString m_pathName;
    // The object each backup copy was made from.
    std::unordered_map<const CWObj *, const CWObj *> m_backupOf;
};
