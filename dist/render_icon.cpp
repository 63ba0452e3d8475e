// Draws the program's icon as PNG files of the sizes the desktop asks for, with the code
// that draws the window icon. Run by the build.
#include <cstdio>
#include <string>

#include <QImage>
#include <QPainter>

#include "app/artwork.h"

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: render_icon <output-prefix> <size>...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::stoi(argv[i]);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        tl::app::paintAppIcon(painter, size);
        painter.end();
        const std::string path = std::string(argv[1]) + std::to_string(size) + ".png";
        if (!image.save(QString::fromLocal8Bit(path.c_str()), "PNG")) {
            std::fprintf(stderr, "render_icon: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
