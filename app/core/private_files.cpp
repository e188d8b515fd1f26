#include "core/private_files.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

namespace kav::app {

namespace {
constexpr QFileDevice::Permissions kOwnerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
} // namespace

bool makePrivateFolder(const QString &folder, bool tightenExisting)
{
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    // The missing folders, innermost first.
    QStringList missing;
    for (QString current = path; !QFileInfo::exists(current);) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            break;
        current = parent;
    }
    for (const QString &created : std::as_const(missing)) {
        if (!QDir().mkdir(created, kOwnerFolder) && !QFileInfo(created).isDir())
            return false;
    }
    if (!QFileInfo(path).isDir())
        return false;
    if (tightenExisting && missing.isEmpty() && !QFile::setPermissions(path, kOwnerFolder))
        qWarning().noquote() << QStringLiteral("cannot make %1 owner-only").arg(path);
    return true;
}

bool makeOwnerOnly(QFileDevice &file)
{
    return file.setPermissions(kOwnerFile);
}

int removeStaleSaveFiles(const QString &filePath)
{
    const QFileInfo target(filePath);
    const QDir folder = target.dir();
    const QString prefix = target.fileName() + u'.';
    int removed = 0;
    const QStringList names =
        folder.entryList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const QStringView suffix = QStringView(name).mid(prefix.size());
        const bool temporary = std::all_of(
            suffix.begin(), suffix.end(), [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); });
        if (temporary && QFile::remove(folder.filePath(name)))
            ++removed;
    }
    return removed;
}

} // namespace kav::app
