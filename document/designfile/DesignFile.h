#pragma once

// The vdz design file: three frames (signature, version, printer setup), the sides'
// backgrounds, the panel flags, the card objects of every side and layer, the fields,
// the magnetic layout and the document options. The writer always writes the newest
// layout; the reader takes every older one.
//
// Both work on the design state they are given. The reader is meant for a fresh state
// (seeded with seedFrom): what the file changes outside the design (printer control,
// the view's background flags, the frame's window, the card database's magnetic
// settings) is collected and only handed to the program by apply(), once the whole
// file has been read.

#include "DesignFileHost.h"

#include "foundation/Result.h"

#include "platform/archive/ArchiveVersion.h"

#include <QByteArray>

#include <array>
#include <functional>
#include <optional>

class DesignState;
class PurgedObjectKeeper;

struct DesignFileLoad {
    enum Outcome {
        Loaded,
        NotDesignFile,  // wrong signature: the operator is shown text 1269
        NewerRefused,   // a newer version the operator chose not to read
        Damaged,        // cut short or inconsistent: message says where
    };
    Outcome outcome = Damaged;
    QString message;
    // What goes to the program once the design is taken over.
    std::array<int, 4> backgroundVisible{};
    std::optional<FrameWindowPlacement> windowPlacement;
    bool hasOptionBlock = false;

    bool ok() const { return outcome == Loaded; }
};

namespace DesignFile {

// Byte sizes of the fixed head.
constexpr int FrameHeaderSize = 8;
constexpr int PrinterFrameLength = 25684;
constexpr int OptionCount = 100;

// Asked when the file is newer than this program; true reads it with the newest layout.
using NewerVersionQuestion = std::function<bool(ArchiveVersion)>;
// Asks the operator (text 2269) through the prompt service.
bool askOperatorAboutNewerVersion(ArchiveVersion version);

// Copies into a fresh state what a read keeps from the design it replaces: the
// printer settings record (old layouts only replace parts of it), the side and panel
// flags, the laser design flag, the font unit and the two options.
void seedFrom(const DesignState &from, DesignState &fresh);

// Writes the design. Deleted objects are left out of the file; those the keeper's undo
// steps refer to stay in their lists where they stood, the others are destroyed;
// inconsistent enabled tracks are repaired; the card database's
// magnetic settings go into the printer record before it is written.
QByteArray write(DesignState &state, DesignFileHost &host, PurgedObjectKeeper *keeper = nullptr);

// Reads a design into state. The host is asked only about the printer record (old
// conversions, the driver check); nothing else outside the design changes.
DesignFileLoad read(const QByteArray &bytes, DesignState &state, DesignFileHost &host,
                    const NewerVersionQuestion &acceptNewer = askOperatorAboutNewerVersion);
// Hands what a successful read collected to the program, in the order a read takes
// them, then re-applies the tab texts.
void apply(const DesignFileLoad &load, DesignState &state, DesignFileHost &host);

} // namespace DesignFile
