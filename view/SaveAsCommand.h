#pragma once

// Save As of the design view (57604): a copy of the design without fields and field
// bindings, under a name the operator picks; the open design keeps its fields, values
// and bindings and is saved again under its own path.

#include "foundation/Result.h"

#include <QString>

class CDDoc;
class DesignState;
class DesignViewModel;
class QWidget;

namespace SaveAsCommand {

inline constexpr int SaveAs = 57604;

// "<project>.vdz", or "*.vdz" without a project name.
QString proposedName(const QString &projectName);
// Writes the copy and, when it was written, the design again under ownPath (when not
// empty). The design's fields, their values and every binding are as before.
Status saveCopy(CDDoc &doc, DesignState &state, const QString &copyPath, const QString &ownPath);
// The command: the save dialog, then saveCopy; nothing on Cancel.
void run(DesignViewModel &model, QWidget *owner);

} // namespace SaveAsCommand
