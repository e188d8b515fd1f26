#pragma once
// The client of the browser-protection component on the "com.kav.andor/browser" channel: the links
// the browser agent has seen. No plug-in serves the channel in this build, so every call fails as a
// missing handler, which the caller reports as a check that could not run.
//
// Failures come out as BrowserChannelError in one of three classes: no handler, a platform error
// (with its message), and an answer of the wrong shape.
#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantList>

#include <stdexcept>

namespace kav::app {

enum class BrowserFailure {
    missingHandler, // nothing serves the channel or the method
    platformError,  // the native side reported an error
    malformed,      // an answer of the wrong shape
};

class BrowserChannelError : public std::runtime_error {
public:
    BrowserChannelError(BrowserFailure failure, QString method, QString message);
    BrowserFailure failure() const { return m_failure; }
    const QString &method() const { return m_method; }
    // The platform error's message (may be empty), or what was wrong with the answer.
    const QString &message() const { return m_message; }

private:
    BrowserFailure m_failure;
    QString m_method;
    QString m_message;
};

class BrowserChannel {
public:
    static constexpr const char *kName = "com.kav.andor/browser";

    // "getAnalyzedUrls": the elements of the answer's "urls" list as they came (records holding "url"
    // and optionally "domain"); no answer or no list gives none. An answer that is not a record, or a
    // "urls" that is not a list, is malformed.
    static QCoro::Task<QVariantList> getAnalyzedUrls();
};

} // namespace kav::app
