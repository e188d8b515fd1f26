#pragma once
// The dashboard and statistics endpoints of the backend client. KavandorApiClient inherits this class, so the
// methods are called on the client itself (KavandorApiClient::instance().method(...)).
#include <QCoro/QCoroTask>

namespace kav::app {

class KavandorApiClient;

class DashboardEndpoints {
public:
    // (typed endpoint methods)

private:
    KavandorApiClient &client();
};

} // namespace kav::app
