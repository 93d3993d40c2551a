// The bytes an update installer's signature covers, for the packaging script to sign:
//   update-signed-bytes <version> <installer>   writes them to standard output
// They come from the same definition the program verifies with, so what the script
// signs is what the update path checks.

#include "shell/update/UpdateSignature.h"

#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: update-signed-bytes <version> <installer>\n", stderr);
        return 2;
    }
    QFile installer(QFile::decodeName(argv[2]));
    if (!installer.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "update-signed-bytes: %s: %s\n", argv[2], qPrintable(installer.errorString()));
        return 1;
    }
    const QString version = QString::fromUtf8(argv[1]);
    const bool ok = WriteSignedBytes(version, installer, [](const QByteArray &block) {
        return std::fwrite(block.constData(), 1, size_t(block.size()), stdout) == size_t(block.size());
    });
    if (!ok || std::fflush(stdout) != 0) {
        std::fputs("update-signed-bytes: the bytes could not be written\n", stderr);
        return 1;
    }
    return 0;
}
