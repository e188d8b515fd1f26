// One quarantine step of the interruption test, a program of its own so that the test can kill it
// at any moment:
//   quarantine_step HOME disable|restore registry|task|service
//   quarantine_step HOME settle
// It starts the way the program does (init settles what an earlier run left unfinished; the items
// come from the scan cache the test wrote) and exits 0 when the step succeeded.
#include "providers/desktop_security_provider.h"
#include "services/desktop/linux_host.h"
#include "services/desktop/windows_host.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QStringList>

using namespace kav::app;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3)
        return 2;
    WindowsHost host;
    host.setVariable(QStringLiteral("HOME"), arguments.at(1));
    WindowsHost::setInstance(&host);
    setHostSystem(HostSystem::Windows);

    DesktopSecurityProvider provider;
    kav::test::await(provider.init());
    const QString step = arguments.at(2);
    if (step == QStringLiteral("settle"))
        return kav::test::await(provider.getQuarantinedItems()).size() >= 0 ? 0 : 1;
    if (arguments.size() < 4)
        return 2;
    const QString kind = arguments.at(3);
    if (step == QStringLiteral("disable")) {
        for (const DesktopPersistenceItem &item : provider.items())
            if (item.id == kind)
                return kav::test::await(provider.disableItem(item)) ? 0 : 1;
        return 3;
    }
    if (step == QStringLiteral("restore")) {
        for (const QuarantinedItem &item : kav::test::await(provider.getQuarantinedItems()))
            if (item.name == kind)
                return kav::test::await(provider.restoreItem(item.id)) ? 0 : 1;
        return 3;
    }
    return 2;
}
