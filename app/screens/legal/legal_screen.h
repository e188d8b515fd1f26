#pragma once
// The in-app reader of the Terms of Service and the Privacy Policy. The texts are built in, so the
// screen works offline; a link under the text opens the maker's full version in the browser.
#include <QCoro/QCoroTask>
#include <QUrl>
#include <QWidget>

namespace kav::app {

class BrandTextLabel;
class TextLinkButton;

enum class LegalDoc { terms, privacy };

class LegalScreen : public QWidget {
    Q_OBJECT
public:
    explicit LegalScreen(LegalDoc doc, QWidget *parent = nullptr);

    LegalDoc doc() const { return m_doc; }
    QString title() const;
    // The document's text as shown: surrounding white space removed, paragraphs on one line each so
    // that the label wraps them to its width.
    QString body() const;
    QUrl masterUrl() const;
    QString linkLabel() const;

    BrandTextLabel *textLabel() const { return m_text; }
    TextLinkButton *linkButton() const { return m_link; }

    // Opens masterUrl() in the browser; when nothing can open it, the launch fails or the launcher
    // fails, a snack bar "Couldn't open <address>" says so.
    QCoro::Task<> openMaster();

private:
    void restyle();

    LegalDoc m_doc;
    BrandTextLabel *m_text = nullptr;
    BrandTextLabel *m_note = nullptr;
    TextLinkButton *m_link = nullptr;
};

} // namespace kav::app
