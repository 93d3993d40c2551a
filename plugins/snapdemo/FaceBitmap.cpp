// Build step: writes the face photo as the 24-bit bitmap the Snapdemo plug-in hands back.
#include <QImage>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull())
        return 1;
    return image.convertToFormat(QImage::Format_RGB888).save(QString::fromLocal8Bit(argv[2]), "BMP") ? 0 : 1;
}
