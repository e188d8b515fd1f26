#include "screens/legal/legal_screen.h"

#include "core/async.h"
#include "platform/url_launcher.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/kit/text_link_button.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/kit.h"
#include "screens/legal/legal_texts.h"

#include <QDebug>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kav::app {

LegalScreen::LegalScreen(LegalDoc doc, QWidget *parent) : QWidget(parent), m_doc(doc)
{
    setObjectName(doc == LegalDoc::terms ? QStringLiteral("legalTermsScreen")
                                         : QStringLiteral("legalPrivacyScreen"));

    auto *content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_text = new BrandTextLabel;
    m_text->setObjectName(QStringLiteral("legalText"));
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setPlainText(body());
    column->addWidget(m_text);
    column->addSpacing(Space::xl);

    m_note = new BrandTextLabel;
    m_note->setObjectName(QStringLiteral("legalNote"));
    m_note->setWordWrap(true);
    m_note->setPlainText(QStringLiteral("The full Nexwal account, subscription and data terms also apply."));
    column->addWidget(m_note);
    column->addSpacing(Space::sm);

    m_link = new TextLinkButton(linkLabel(), [] {
        return BrandText::title({AppColors::accentInk(), TypeSize::body, 600});
    });
    m_link->setObjectName(QStringLiteral("legalMasterLink"));
    m_link->setInsets(QMargins());
    connect(m_link, &QAbstractButton::clicked, this,
            [this] { startDetached(openMaster(), "LegalScreen.openMaster"); });
    column->addWidget(m_link, 0, Qt::AlignLeft);

    auto *page = new GlassPage(
        title(), makePageScroll(content, QMargins(Space::xl, Space::sm, Space::xl, Space::xxl + Space::xs)));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    followBrightness(this, [this] { restyle(); });
}

void LegalScreen::restyle()
{
    TextStyle text = BrandText::body(TypeSize::small, surfaceInk());
    text.lineHeight = 1.5;
    m_text->setStyle(text);
    m_note->setStyle(BrandText::body(TypeSize::label, mutedInk()));
    m_link->update();
}

QString LegalScreen::title() const
{
    return m_doc == LegalDoc::terms ? QStringLiteral("Terms of Service") : QStringLiteral("Privacy Policy");
}

QString LegalScreen::body() const
{
    return legal::reflowForDisplay(
        (m_doc == LegalDoc::terms ? legal::termsText() : legal::privacyText()).trimmed());
}

QUrl LegalScreen::masterUrl() const
{
    return QUrl(
        legal::makerPage(m_doc == LegalDoc::terms ? QStringLiteral("/terms") : QStringLiteral("/privacy")));
}

QString LegalScreen::linkLabel() const
{
    return m_doc == LegalDoc::terms ? QStringLiteral("Open full Nexwal Terms of Service")
                                    : QStringLiteral("Open full Nexwal Privacy Policy");
}

QCoro::Task<> LegalScreen::openMaster()
{
    const QUrl url = masterUrl();
    QPointer<LegalScreen> self(this);
    bool opened = false;
    try {
        const bool canOpen = co_await UrlLauncher::canLaunch(url);
        if (canOpen)
            opened = co_await UrlLauncher::launch(url, LaunchMode::externalApplication);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("LegalScreen: could not open ") + url.toString() +
                                  QStringLiteral(": ") + QString::fromUtf8(error.what());
    }
    // Without a handler for web links (no desktop opener installed) nothing would happen at all.
    if (!opened && self)
        showSnackBar(self, QStringLiteral("Couldn't open ") + url.toString());
}

} // namespace kav::app
