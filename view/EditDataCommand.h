#pragma once

// Edit Data: the content of the primary text or barcode (and a MaxiCode's postal
// code) through the data entry dialog, as one undo step; a bound object's field takes
// the new content and so do the side's other objects bound to it.

#include <QString>

#include <functional>

class DesignViewModel;

struct DataEntry {
    QString text;
    QString zipCode;
    bool zipEnabled = false;
};

namespace EditDataCommand {

// Shows the entry; false when the operator cancelled.
using Runner = std::function<bool(DataEntry &)>;

void run(DesignViewModel &model, const Runner &runEntry);

} // namespace EditDataCommand
