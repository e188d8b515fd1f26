#pragma once
// "What Kavandor can do": one card per capability with its status on this platform (available,
// limited or not available), the three counts, and a note on why some checks are missing. No
// provider and no request: the firewall row asks the firewall whether its tools are here.
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace kav::app {

enum class CapabilityStatus { available, limited, unavailable };

struct CapabilityRow {
    QString id;
    QString icon;
    QString title;
    CapabilityStatus status;
    QString detail;
};

class DeviceCapabilitiesScreen : public QWidget {
    Q_OBJECT
public:
    // This machine as the texts name it: "Linux PC", "Windows PC", "Mac".
    static QString platformName();

    explicit DeviceCapabilitiesScreen(QWidget *parent = nullptr);

    // Every capability, in display order; the firewall row as the firewall answers on this system.
    static QList<CapabilityRow> rows();
    static QString statusText(CapabilityStatus status);
    static QColor statusColor(CapabilityStatus status);
    // How many of `rows` have `status`.
    static int count(const QList<CapabilityRow> &rows, CapabilityStatus status);

private:
    // The rows that do not depend on this system's tools.
    static const QList<CapabilityRow> &fixedRows();

    QList<std::function<void()>> m_restyle;
};

} // namespace kav::app
