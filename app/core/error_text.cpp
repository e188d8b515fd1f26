#include "core/error_text.h"

#include <QDebug>

namespace kav::app {

QString errorText(std::exception_ptr error)
{
    if (!error)
        return QStringLiteral("unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

void logFailure(const char *prefix, std::exception_ptr error)
{
    qDebug().noquote() << QString::fromUtf8(prefix) + errorText(error);
}

} // namespace kav::app
