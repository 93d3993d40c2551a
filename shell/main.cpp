#include "foundation/FileVersionInfo.h"
#include "foundation/ProgramLog.h"
#include "foundation/SettingsFile.h"
#include "foundation/SystemUtils.h"

#include "BuildDate.h"

#include <QApplication>
#include <QSysInfo>

namespace {

// The first lines of every program log session: product, version, build and processor.
void writeStartBanner()
{
    const FileVersionInfo version = Utils::GetModuleVersionInfo();
    QString buildDate = version.string(FileVersionInfo::SpecialBuild);
    if (buildDate.isEmpty())
        buildDate = QStringLiteral(KALVIO_BUILD_DATE);
    constexpr QStringView tag = u"CDApp::InitInstance";
    Utils::WriteLog(tag, u"################# VANTA LUMIDESK START #################");
    Utils::WriteLog(tag, u"%s Ver : %s", version.string(FileVersionInfo::ProductName),
                    version.string(FileVersionInfo::ProductVersion));
    Utils::WriteLog(tag, u"Build Date : %s", buildDate);
    Utils::WriteLog(tag, u"OS Type : %s", QSysInfo::currentCpuArchitecture());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("Corvel"));
    QCoreApplication::setApplicationName(QStringLiteral("VantaLumidesk"));
    QApplication app(argc, argv);

    // The settings file in the program folder decides whether this session logs.
    Utils::EnableLogFromSetting(Utils::GetSetting(Utils::SettingKey::SetLog));
    writeStartBanner();
    return 0;
}
