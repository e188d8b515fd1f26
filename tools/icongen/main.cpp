// icongen: writes the application's icon drawings from an icon set in the Iconify JSON format.
//
//   icongen <icons.json> <output folder>
//
// Every icon of the two-tone bold variant ("<name>-bold-duotone") becomes <output>/<name>.svg with
// dashes turned into underscores ("alt-arrow-left-bold-duotone" -> alt_arrow_left.svg). Drawings
// use the fill colour black; the second tone keeps its opacity, so that tinting each pixel while
// keeping its opacity gives the two tones in any colour.
//
// A missing icons.json is not an error: nothing is written and the application draws stand-ins.
// A stamp file remembers the input it was made from, so an unchanged input costs one stat.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace {

const QString kVariantSuffix = QStringLiteral("-bold-duotone");
const QString kStampName = QStringLiteral(".icongen-stamp");

void say(const QString &text)
{
    std::fprintf(stderr, "icongen: %s\n", qPrintable(text));
}

// "alt-arrow-left" -> "alt_arrow_left"; empty when the result is not a plain icon name.
QString fileBaseName(const QString &iconName)
{
    static const QRegularExpression valid(QStringLiteral("^[a-z0-9_]+$"));
    QString name = iconName;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    return valid.match(name).hasMatch() ? name : QString();
}

QString number(double value)
{
    return QString::number(value, 'g', 10);
}

struct Drawing {
    QString body;
    double left = 0, top = 0, width = 24, height = 24;
};

QByteArray svgFor(const Drawing &d)
{
    QString body = d.body;
    // The set paints in the text colour of its host; here the ink is black and the tint is applied
    // by the application.
    body.replace(QStringLiteral("currentColor"), QStringLiteral("#000000"));
    const QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                                       "viewBox=\"%3 %4 %1 %2\">%5</svg>\n")
                            .arg(number(d.width), number(d.height), number(d.left), number(d.top), body);
    return svg.toUtf8();
}

bool writeIfChanged(const QString &path, const QByteArray &content)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return true;
    existing.close();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(content);
    return file.commit();
}

QString stampFor(const QFileInfo &input)
{
    return QStringLiteral("%1 %2 %3\n")
        .arg(input.absoluteFilePath())
        .arg(input.size())
        .arg(input.lastModified().toMSecsSinceEpoch());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        say(QStringLiteral("usage: icongen <icons.json> <output folder>"));
        return 2;
    }
    const QFileInfo input(args.at(1));
    const QDir output(args.at(2));
    if (!input.isFile()) {
        say(QStringLiteral("%1 not found; the icon drawings are not generated (run scripts/setup.sh)")
                .arg(input.filePath()));
        return 0;
    }
    if (!QDir().mkpath(output.path())) {
        say(QStringLiteral("cannot create %1").arg(output.path()));
        return 1;
    }
    const QString stampPath = output.filePath(kStampName);
    const QString stamp = stampFor(input);
    {
        QFile old(stampPath);
        if (old.open(QIODevice::ReadOnly) && QString::fromUtf8(old.readAll()) == stamp)
            return 0;
    }

    QFile file(input.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("cannot read %1").arg(input.filePath()));
        return 1;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject()) {
        say(QStringLiteral("%1 is not an icon set: %2").arg(input.filePath(), error.errorString()));
        return 1;
    }
    const QJsonObject set = document.object();
    const QJsonObject icons = set.value(QStringLiteral("icons")).toObject();
    const QJsonObject aliases = set.value(QStringLiteral("aliases")).toObject();
    const double defaultWidth = set.value(QStringLiteral("width")).toDouble(16);
    const double defaultHeight = set.value(QStringLiteral("height")).toDouble(16);
    const double defaultLeft = set.value(QStringLiteral("left")).toDouble(0);
    const double defaultTop = set.value(QStringLiteral("top")).toDouble(0);

    auto drawingOf = [&](const QJsonObject &icon) {
        Drawing d;
        d.body = icon.value(QStringLiteral("body")).toString();
        d.left = icon.value(QStringLiteral("left")).toDouble(defaultLeft);
        d.top = icon.value(QStringLiteral("top")).toDouble(defaultTop);
        d.width = icon.value(QStringLiteral("width")).toDouble(defaultWidth);
        d.height = icon.value(QStringLiteral("height")).toDouble(defaultHeight);
        return d;
    };

    int written = 0;
    int skipped = 0;
    auto emitIcon = [&](const QString &key, const Drawing &d) {
        const QString base = fileBaseName(key.chopped(kVariantSuffix.size()));
        if (base.isEmpty() || d.body.isEmpty()) {
            ++skipped;
            return true;
        }
        if (!writeIfChanged(output.filePath(base + QStringLiteral(".svg")), svgFor(d))) {
            say(QStringLiteral("cannot write %1.svg").arg(base));
            return false;
        }
        ++written;
        return true;
    };

    for (auto it = icons.begin(); it != icons.end(); ++it) {
        if (it.key().endsWith(kVariantSuffix) && !emitIcon(it.key(), drawingOf(it.value().toObject())))
            return 1;
    }
    // Aliases that only rename another drawing of the variant.
    for (auto it = aliases.begin(); it != aliases.end(); ++it) {
        if (!it.key().endsWith(kVariantSuffix))
            continue;
        const QJsonObject alias = it.value().toObject();
        const QString parent = alias.value(QStringLiteral("parent")).toString();
        if (alias.size() != 1 || !icons.contains(parent)) {
            ++skipped;
            continue;
        }
        if (!emitIcon(it.key(), drawingOf(icons.value(parent).toObject())))
            return 1;
    }

    QSaveFile stampFile(stampPath);
    if (stampFile.open(QIODevice::WriteOnly)) {
        stampFile.write(stamp.toUtf8());
        stampFile.commit();
    }
    say(QStringLiteral("%1 icon drawings in %2%3")
            .arg(written)
            .arg(output.path(), skipped ? QStringLiteral(" (%1 skipped)").arg(skipped) : QString()));
    return 0;
}
