#include "presentation/kit/page_scroll.h"
#include "presentation/navigation/motion.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/glass_theme.h"
#include "presentation/widgets/glass_badge.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/glass_gradient_background.h"
#include "presentation/widgets/glass_section_header.h"
#include "presentation/widgets/on_device_trust_badge.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace kav::app;

using WidgetFactory = std::function<QWidget *()>;
Q_DECLARE_METATYPE(WidgetFactory)
Q_DECLARE_METATYPE(kav::app::Brightness)

namespace {

QImage render(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A themed root of fixed size holding `content` at the top left.
struct Root {
    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
    explicit Root(QSize size = {400, 300}) { widget->resize(size); }
    template<typename W> W *add(W *child, QPoint at = {0, 0})
    {
        child->setParent(widget.get());
        child->move(at);
        child->resize(child->sizeHint().expandedTo(QSize(1, 1)));
        child->show();
        return child;
    }
};

} // namespace

// A card in a column, its shadow painted on the window further up.
struct ShadowOnHost {
    QWidget host;
    QWidget *column = new QWidget(&host);
    ShadowOnHost()
    {
        host.resize(400, 400);
        column->setGeometry(50, 50, 300, 90);
        auto *card = new GlassCard(nullptr, GlassCard::Params{.margin = {}}, column);
        card->setGeometry(0, 0, 300, 90);
        card->setShadowHost(&host);
        host.show();
    }
};

class TestGlassPanels : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setAnimationsEnabled(false); }

    void cleanup() { AppColors::setUiBrightness(Brightness::Dark); }

    void containerAndCardDefaults()
    {
        auto *label = new QLabel(QStringLiteral("x"));
        GlassCard card(label);
        QCOMPARE(card.padding(), QMargins(16, 16, 16, 16));
        QCOMPARE(card.margin(), QMargins(0, 0, 0, 12));
        QCOMPARE(card.borderRadius(), 24.0);
        QVERIFY(card.blur());
        QVERIFY(!card.isTappable());
        card.resize(200, 100);
        card.show();
        // The content sits inside the padding; the margin lies below the glass box.
        QCOMPARE(card.glassRect(), QRect(0, 0, 200, 88));
        QCOMPARE(label->geometry(), QRect(16, 16, 168, 56));

        GlassContainer plain;
        QCOMPARE(plain.borderRadius(), 24.0);
        QCOMPARE(plain.padding(), QMargins());
        QCOMPARE(plain.margin(), QMargins());
        QVERIFY(plain.blur());

        // A zero margin sits flush with what follows.
        GlassCard flush(nullptr, GlassCard::Params{.margin = QMargins()});
        flush.resize(100, 50);
        QCOMPARE(flush.glassRect(), QRect(0, 0, 100, 50));
    }

    void frostedAndPlainVariants()
    {
        GlassContainer frosted;
        QVERIFY(frosted.surfaceLook().backdrop.has_value());
        QVERIFY(frosted.surfaceLook().edge.has_value());
        QCOMPARE(frosted.surfaceLook().edge->radius, 24.0);

        GlassContainer plain(nullptr, GlassContainer::Params{.borderRadius = 10, .blur = false});
        QVERIFY(!plain.surfaceLook().backdrop.has_value());
        QVERIFY(!plain.surfaceLook().edge.has_value());
        QCOMPARE(plain.surfaceLook().decoration.radius, 10.0);
        QCOMPARE(plain.surfaceLook().decoration.shadows.size(), 1);

        // The tint goes into the fill.
        GlassContainer tinted(nullptr, GlassContainer::Params{.tintColor = QColor(Qt::red)});
        QVERIFY(tinted.surfaceLook().decoration.color != frosted.surfaceLook().decoration.color);
    }

    // The frosted edge: a top-only highlight on dark glass, a top-to-bottom outline on light glass.
    void frostedEdgeFollowsBrightness_data()
    {
        QTest::addColumn<Brightness>("brightness");
        QTest::addColumn<bool>("topOnly");
        QTest::addColumn<uint>("top");
        QTest::addColumn<uint>("bottom");
        QTest::newRow("dark") << Brightness::Dark << true << 0x59FFFFFFu << 0x00000000u;
        QTest::newRow("light") << Brightness::Light << false << 0xE6FFFFFFu << 0x8CFFFFFFu;
    }
    void frostedEdgeFollowsBrightness()
    {
        QFETCH(Brightness, brightness);
        QFETCH(bool, topOnly);
        QFETCH(uint, top);
        QFETCH(uint, bottom);
        QWidget root;
        AppTheme::apply(&root, brightness);
        auto *box = new GlassContainer(nullptr, GlassContainer::Params{.borderRadius = 18}, &root);
        const auto edge = box->surfaceLook().edge;
        QVERIFY(edge.has_value());
        QCOMPARE(edge->topOnly, topOnly);
        QCOMPARE(edge->radius, 18.0);
        QCOMPARE(edge->topColor.rgba(), QRgb(top));
        QCOMPARE(edge->bottomColor.rgba(), QRgb(bottom));
    }

    // The outer shadow lies outside the box: the parent paints it, for both variants, and stops
    // when the panel is hidden.
    void outerShadowIsPaintedAroundThePanel_data()
    {
        QTest::addColumn<bool>("blur");
        QTest::newRow("frosted") << true;
        QTest::newRow("plain") << false;
    }
    void outerShadowIsPaintedAroundThePanel()
    {
        QFETCH(bool, blur);
        QWidget parent;
        parent.resize(300, 300);
        auto *box = new GlassContainer(nullptr, GlassContainer::Params{.blur = blur}, &parent);
        box->setGeometry(50, 50, 200, 80);
        parent.show();
        const QPoint below(150, 130 + 30); // 30 pixels under the box
        QVERIFY(qAlpha(render(&parent).pixel(below)) > 10);
        box->hide();
        QCOMPARE(qAlpha(render(&parent).pixel(below)), 0);
    }

    // A shadow painted on a host further up is not cut at the edges of the card's own parent, and it
    // follows when that parent moves: the host repaints where the shadow was.
    void shadowOnAHostFurtherUp()
    {
        struct PaintedRegions : QObject {
            QRegion painted;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    painted += static_cast<QPaintEvent *>(event)->region();
                return false;
            }
        };
        ShadowOnHost page;
        QWidget &host = page.host;
        QWidget *column = page.column;
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QPoint below(200, 50 + 90 + 25); // under the column, outside it
        QVERIFY(qAlpha(render(&host).pixel(below)) > 10);

        PaintedRegions regions;
        host.installEventFilter(&regions);
        column->move(50, 220);
        QTRY_VERIFY(regions.painted.contains(below));
        QCOMPARE(qAlpha(render(&host).pixel(below)), 0);
    }

    // A card that fills a container painting nothing (a row, a column of cards) casts its shadow
    // beyond that container, also when the container is filled before it joins the page.
    void shadowReachesPastAPlainParent_data()
    {
        QTest::addColumn<bool>("joinsLater");
        QTest::newRow("built in place") << false;
        QTest::newRow("filled, then placed") << true;
    }
    void shadowReachesPastAPlainParent()
    {
        QFETCH(bool, joinsLater);
        QWidget page;
        page.resize(400, 400);
        auto *outer = new QWidget(joinsLater ? nullptr : &page);
        auto *row = new QWidget(outer);
        auto *card = new GlassCard(nullptr, GlassCard::Params{.margin = {}}, row);
        card->setGeometry(0, 0, 300, 90);
        row->setGeometry(0, 0, 300, 90);
        outer->setGeometry(50, 50, 300, 90);
        if (joinsLater)
            outer->setParent(&page);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QImage image = render(&page);
        QVERIFY(qAlpha(image.pixel(200, 50 + 90 + 25)) > 10); // below the row
        QVERIFY(qAlpha(image.pixel(50 - 20, 95)) > 10);       // beside it
    }

    // Where a shadow reaches further than its host can be seen (a page's scroll area inside the
    // window), it fades out towards that edge instead of being cut off in a hard line, in both
    // brightnesses; at the window's own edges it runs off as it is.
    void shadowFadesOutAtTheEdgeOfItsHost_data()
    {
        QTest::addColumn<Brightness>("brightness");
        QTest::newRow("dark") << Brightness::Dark;
        QTest::newRow("light") << Brightness::Light;
    }
    void shadowFadesOutAtTheEdgeOfItsHost()
    {
        QFETCH(Brightness, brightness);
        AppColors::setUiBrightness(brightness);
        QWidget window;
        window.resize(400, 300);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        auto *card = new GlassCard(nullptr, GlassCard::Params{.margin = {}});
        card->setFixedHeight(100);
        column->addWidget(card);
        QScrollArea *scroll = makePageScroll(content, QMargins(16, 16, 16, 16));
        scroll->setParent(&window);
        scroll->setGeometry(40, 0, 360,
                            300); // its left edge inside the window, its right one on the window's
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage image = render(&window);
        const int y = 70;
        const int atEdge = qAlpha(image.pixel(40, y));
        const int inside = qAlpha(image.pixel(40 + 13, y));
        QVERIFY2(atEdge <= 4, qPrintable(QStringLiteral("alpha %1 at the edge").arg(atEdge)));
        QVERIFY2(inside > atEdge + 4, qPrintable(QStringLiteral("alpha %1 near the card").arg(inside)));
        QCOMPARE(qAlpha(image.pixel(39, y)), 0); // nothing beyond the page
        // At the window's edge, and far from any edge, the shadow is as it always was.
        QVERIFY(qAlpha(image.pixel(399, y)) > 10);
        QVERIFY(qAlpha(image.pixel(220, 16 + 100 + 40)) > 10);
    }

    // While the branch holding a card moves to another parent, the card hears of palette changes
    // before it hears of the move: its shadow host is then no longer above it, and the shadow is
    // nowhere until the card reattaches (mapping to the old host would walk off the top).
    void branchMovedAwayFromItsShadowHost()
    {
        ShadowOnHost page;
        QWidget &host = page.host;
        QWidget *column = page.column;
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        QWidget elsewhere;
        QPalette other = elsewhere.palette();
        other.setColor(QPalette::Window, Qt::darkMagenta);
        elsewhere.setPalette(other);
        elsewhere.resize(400, 400);
        column->setParent(&elsewhere);
        column->show();
        elsewhere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));
        QCOMPARE(qAlpha(render(&host).pixel(200, 50 + 90 + 25)), 0); // the old host shows no shadow
    }

    // A card on a page that is hidden (a covered route, another tab) lets go of its composed face,
    // and draws the same face again when the page comes back.
    void faceIsDroppedWhileThePageIsHidden()
    {
        QWidget page;
        page.resize(300, 200);
        auto *card = new GlassCard(new QLabel(QStringLiteral("card")), &page);
        card->setGeometry(20, 20, 200, 100);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QImage before = render(&page);
        QVERIFY(card->holdsFace());
        page.hide();
        QVERIFY(!card->holdsFace());
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(render(&page), before);
        QVERIFY(card->holdsFace());
    }

    void blurIsNotRepeatedOnRepaint()
    {
        AppColors::setUiBrightness(Brightness::Light);
        GlassGradientBackground background(false, nullptr);
        background.resize(320, 240);
        auto *card = new GlassCard(new QLabel(QStringLiteral("card")), &background);
        card->setGeometry(20, 20, 200, 100);
        background.show();
        render(&background);
        const int blurs = BackdropCache::instance().blurCount();
        for (int i = 0; i < 5; ++i)
            render(&background);
        QCOMPARE(BackdropCache::instance().blurCount(), blurs);
    }

    void sectionHeaderShowsCapitals_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("mixed") << QStringLiteral("Recent Reports") << QStringLiteral("RECENT REPORTS");
        QTest::newRow("upper") << QStringLiteral("ALREADY") << QStringLiteral("ALREADY");
        QTest::newRow("accents") << QStringLiteral("réseau") << QStringLiteral("RÉSEAU");
    }
    void sectionHeaderShowsCapitals()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        GlassSectionHeader header(title);
        QCOMPARE(header.title(), title);
        QCOMPARE(header.displayedText(), shown);
        // Muted ink at 70 %.
        QCOMPARE(header.textColor().alpha(), 179);
        QCOMPARE(header.textColor().rgb(), AppTheme::onSurfaceMuted(&header).rgb());
    }

    void badgeInks_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<Brightness>("brightness");
        QTest::addColumn<bool>("darkened");
        QTest::newRow("light colour, light UI") << argb(Palette::lime) << Brightness::Light << true;
        QTest::newRow("light colour, dark UI") << argb(Palette::lime) << Brightness::Dark << false;
        QTest::newRow("dark colour, light UI") << argb(Palette::deepRed) << Brightness::Light << false;
    }
    void badgeInks()
    {
        QFETCH(QColor, color);
        QFETCH(Brightness, brightness);
        QFETCH(bool, darkened);
        AppColors::setUiBrightness(brightness);
        GlassBadge badge(QStringLiteral("HIGH"), color);
        QCOMPARE(badge.fontSize(), 12.0);
        QCOMPARE(badge.textColor(), AppColors::glyphInk(color));
        QCOMPARE(badge.textColor() != color, darkened);
        if (darkened)
            QVERIFY(AppColors::relativeLuminance(badge.textColor()) < AppColors::relativeLuminance(color));

        // Fill of `color` at alpha 40 in the padding above the text.
        badge.resize(badge.sizeHint());
        const QImage image = render(&badge).convertToFormat(QImage::Format_ARGB32);
        const QRgb fill = image.pixel(badge.width() / 2, 3);
        QVERIFY2(qAbs(qAlpha(fill) - 40) <= 2, qPrintable(QString::number(qAlpha(fill))));
        QVERIFY(qAbs(qRed(fill) - color.red()) <= 8 && qAbs(qGreen(fill) - color.green()) <= 8);
        // The text ink shows.
        bool inkFound = false;
        const QColor ink = badge.textColor();
        for (int y = 0; y < image.height() && !inkFound; ++y)
            for (int x = 0; x < image.width() && !inkFound; ++x) {
                const QRgb p = image.pixel(x, y);
                inkFound = qAlpha(p) > 200 && qAbs(qRed(p) - ink.red()) < 30 &&
                           qAbs(qGreen(p) - ink.green()) < 30 && qAbs(qBlue(p) - ink.blue()) < 30;
            }
        QVERIFY(inkFound);
    }

    void badgeElidesWhenSqueezed()
    {
        GlassBadge badge(QStringLiteral("A rather long badge text"), argb(Palette::amber));
        QVERIFY(badge.minimumSizeHint().width() < badge.sizeHint().width());
        badge.resize(badge.minimumSizeHint().width() + 20, badge.sizeHint().height());
        render(&badge); // must not crash or overflow
    }

    void tapOnlyWithOnTap_data()
    {
        QTest::addColumn<bool>("withOnTap");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("expected");
        QTest::newRow("inside the box") << true << QPoint(50, 20) << 1;
        QTest::newRow("in the margin") << true << QPoint(50, 95) << 1;
        QTest::newRow("without onTap") << false << QPoint(50, 20) << 0;
    }
    void tapOnlyWithOnTap()
    {
        QFETCH(bool, withOnTap);
        QFETCH(QPoint, at);
        QFETCH(int, expected);
        int calls = 0;
        GlassCard card(new QLabel(QStringLiteral("tap me")));
        if (withOnTap)
            card.setOnTap([&calls] { ++calls; });
        QSignalSpy tapped(&card, &GlassContainer::tapped);
        card.resize(200, 100);
        card.show();
        QTest::mouseClick(&card, Qt::LeftButton, {}, at);
        QCOMPARE(calls, expected);
        QCOMPARE(tapped.count(), expected);
    }

    void slidingOffCancelsTheTap()
    {
        int calls = 0;
        GlassContainer box(nullptr, GlassContainer::Params{.onTap = [&calls] { ++calls; }});
        box.resize(100, 60);
        box.show();
        QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(box.isPressed());
        QMouseEvent move(QEvent::MouseMove, QPointF(150, 10), box.mapToGlobal(QPointF(150, 10)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&box, &move);
        QVERIFY(!box.isPressed());
        QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(150, 10));
        QCOMPARE(calls, 0);
    }

    void cardOnTapMayDeleteTheCard()
    {
        auto *card = new GlassCard;
        QPointer<GlassCard> guard(card);
        card->setOnTap([card] { delete card; });
        card->resize(100, 60);
        card->show();
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!guard);
    }

    void trustBadge()
    {
        for (Brightness b : {Brightness::Dark, Brightness::Light}) {
            AppColors::setUiBrightness(b);
            OnDeviceTrustBadge badge;
            QCOMPARE(badge.ink(), argb(b == Brightness::Dark ? 0xFFC6FF3D : 0xFF5C8A00));
        }
        QCOMPARE(QString::fromUtf8(OnDeviceTrustBadge::text), QStringLiteral("On-device \u00B7 Private"));
    }

    void dividerLine()
    {
        Root root({200, 40});
        AppTheme::apply(root.widget.get(), Brightness::Light);
        auto *divider = root.add(new GlassDivider);
        divider->resize(200, divider->height());
        QCOMPARE(divider->height(), 17);
        const QImage image = render(divider).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(qAlpha(image.pixel(100, 7)), 0);
        const QRgb line = image.pixel(100, 8);
        const QColor outline = AppTheme::light().scheme.outline;
        QCOMPARE(qAlpha(line), outline.alpha());
        QVERIFY(qAbs(qRed(line) - outline.red()) <= 3 && qAbs(qBlue(line) - outline.blue()) <= 3);
        QCOMPARE(qAlpha(image.pixel(100, 9)), 0);
    }

    void gradientBackground()
    {
        GlassGradientBackground dark(true, nullptr);
        dark.resize(400, 600);
        const QImage d = render(&dark).convertToFormat(QImage::Format_ARGB32);
        // Dark: the flat fill and the glows only; the middle of the left edge is barely lit.
        QVERIFY(qAbs(qRed(d.pixel(200, 300)) - 0x08) < 40);
        GlassGradientBackground light(false, nullptr);
        light.resize(400, 600);
        const QImage l = render(&light).convertToFormat(QImage::Format_ARGB32);
        // Light: the top band shades the top edge below the base colour.
        QVERIFY(qGray(l.pixel(200, 2)) < qGray(l.pixel(200, 300)) + 5);
        QVERIFY(qGray(l.pixel(200, 300)) > 180);
        QVERIFY(light.findChildren<QWidget *>().isEmpty());
    }

    // Every widget paints with the inks of the brightness in force and repaints when it changes.
    void themeSwitchChangesPainting_data()
    {
        QTest::addColumn<WidgetFactory>("make");
        QTest::newRow("card") << WidgetFactory([] { return new GlassCard(new GlassSectionHeader("Card")); });
        QTest::newRow("plain container") << WidgetFactory([] {
            return new GlassContainer(new GlassBadge("Box", Qt::red),
                                      GlassContainer::Params{.padding = QMargins(8, 8, 8, 8), .blur = false});
        });
        QTest::newRow("badge") << WidgetFactory(
            [] { return new GlassBadge(QStringLiteral("LIVE"), argb(Palette::lime)); });
        QTest::newRow("section header")
            << WidgetFactory([] { return new GlassSectionHeader(QStringLiteral("Recent")); });
        QTest::newRow("divider") << WidgetFactory([] { return new GlassDivider; });
        QTest::newRow("trust badge") << WidgetFactory([] { return new OnDeviceTrustBadge; });
        QTest::newRow("background") << WidgetFactory([] { return new GlassGradientBackground; });
    }
    void themeSwitchChangesPainting()
    {
        QFETCH(WidgetFactory, make);
        Root root;
        AppTheme::apply(root.widget.get(), Brightness::Dark);
        QWidget *widget = root.add(make());
        widget->resize(widget->sizeHint().expandedTo(QSize(200, 20)));
        root.widget->show();
        QCoreApplication::sendPostedEvents(); // the labels' style polish
        const QImage dark = render(root.widget.get());
        AppTheme::apply(root.widget.get(), Brightness::Light);
        const QImage light = render(root.widget.get());
        QVERIFY(dark != light);
        AppTheme::apply(root.widget.get(), Brightness::Dark);
        QCOMPARE(render(root.widget.get()), dark);
    }
};

QTEST_MAIN(TestGlassPanels)
#include "tst_glass_panels.moc"
