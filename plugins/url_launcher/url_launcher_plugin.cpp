#include "url_launcher/url_launcher_plugin.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

Q_LOGGING_CATEGORY(lcUrlLauncher, "Kavandor.UrlLauncher")

namespace kav::plugins {

namespace {
constexpr int kQueryTimeoutMs = 5000;
constexpr qsizetype kMaxUrlLength = 32 * 1024;
} // namespace

bool isValidScheme(const QString &scheme)
{
    static const QRegularExpression pattern(QStringLiteral("\\A[a-z][a-z0-9+.-]*\\z"));
    return pattern.match(scheme).hasMatch();
}

UrlLauncherPlugin::UrlLauncherPlugin(engine::BinaryMessenger *messenger, QObject *parent)
    : QObject(parent), m_channel(messenger, QString::fromLatin1(kUrlLauncherChannel))
{
    m_channel.setMethodCallHandler(
        [this](const engine::MethodCall &call, engine::MethodResult result) { handle(call, result); });
}

UrlLauncherPlugin::~UrlLauncherPlugin()
{
    m_channel.setMethodCallHandler({});
}

void UrlLauncherPlugin::handle(const engine::MethodCall &call, const engine::MethodResult &result)
{
    if (call.method != u"canLaunch" && call.method != u"launch") {
        result.notImplemented();
        return;
    }
    const QString text = call.arguments.toMap().value(QStringLiteral("url")).toString();
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (text.size() > kMaxUrlLength || !url.isValid() || !isValidScheme(scheme)) {
        result.error(QStringLiteral("ARGUMENT_ERROR"),
                     QStringLiteral("not a valid URL: %1").arg(text.left(200)));
        return;
    }
    const bool launch = call.method == u"launch";
    // A link names its handler by scheme; a local file or folder by its content type, and only
    // while it exists.
    QString handlerType = QStringLiteral("x-scheme-handler/") + scheme;
    if (scheme == u"file") {
        const QFileInfo target(url.toLocalFile());
        if (!url.isLocalFile() || !target.exists()) {
            result.success(false);
            return;
        }
        handlerType = QMimeDatabase().mimeTypeForFile(target).name();
    }
    queryHandler(handlerType, [url, launch, result](bool registered) {
        if (!launch || !registered) {
            if (launch)
                qCInfo(lcUrlLauncher) << "no handler registered for" << url.scheme();
            result.success(registered);
            return;
        }
        const bool opened = QDesktopServices::openUrl(url);
        if (!opened)
            qCWarning(lcUrlLauncher) << "the desktop could not open a" << url.scheme() << "link";
        result.success(opened);
    });
}

void UrlLauncherPlugin::queryHandler(const QString &handlerType, std::function<void(bool)> done)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty()) {
        qCInfo(lcUrlLauncher) << "xdg-mime is not installed; no handler can be found";
        done(false);
        return;
    }
    auto *process = new QProcess(this);
    auto finish = std::make_shared<std::function<void(bool)>>(std::move(done));
    auto answer = [process, finish](bool registered) {
        if (!*finish)
            return;
        auto callback = std::exchange(*finish, nullptr);
        process->deleteLater();
        callback(registered);
    };
    connect(process, &QProcess::finished, this, [process, answer](int code, QProcess::ExitStatus status) {
        const QByteArray out = process->readAllStandardOutput().trimmed();
        answer(status == QProcess::NormalExit && code == 0 && !out.isEmpty());
    });
    connect(process, &QProcess::errorOccurred, this, [answer](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart || error == QProcess::Crashed)
            answer(false);
    });
    QTimer::singleShot(kQueryTimeoutMs, process, [process, answer] {
        process->kill();
        answer(false);
    });
    // The type is a checked scheme ([a-z][a-z0-9+.-]*) or a name from the content-type database, and
    // goes in as one argument, never via a shell.
    process->start(tool, {QStringLiteral("query"), QStringLiteral("default"), handlerType});
}

} // namespace kav::plugins

extern "C" KAV_EXPORT void KavUrlLauncherPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar)
{
    registrar->addPlugin(std::make_unique<kav::plugins::UrlLauncherPlugin>(registrar->messenger()));
}
