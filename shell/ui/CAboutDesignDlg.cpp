#include "CAboutDesignDlg.h"

#include "ProgramIcon.h"

#include "shell/core/ShellIds.h"

#include "foundation/SystemUtils.h"
#include "foundation/texts/TextLookup.h"

#include "platform/win/WinPrintf.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QSysInfo>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A text of the text database used as a format; the program's own wording while the
// database has no row for it.
QString formatText(int id, const QString &fallback)
{
    const QString stored = Utils::GetResString(id);
    return stored.isEmpty() ? fallback : stored;
}

} // namespace

CAboutDesignDlg::CAboutDesignDlg(QWidget *parent)
    : QDialog(parent), m_version(new QLabel(this)), m_legal(new QLabel(this))
{
    setObjectName(QStringLiteral("CAboutDesignDlg"));
    const FileVersionInfo info = Utils::GetModuleVersionInfo();
    const QString name = winFormat(u"%s %s", info.string(FileVersionInfo::ProductName),
                                   QSysInfo::currentCpuArchitecture());
    setWindowTitle(winFormat(formatText(ShellIds::IDS_ABOUT_CAPTION, tr("About %s")), name));
    m_version->setObjectName(QStringLiteral("Version"));
    m_version->setText(winFormat(formatText(ShellIds::IDS_ABOUT_VERSION, tr("%s  Version %s (%s)")), name,
                                 info.string(FileVersionInfo::ProductVersion),
                                 info.string(FileVersionInfo::SpecialBuild)));
    m_legal->setObjectName(QStringLiteral("Legal"));
    m_legal->setText(winFormat(formatText(ShellIds::IDS_ABOUT_LEGAL, tr("%s")),
                               info.string(FileVersionInfo::LegalCopyright)));

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setPixmap(ProgramIcon::pixmap(64, devicePixelRatioF()));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(icon);
    layout->addWidget(m_version);
    layout->addWidget(m_legal);
    layout->addWidget(buttons);
    // The title bar shows the whole title beside the window's icon and buttons, in a bold
    // face: the content alone is narrower than the title in some languages.
    QFont titleFont = font();
    titleFont.setBold(true);
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    setMinimumWidth(std::max(minimumSizeHint().width(),
                             QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + 5 * titleBar));
}

QString CAboutDesignDlg::versionText() const
{
    return m_version->text();
}

QString CAboutDesignDlg::legalText() const
{
    return m_legal->text();
}
