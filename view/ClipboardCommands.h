#pragma once

// Select all, copy, cut, delete and paste on the design view's selection. Copy
// remembers where the copied objects lay, so successive pastes step 8 units further
// right and down each time; another program's text or picture pastes at offset 0.

class DesignViewModel;
class QMimeData;

namespace ClipboardCommands {

void selectAll(DesignViewModel &model);
void copy(DesignViewModel &model);
void cut(DesignViewModel &model);
void deleteSelection(DesignViewModel &model);
// From the system clipboard; a test may hand its own data.
void paste(DesignViewModel &model);
void paste(DesignViewModel &model, const QMimeData *data);
// At the point where the context menu was opened.
void pasteAtPoint(DesignViewModel &model);
// The clipboard offers our objects, text or a picture.
bool canPaste(const QMimeData *data);

} // namespace ClipboardCommands
