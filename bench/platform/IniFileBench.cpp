// Listing the sections and keys of a settings file costs time in proportion to its
// lines: the time per name at 20,000 names against 2,000 (goal: within 2 times; a
// listing that compares each name with every earlier one grows tenfold).

#include "bench/common/GoalLine.h"

#include "platform/win/IniFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

QByteArray sections(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += "[Section" + QByteArray::number(i) + "]\r\nk=v\r\n";
    return bytes;
}

QByteArray keys(int count)
{
    QByteArray bytes = "[S]\r\n";
    for (int i = 0; i < count; ++i)
        bytes += "Key" + QByteArray::number(i) + "=v\r\n";
    return bytes;
}

// Seconds per name, the best of five runs.
double secondsPerName(const std::function<qsizetype()> &list)
{
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const qsizetype names = list();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / double(std::max<qsizetype>(names, 1)));
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const IniFile fewSections(writeFile(dir, QStringLiteral("s1.ini"), sections(2000)));
    const IniFile manySections(writeFile(dir, QStringLiteral("s2.ini"), sections(20000)));
    const IniFile fewKeys(writeFile(dir, QStringLiteral("k1.ini"), keys(2000)));
    const IniFile manyKeys(writeFile(dir, QStringLiteral("k2.ini"), keys(20000)));

    const double sectionRatio = secondsPerName([&] { return manySections.sectionNames().size(); })
        / secondsPerName([&] { return fewSections.sectionNames().size(); });
    const double keyRatio = secondsPerName([&] { return manyKeys.keyNames(QStringLiteral("S")).size(); })
        / secondsPerName([&] { return fewKeys.keyNames(QStringLiteral("S")).size(); });
    GoalLine::report("sectionNames time per section, 20000 / 2000 sections", sectionRatio, 2);
    GoalLine::report("keyNames time per key, 20000 / 2000 keys", keyRatio, 2);
    return GoalLine::exitCode();
}
