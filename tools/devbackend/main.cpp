// kavandor-devbackend: the sample backend on a loopback port, so every screen of the program can be
// tried on one machine. Prints its address, then one line per request (method, path, status).
#include "sample_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kavandor-devbackend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Serves sample backend answers, the realtime stream and the public feeds on loopback."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0: any free one)."),
                                        QStringLiteral("port"), QStringLiteral("8787"));
    const QCommandLineOption intervalOption(QStringLiteral("event-interval"),
                                            QStringLiteral("Seconds between pushed threat events."),
                                            QStringLiteral("seconds"), QStringLiteral("5"));
    const QCommandLineOption lifetimeOption(QStringLiteral("token-lifetime"),
                                            QStringLiteral("Seconds an access token stays valid."),
                                            QStringLiteral("seconds"), QStringLiteral("3600"));
    const QCommandLineOption openOption(
        QStringLiteral("no-auth"), QStringLiteral("Answer every route without checking the bearer token."));
    const QCommandLineOption quietOption(QStringLiteral("quiet"),
                                         QStringLiteral("Do not print each request."));
    parser.addOptions({portOption, intervalOption, lifetimeOption, openOption, quietOption});
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "kavandor-devbackend: invalid port\n");
        return 2;
    }
    const int interval = parser.value(intervalOption).toInt(&ok);
    if (!ok || interval < 1) {
        std::fprintf(stderr, "kavandor-devbackend: invalid event interval\n");
        return 2;
    }
    const int lifetime = parser.value(lifetimeOption).toInt(&ok);
    if (!ok || lifetime < 1) {
        std::fprintf(stderr, "kavandor-devbackend: invalid token lifetime\n");
        return 2;
    }

    kav::devbackend::SampleBackendOptions options;
    options.requireToken = !parser.isSet(openOption);
    options.tokenLifetime = std::chrono::seconds(lifetime);
    kav::devbackend::SampleServer server(options);
    server.setEventInterval(std::chrono::seconds(interval));
    if (!server.listenOnLoopback(quint16(port))) {
        std::fprintf(stderr, "kavandor-devbackend: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    QTextStream out(stdout);
    out << "Kavandor dev backend listening on " << server.baseUrl().toString() << Qt::endl;
    if (!parser.isSet(quietOption)) {
        QObject::connect(&server, &kav::devbackend::SampleServer::requestServed, &app,
                         [&out](const QByteArray &method, const QString &path, int status) {
                             out << method << ' ' << path << ' ' << status << Qt::endl;
                         });
    }
    return app.exec();
}
