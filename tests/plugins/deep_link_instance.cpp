// Stands in for the running program: claims the profile's instance, listens for second starts and
// prints what arrives on standard output, one line each: "ready", "link <link>", "activated".
#include "deep_links/deep_links_plugin.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (KavDeepLinksHandOff(argc, argv) != 0)
        return 4;
    kav::engine::BinaryMessenger messenger;
    kav::plugins::DeepLinksPlugin plugin(&messenger, QCoreApplication::arguments());
    if (!plugin.isListening())
        return 5;
    const auto say = [](const QByteArray &line) {
        std::fputs(line.constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
    QObject::connect(&plugin, &kav::plugins::DeepLinksPlugin::linkReceived,
                     [&say](const QString &link) { say("link " + link.toUtf8()); });
    QObject::connect(&plugin, &kav::plugins::DeepLinksPlugin::activationRequested,
                     [&say] { say("activated"); });
    say("ready");
    return application.exec();
}
