// Build step: writes the sample template folder and the template wizard's pictures
// into the program folder given as the only argument.

#include "shell/templates/SampleTemplates.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: template-samples <program folder>\n");
        return 2;
    }
    const QString failure = SampleTemplates::writeAll(arguments.at(1));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "template-samples: %s\n", qPrintable(failure));
        return 1;
    }
    return 0;
}
