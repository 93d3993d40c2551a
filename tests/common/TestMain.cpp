// Test main for every test binary: tests run headless, with a QApplication so that
// painting, fonts and widgets work, and never read the current folder.

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setOrganizationName(QStringLiteral("CorvelTest"));
    QCoreApplication::setApplicationName(QStringLiteral("VantaLumideskTest"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
