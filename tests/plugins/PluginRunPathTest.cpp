// The plug-ins of the program folder find their own libraries relative to themselves:
// a run path naming the build folder would load whatever lies there once the program
// folder is moved, and breaks a program folder copied elsewhere.

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include "TestPaths.h"

namespace {

// The DT_RPATH and DT_RUNPATH texts of a 64-bit ELF shared library.
QStringList runPaths(const QByteArray &elf)
{
    QStringList paths;
    if (elf.size() < qsizetype(sizeof(Elf64_Ehdr)) || !elf.startsWith(ELFMAG) || elf[EI_CLASS] != ELFCLASS64)
        return {QStringLiteral("<not a 64-bit ELF file>")};
    Elf64_Ehdr header;
    std::memcpy(&header, elf.constData(), sizeof header);
    const auto section = [&](int i) {
        Elf64_Shdr s{};
        const qsizetype at = qsizetype(header.e_shoff) + qsizetype(i) * header.e_shentsize;
        if (at >= 0 && at + qsizetype(sizeof s) <= elf.size())
            std::memcpy(&s, elf.constData() + at, sizeof s);
        return s;
    };
    for (int i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr dynamic = section(i);
        if (dynamic.sh_type != SHT_DYNAMIC)
            continue;
        const Elf64_Shdr strings = section(int(dynamic.sh_link));
        for (Elf64_Xword at = 0; at + sizeof(Elf64_Dyn) <= dynamic.sh_size; at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry;
            std::memcpy(&entry, elf.constData() + dynamic.sh_offset + at, sizeof entry);
            if (entry.d_tag == DT_RPATH || entry.d_tag == DT_RUNPATH)
                paths += QString::fromUtf8(elf.constData() + strings.sh_offset + entry.d_un.d_val)
                             .split(u':', Qt::SkipEmptyParts);
        }
    }
    return paths;
}

} // namespace

TEST(PluginRunPath, EveryEntryIsRelativeToThePlugin)
{
    QDirIterator plugins(TestPaths::programDir() + QStringLiteral("/plugin"), {QStringLiteral("*.so")}, QDir::Files,
                         QDirIterator::Subdirectories);
    int seen = 0;
    bool lftagSeen = false;
    while (plugins.hasNext()) {
        const QString path = plugins.next();
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        for (const QString &entry : runPaths(file.readAll()))
            EXPECT_TRUE(entry.startsWith(QStringLiteral("$ORIGIN"))) << entry.toStdString();
        lftagSeen = lftagSeen || path.endsWith(QStringLiteral("/Plugin_lftag.so"));
        ++seen;
    }
    EXPECT_TRUE(lftagSeen) << "the plug-in that needs a library of its own was looked at";
    EXPECT_GT(seen, 1);
}
