#include "SimDesignLoader.h"

#include "SimDesignDocument.h"

#include "document/DesignState.h"
#include "document/designfile/DesignFile.h"
#include "document/designfile/DesignFileHost.h"
#include "printer/settings/PrinterSetupBuilds.h"

#include <QFile>

namespace {

// The reader asks the host only about old printer blocks and the driver check. Old
// blocks are converted by the program's own conversions; the library reaches no
// printer driver, so none answers the check (a VANTA-60 is known by its name).
class QuietDesignFileHost : public DesignFileHost
{
public:
    void convertPrinterSetup(PrinterSetupConverter which, const QByteArray &oldData, DocDevMode &record) override
    {
        ConvertPrinterSetup(which, oldData, record);
    }
    int verifyDriver(const QString &) override { return 0; }
    void setDocDev(const DocDevMode &) override {}
    void applySdkConfig42(int) override {}
    void setMagSettingsToDocDev(DocDevMode &) override {}
    void getMagSettingsFromDocDev(const DocDevMode &) override {}
    void updateTabForId() override {}
    FrameWindowPlacement frameWindowPlacement() const override { return {}; }
    void setFrameWindowPlacement(const FrameWindowPlacement &) override {}
    int currentSide() const override { return 0; }
    bool isBackgroundImageMode(int) const override { return false; }
    void switchBackgroundModeOff() override {}
    void sendViewCommand(int) override {}
    int backgroundVisible(int) const override { return 1; }
    void setBackgroundVisible(int, int) override {}
    void initialUpdate() override {}
    QString takeStartupFileName() override { return {}; }
    bool openProject(const QString &) override { return false; }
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
    QuietDesignFileHost host;
    const DesignFileLoad load = DesignFile::read(bytes, *state, host, [](ArchiveVersion) { return false; });
    if (!load.ok())
        return Opened::failure(describeFailure(load));
    return std::shared_ptr<SimDocument>(std::make_shared<SimDesignDocument>(std::move(state)));
}
