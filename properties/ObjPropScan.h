#pragma once

// Filling the dialog's state from a selection, converting its lengths between dots and
// hundredths of a millimetre, gathering the data block, and choosing the tabs.

#include "ObjPropState.h"

#include <vector>

namespace ObjPropScan {

// Scans the list into the same mask and the read blocks; returns the first object's
// type (0 for an empty list, which leaves an all-zero same mask). The summary keeps
// the list's address: it must outlive the dialog (the view passes its SelectionList).
int CollectSelectionProperties(ObjPropState &state, const std::vector<CWObj *> &list);

// The twelve lengths of one set (0 read, 1 edited): toDevice 1 from hundredths of a
// millimetre to dots at dpi, 0 from dots.
void ConvertPropertyUnits(ObjPropValues &values, int toDevice, int set, int dpi);

// The data page's part of the gather: a single text's content, or a single barcode's
// data and zip code, cut to their buffers; reported only where they differ from what
// was read. Nothing without the page (no content given).
void GatherContent(ObjPropState &state, const QString *content, const QString *zip);

// The tab kinds the dialog shows, in tab order, for the scanned selection and the
// selection's type bits (1 << type of each selected object).
std::vector<int> VisibleTabs(const ObjPropSummary &summary, int selectionCount, int selectedTypeBits);

} // namespace ObjPropScan
