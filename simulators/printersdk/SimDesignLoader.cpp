#include "SimDesignLoader.h"

#include "SimDesignDocument.h"

#include "document/DesignState.h"
#include "document/designfile/DesignFile.h"
#include "document/designfile/QuietDesignFileHost.h"
#include "printer/settings/PrinterSetupBuilds.h"

#include <QFile>

namespace {

// The reader asks the host only about old printer blocks and the driver check. Old
// blocks are converted by the program's own conversions; the library reaches no
// printer driver, so none answers the check (a VANTA-60 is known by its name).
class SimDesignFileHost : public QuietDesignFileHost
{
public:
    void convertPrinterSetup(PrinterSetupConverter which, const QByteArray &oldData, DocDevMode &record) override
    {
        ConvertPrinterSetup(which, oldData, record);
    }
};

QString describeFailure(const DesignFileLoad &load)
{
    switch (load.outcome) {
    case DesignFileLoad::NotDesignFile:
        return QStringLiteral("not a design file");
    case DesignFileLoad::NewerRefused:
        return QStringLiteral("saved by a newer version");
    default:
        return QStringLiteral("damaged design: %1").arg(load.message);
    }
}

} // namespace

Result<std::shared_ptr<SimDocument>> SimDesignLoader::open(const QString &path) const
{
    using Opened = Result<std::shared_ptr<SimDocument>>;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Opened::failure(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    auto state = std::make_unique<DesignState>();
    SimDesignFileHost host;
    const DesignFileLoad load = DesignFile::read(bytes, *state, host, [](ArchiveVersion) { return false; });
    if (!load.ok())
        return Opened::failure(describeFailure(load));
    return std::shared_ptr<SimDocument>(std::make_shared<SimDesignDocument>(std::move(state)));
}
