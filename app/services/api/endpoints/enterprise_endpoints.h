#pragma once
// The enterprise console endpoints of the backend client. KavandorApiClient inherits this class, so the
// methods are called on the client itself (KavandorApiClient::instance().method(...)).
#include <QCoro/QCoroTask>

namespace kav::app {

class KavandorApiClient;

class EnterpriseEndpoints {
public:
    // (typed endpoint methods)

private:
    KavandorApiClient &client();
};

} // namespace kav::app
