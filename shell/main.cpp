#include "foundation/ProgramLog.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("Corvel"));
    QCoreApplication::setApplicationName(QStringLiteral("VantaLumidesk"));
    QApplication app(argc, argv);
    return 0;
}
