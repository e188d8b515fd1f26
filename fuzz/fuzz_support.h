#pragma once
// What every fuzz target shares: one Qt application object for the process, silent logging (the
// targets log on every malformed input, which would slow the runs down) and a check that ends the
// run with a message when a property does not hold.
#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace kav::fuzz {

inline void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::abort();
    }
}

// Creates the application object once; call at the start of LLVMFuzzerTestOneInput.
inline void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "kav_fuzz";
    static char *argv[] = {name, nullptr};
    qInstallMessageHandler(quietMessages);
    static QCoreApplication *application = new QCoreApplication(argc, argv);
    Q_UNUSED(application);
}

// Aborts (a finding for libFuzzer) when `condition` is false.
inline void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "property failed: %s\n", what);
        std::abort();
    }
}

} // namespace kav::fuzz
