// Renders the glass kit in both themes and checks that no text is cut at its natural size. With
// KAV_PREVIEW_DIR set, the renderings are also written there as PNG files for a look by eye.
#include "presentation/icons/icon_set.h"
#include "presentation/navigation/motion.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/font_loader.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_badge.h"
#include "presentation/widgets/glass_bottom_nav_bar.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/glass_gradient_background.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/glass_section_header.h"
#include "presentation/widgets/on_device_trust_badge.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace kav::app;

namespace {

QLabel *text(const QString &s, double size, int weight, QWidget *themed)
{
    return new BrandTextLabel(
        s, TextStyle{Brand::fontSans(), size, weight, AppTheme::onSurface(themed), {}, {}});
}

// A screen made of every panel of the kit: page frame, captions, cards, badges, divider, trust badge
// and the bottom bar.
QWidget *gallery(Brightness brightness, bool framed)
{
    auto *root = new GlassGradientBackground;
    AppTheme::apply(root, brightness);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(0);
    column->addWidget(new GlassSectionHeader(QStringLiteral("Recent Reports")));

    auto *cardContent = new QWidget;
    auto *cardColumn = new QVBoxLayout(cardContent);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->addWidget(text(QStringLiteral("Device scan finished"), 16, 600, root));
    auto *badges = new QHBoxLayout;
    badges->addWidget(new GlassBadge(QStringLiteral("CRITICAL"), argb(Palette::coralRed)));
    badges->addWidget(new GlassBadge(QStringLiteral("SAFE"), argb(Palette::lime)));
    badges->addWidget(new GlassBadge(QStringLiteral("Amber note"), argb(Palette::amber), 11));
    badges->addStretch(1);
    cardColumn->addLayout(badges);
    column->addWidget(new GlassCard(cardContent));

    column->addWidget(new GlassCard(text(QStringLiteral("Tinted, tappable card"), 14, 500, root),
                                    GlassCard::Params{.onTap = [] {}, .tintColor = argb(Palette::pink)}));
    column->addWidget(new GlassDivider);
    column->addWidget(new GlassContainer(text(QStringLiteral("Plain glass (no blur)"), 14, 400, root),
                                         GlassContainer::Params{.borderRadius = 16,
                                                                .padding = QMargins(14, 12, 14, 12),
                                                                .margin = QMargins(0, 0, 0, 12),
                                                                .blur = false}));
    column->addWidget(new GlassSectionHeader(QStringLiteral("Privacy")));
    auto *trust = new QHBoxLayout;
    trust->addWidget(new OnDeviceTrustBadge);
    trust->addStretch(1);
    column->addLayout(trust);
    column->addStretch(1);
    column->addWidget(new GlassBottomNavBar({{QStringLiteral("Home"), QStringLiteral("home")},
                                             {QStringLiteral("Scan"), QStringLiteral("magnifer")},
                                             {QStringLiteral("Intel"), QStringLiteral("radar")},
                                             {QStringLiteral("Settings"), QStringLiteral("settings")}},
                                            0));
    if (!framed) {
        // Straight on the gradient background: the panels show it blurred.
        root->setChild(body);
        root->resize(420, 760);
        return root;
    }
    auto *page = new GlassPage(QStringLiteral("Security Center"), body);
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    root->setChild(new QWidget);
    root->child()->setLayout(layout);
    root->resize(420, 760);
    return root;
}

} // namespace

class TestGlassPreview : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setAnimationsEnabled(false);
        const QString assets = qEnvironmentVariable("KAV_BIN_DIR") + QStringLiteral("/data/kavandor_assets");
        if (QDir(assets).exists()) {
            IconSet::setAssetsPath(assets);
            FontLoader::loadFrom(assets + QStringLiteral("/fonts"));
        }
    }

    void render_data()
    {
        QTest::addColumn<Brightness>("brightness");
        QTest::addColumn<bool>("framed");
        QTest::newRow("dark") << Brightness::Dark << true;
        QTest::newRow("light") << Brightness::Light << true;
        QTest::newRow("dark_backdrop") << Brightness::Dark << false;
        QTest::newRow("light_backdrop") << Brightness::Light << false;
    }
    void render()
    {
        QFETCH(Brightness, brightness);
        QFETCH(bool, framed);
        std::unique_ptr<QWidget> screen(gallery(brightness, framed));
        screen->show();
        QImage image(screen->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        screen->render(&image);

        // Texts fit at their natural size.
        for (auto *badge : screen->findChildren<GlassBadge *>())
            QVERIFY2(badge->width() >= badge->sizeHint().width(), qPrintable(badge->text()));
        for (auto *header : screen->findChildren<GlassSectionHeader *>())
            QVERIFY(header->width() >= header->sizeHint().width());
        if (auto *pill = screen->findChild<GlassTitlePill *>())
            QCOMPARE(pill->shownTitle(), pill->title());

        const QString dir = qEnvironmentVariable("KAV_PREVIEW_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            QVERIFY(image.save(dir + QStringLiteral("/glass_%1.png").arg(QTest::currentDataTag())));
        }
    }
};

QTEST_MAIN(TestGlassPreview)
#include "tst_glass_preview.moc"
