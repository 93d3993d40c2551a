#pragma once

// Copy and paste of card objects through the system clipboard. Copy puts the selected
// objects' records on it under the program's private format, which another running
// instance reads as well; Paste makes new objects from that format, or else from
// text or a picture, into the paste list the design view then places and records.

#include "ClipBlock.h"

#include "document/CWObj.h"
#include "document/OwnedPtr.h"

#include "foundation/Result.h"

#include <QString>

#include <vector>

class DesignState;
class EditingHost;
class QMimeData;

class ObjectClipboard
{
public:
    // The private format's name, as the clipboard knows it.
    static const QString &formatName();
    static const QString &mimeType();

    // Without a design the current one is used.
    explicit ObjectClipboard(EditingHost &host, DesignState *state = nullptr);

    // Copies the selection; fails when nothing could be put on the clipboard.
    Status Copy();
    // Empties the paste list and fills it from the clipboard; the number of new
    // objects. A damaged private block pastes nothing and leaves its reason in
    // lastError().
    int Paste();
    int Paste(const QMimeData *data);

    // The rectangle around the objects of the last Copy.
    RECT copyBounds() const { return m_bounds; }
    std::vector<OwnedPtr<CWObj>> &pasteList() { return m_pasteList; }
    std::vector<OwnedPtr<CWObj>> takePasteList();
    const QString &lastError() const { return m_lastError; }

    // One new text object from the first line of the text, centred on the card.
    OwnedPtr<CWObj> TextObjectFromString(const QString &text) const;
    // One new image object from the bytes of a bitmap file, fitted to the card.
    OwnedPtr<CWObj> ImageObjectFromDib(const QByteArray &bitmapFile) const;
    // One new image object for a dropped picture file.
    OwnedPtr<CWObj> ImageObjectFromFile(const QString &path) const;

private:
    DesignState &state() const;

    EditingHost &m_host;
    DesignState *m_state;
    RECT m_bounds{};
    std::vector<OwnedPtr<CWObj>> m_pasteList;
    QString m_lastError;
};
