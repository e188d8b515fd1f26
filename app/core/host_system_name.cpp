#include "core/host_system_name.h"

#include <QSysInfo>

namespace kav::app {

QString hostSystemNameFor(const QString &kernelType, const QString &productType)
{
    if (productType == QLatin1String("android"))
        return QStringLiteral("Android");
    if (kernelType == QLatin1String("linux"))
        return QStringLiteral("Linux");
    if (kernelType == QLatin1String("winnt"))
        return QStringLiteral("Windows");
    if (kernelType == QLatin1String("darwin"))
        return productType == QLatin1String("ios") ? QStringLiteral("iOS") : QStringLiteral("macOS");
    // Another system: its kernel's name, capitalised.
    QString name = kernelType.isEmpty() ? QStringLiteral("this system") : kernelType;
    if (!kernelType.isEmpty())
        name[0] = name.at(0).toUpper();
    return name;
}

QString hostSystemName()
{
    static const QString name = hostSystemNameFor(QSysInfo::kernelType(), QSysInfo::productType());
    return name;
}

} // namespace kav::app
