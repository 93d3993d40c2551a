#pragma once

// Opens vdz designs for the simulated SDK with the program's design file reader, each
// into a fresh design state. The library is quiet: it asks nobody (a design saved by a
// newer version is refused) and changes nothing outside the design it opens.

#include "SimDocument.h"

class SimDesignLoader : public SimDocumentLoader
{
public:
    Result<std::shared_ptr<SimDocument>> open(const QString &path) const override;
};
