#pragma once

// The sample template folder the program ships: a landscape and a portrait staff card,
// each a whole project (design, project file, card database with its "<name>_tbl"
// table) with its tile pictures. The landscape one carries its description; the
// portrait one is left for the catalogue to describe on first use.

#include <QString>

namespace SampleTemplates {

// Writes the samples and the wizard's pictures into the program folder; an existing
// sample is left as it is. The reason on failure, empty on success.
QString writeAll(const QString &programFolder);

} // namespace SampleTemplates
