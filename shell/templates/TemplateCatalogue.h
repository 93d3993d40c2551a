#pragma once

// The template catalogue: "Empty" first (when its pictures are there), then every
// usable folder of the program folder's Templates folder, sorted by name. Templates
// without a description are described from their design through the printer library
// and the description written into their project file; descriptions whose pictures
// point nowhere are repaired. A template that cannot be read, described or shown is
// simply left out; names from the project file never lead outside the Templates folder.

#include "TemplateInfo.h"

#include <QList>

class IniFile;
class TemplateDesignSource;

namespace TemplateCatalogue {

// The folder the wizard takes its Templates and TemplateImages from: the program
// folder, or for an installed program the user's own copy, where descriptions can be
// written. The copy is completed from the program folder on each call; a file the user
// already has is kept.
QString wizardFolder();

// programFolder without a trailing '/'. An unopenable device gives an empty catalogue.
QList<TemplateInfo> LoadTemplates(const QString &programFolder, TemplateDesignSource &sdk);

// One plain path component: not empty, no separator, not "." or "..", no control
// character.
bool isPlainComponent(const QString &name);

// The template files of a name: Templates/N/N.<suffix>.
QString templateFile(const QString &programFolder, const QString &name, const QString &suffix);

// Writes the template's description into its project file; every key is written even
// after one fails. False when any was not written.
bool writeDescription(IniFile &project, const TemplateInfo &info);

} // namespace TemplateCatalogue
