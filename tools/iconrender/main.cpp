// Draws an SVG picture into PNG files, one per size: kav_iconrender SVG FOLDER NAME SIZE...
// writes FOLDER/NAME-SIZE.png for each SIZE (pixels, square). A window icon made of ready pictures
// costs nothing to set up at start, where the SVG would be parsed and drawn at every size.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: kav_iconrender SVG FOLDER NAME SIZE...\n");
        return 2;
    }
    QSvgRenderer svg(args.at(1));
    if (!svg.isValid()) {
        std::fprintf(stderr, "kav_iconrender: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const QDir folder(args.at(2));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "kav_iconrender: cannot make %s\n", qPrintable(folder.path()));
        return 1;
    }
    for (qsizetype i = 4; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        if (!ok || size <= 0 || size > 1024) {
            std::fprintf(stderr, "kav_iconrender: bad size %s\n", qPrintable(args.at(i)));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            svg.render(&painter, QRectF(0, 0, size, size));
        }
        QSaveFile file(folder.filePath(QStringLiteral("%1-%2.png").arg(args.at(3)).arg(size)));
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
            std::fprintf(stderr, "kav_iconrender: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
