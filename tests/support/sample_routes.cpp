#include "support/sample_routes.h"

namespace kav::test {

FakeResponse sampleResponse(devbackend::SampleBackend &samples, const RecordedRequest &request)
{
    devbackend::SampleRequest sample;
    sample.method = request.method;
    sample.path = request.path;
    sample.query = request.query;
    const QByteArray authorization = request.header("authorization").trimmed();
    if (authorization.size() > 7 && authorization.left(7).toLower() == "bearer ")
        sample.bearer = authorization.mid(7).trimmed();
    sample.body = request.body;
    const devbackend::SampleReply reply = samples.answer(sample);
    FakeResponse response;
    response.status = reply.status;
    response.body = reply.body;
    response.contentType = reply.contentType;
    return response;
}

void serveSampleRoutes(FakeBackend &backend, devbackend::SampleBackend &samples)
{
    auto handler = [&samples](const RecordedRequest &request) { return sampleResponse(samples, request); };
    for (const devbackend::SampleRoute &route : devbackend::sampleRoutes()) {
        if (!route.path.contains(u'{')) {
            backend.on(route.method, route.path, handler);
            continue;
        }
        QString pattern;
        for (const QString &piece : route.path.split(u'/')) {
            if (!pattern.isEmpty() || !piece.isEmpty())
                pattern += u'/';
            pattern += piece.startsWith(u'{') ? QStringLiteral("[^/]+") : QRegularExpression::escape(piece);
        }
        backend.on(route.method, QRegularExpression(pattern), handler);
    }
}

} // namespace kav::test
