#pragma once

// What the template wizard works with: the program folder (its Templates and
// TemplateImages folders), the printer library for the catalogue, the printers to
// offer, the project creation and the life cycle that finishes the opening. The
// program fills them from its own parts; tests put in folders and fakes of their own.

#include "simulators/spooler/SpoolerTypes.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class ProjectOperations;
class TemplateDesignSource;
class TemplateProjectCreation;

struct TemplateWizardParts
{
    QString programFolder;
    TemplateDesignSource *designSource = nullptr;
    // The maker's printers in their order, and a printer's attribute word read again
    // by name (nullopt when it cannot be read).
    std::function<QList<PrinterInfo2>()> listPrinters;
    std::function<std::optional<uint32_t>(const QString &)> printerAttributes;
    TemplateProjectCreation *creation = nullptr;
    ProjectOperations *projects = nullptr;
    // Runs once the catalogue is built: the printer library keeps one document per
    // device, so an open project's design is loaded there again.
    std::function<void()> afterCatalogue;
};
