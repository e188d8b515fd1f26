// The two themes: palette, run-time switching, theme readings, component state resolution and the
// look of real Qt widgets under the theme.
#include "presentation/kit/page_scroll.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/font_loader.h"
#include "presentation/widgets/brand_text.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace kav::app;

Q_DECLARE_METATYPE(kav::app::WidgetStates)

namespace {
QRgb rgba(const QColor &c)
{
    return c.rgba();
}

QRgb centrePixel(QWidget &w)
{
    const QImage img = w.grab().toImage();
    return img.pixel(img.width() / 2, img.height() - 4);
}
} // namespace

class TestAppTheme : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runTimeSwitch()
    {
        QSignalSpy spy(AppColors::notifier(), &AppColorsNotifier::brightnessChanged);
        AppTheme::apply(qApp, Brightness::Light);
        QCOMPARE(AppColors::uiBrightness(), Brightness::Light);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<Brightness>(), Brightness::Light);
        QCOMPARE(rgba(QApplication::palette().color(QPalette::Window)), 0xFFF4F5F1u);
        QCOMPARE(rgba(QApplication::palette().color(QPalette::WindowText)), 0xFF0B0B0Eu);
        QCOMPARE(rgba(AppColors::accentInk()), 0xFF5C8A00u);
        QWidget plain;
        QVERIFY(!AppTheme::isDark(&plain));
        QCOMPARE(rgba(AppTheme::onSurface(&plain)), 0xFF0B0B0Eu);
        QCOMPARE(rgba(AppTheme::onSurfaceMuted(&plain)), 0xFF5A5C66u);

        AppTheme::apply(qApp, Brightness::Light); // no change, no notice
        QCOMPARE(spy.count(), 1);

        AppTheme::apply(qApp, Brightness::Dark);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(rgba(QApplication::palette().color(QPalette::Window)), 0xFF08080Au);
        QCOMPARE(rgba(AppColors::accentInk()), 0xFFC6FF3Du);
        QVERIFY(AppTheme::isDark(&plain));
        QCOMPARE(rgba(AppTheme::onSurface(&plain)), 0xFFF5F6F8u);
    }

    void subtreeTheme()
    {
        AppTheme::apply(qApp, Brightness::Dark);
        QWidget root;
        auto *child = new QWidget(&root);
        AppTheme::apply(&root, Brightness::Light);
        QVERIFY(!AppTheme::isDark(child));
        QCOMPARE(rgba(child->palette().color(QPalette::Window)), 0xFFF4F5F1u);
        AppTheme::apply(qApp, Brightness::Dark);
    }

    void schemeRoles()
    {
        const ColorScheme &d = AppTheme::dark().scheme;
        const ColorScheme &l = AppTheme::light().scheme;
        QCOMPARE(rgba(d.primary), 0xFFC6FF3Du);
        QCOMPARE(rgba(l.primary), 0xFFC6FF3Du);
        QCOMPARE(rgba(d.onSecondary), 0xFF08080Au);
        QCOMPARE(rgba(l.onSecondary), 0xFFFFFFFFu);
        QCOMPARE(rgba(d.errorContainer), 0x2EFF5C6Cu);
        QCOMPARE(rgba(l.errorContainer), 0x1FFF5C6Cu);
        QCOMPARE(rgba(d.inversePrimary), 0xFF5C8A00u);
        QCOMPARE(rgba(l.inversePrimary), 0xFFC6FF3Du);
        QCOMPARE(rgba(d.surface), 0xFF131316u);
        QCOMPARE(rgba(l.surface), 0xFFFFFFFFu);
        QCOMPARE(rgba(l.onPrimaryContainer), 0xFF5C8A00u);
        for (const ThemeData *t : {&AppTheme::dark(), &AppTheme::light()}) {
            QCOMPARE(t->pageBackground.alpha(), 0);
            QCOMPARE(rgba(t->snackBar.content.color), 0xFFF5F6F8u);
            QCOMPARE(t->fontFamily, QStringLiteral("IBM Plex Sans"));
        }
        QCOMPARE(rgba(AppTheme::dark().canvas), 0xFF08080Au);
        QCOMPARE(rgba(AppTheme::light().canvas), 0xFFF4F5F1u);
        QCOMPARE(rgba(AppTheme::dark().chip.disabledBackground), 0x801C1C21u);
        QCOMPARE(rgba(AppTheme::light().chip.disabledBackground), 0x80ECEDE7u);
    }

    void buttons_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("kind");
        QTest::addColumn<WidgetStates>("states");
        QTest::addColumn<uint>("background");
        QTest::addColumn<uint>("foreground");
        QTest::addColumn<uint>("overlay");
        QTest::addColumn<uint>("side");
        const int e = int(ButtonStyle::Kind::Elevated), o = int(ButtonStyle::Kind::Outlined),
                  t = int(ButtonStyle::Kind::Text);
        using S = WidgetState;
        const WidgetStates none;
        QTest::newRow("elevated dark") << true << e << none << 0xFFC6FF3Du << 0xFF08080Au << 0u << 0u;
        QTest::newRow("elevated disabled dark")
            << true << e << WidgetStates(S::Disabled) << 0xFF1C1C21u << 0xFF6F717Cu << 0u << 0u;
        QTest::newRow("elevated disabled light")
            << false << e << WidgetStates(S::Disabled | S::Pressed) << 0xFFECEDE7u << 0xFF8A8C96u << 0u << 0u;
        QTest::newRow("elevated pressed+hovered")
            << true << e << (S::Pressed | S::Hovered) << 0xFF9CCF26u << 0xFF08080Au << 0u << 0u;
        QTest::newRow("elevated hovered light")
            << false << e << WidgetStates(S::Hovered) << 0xFFABE52Bu << 0xFF08080Au << 0u << 0u;
        QTest::newRow("outlined dark") << true << o << none << 0u << 0xFFF5F6F8u << 0u << 0x1AFFFFFFu;
        QTest::newRow("outlined disabled dark")
            << true << o << WidgetStates(S::Disabled) << 0u << 0xFF6F717Cu << 0u << 0x80FFFFFFu;
        QTest::newRow("outlined disabled light")
            << false << o << WidgetStates(S::Disabled) << 0u << 0xFF8A8C96u << 0u << 0x8012121Cu;
        QTest::newRow("outlined pressed light")
            << false << o << (S::Pressed | S::Hovered) << 0u << 0xFF0B0B0Eu << 0x1A0B0B0Eu << 0x1A12121Cu;
        QTest::newRow("outlined hovered dark")
            << true << o << WidgetStates(S::Hovered) << 0u << 0xFFF5F6F8u << 0x0DF5F6F8u << 0x1AFFFFFFu;
        QTest::newRow("text light") << false << t << none << 0u << 0xFFD81B86u << 0u << 0u;
        QTest::newRow("text dark") << true << t << none << 0u << 0xFFFF6CC0u << 0u << 0u;
        QTest::newRow("text pressed dark")
            << true << t << WidgetStates(S::Pressed) << 0u << 0xFFFF6CC0u << 0x24FF6CC0u << 0u;
        QTest::newRow("text hovered light")
            << false << t << WidgetStates(S::Hovered) << 0u << 0xFFD81B86u << 0x14D81B86u << 0u;
    }

    void buttons()
    {
        QFETCH(bool, dark);
        QFETCH(int, kind);
        QFETCH(WidgetStates, states);
        QFETCH(uint, background);
        QFETCH(uint, foreground);
        QFETCH(uint, overlay);
        QFETCH(uint, side);
        const ThemeData &theme = dark ? AppTheme::dark() : AppTheme::light();
        const ButtonStyle &b = kind == int(ButtonStyle::Kind::Elevated)   ? theme.elevatedButton
                               : kind == int(ButtonStyle::Kind::Outlined) ? theme.outlinedButton
                                                                          : theme.textButton;
        QCOMPARE(rgba(b.background(states)), QRgb(background));
        QCOMPARE(rgba(b.foreground(states)), QRgb(foreground));
        QCOMPARE(rgba(b.overlay(states)), QRgb(overlay));
        QCOMPARE(rgba(b.side(states)), QRgb(side));
    }

    void buttonMetrics()
    {
        const ThemeData &t = AppTheme::dark();
        QCOMPARE(t.elevatedButton.text.size, 16.0);
        QCOMPARE(t.elevatedButton.text.weight, 600);
        QCOMPARE(*t.elevatedButton.text.letterSpacing, 0.1);
        QCOMPARE(t.elevatedButton.minHeight, 48.0);
        QCOMPARE(t.elevatedButton.padding, QMarginsF(24, 14, 24, 14));
        QCOMPARE(t.textButton.text.size, 14.0);
        QCOMPARE(t.textButton.minHeight, 44.0);
        QCOMPARE(t.textButton.padding, QMarginsF(16, 10, 16, 10));
    }

    void toggles()
    {
        using S = WidgetState;
        for (const ThemeData *t : {&AppTheme::dark(), &AppTheme::light()}) {
            const WidgetStates disabledOn = S::Disabled | S::Selected;
            QCOMPARE(t->switches.thumb(disabledOn), t->inks.faint); // disabled is tested first
            QCOMPARE(rgba(t->switches.track(disabledOn)), 0xFFC6FF3Du);
            QCOMPARE(rgba(t->switches.thumb(S::Selected)), 0xFF08080Au);
            QCOMPARE(t->switches.thumb({}), t->inks.muted);
            QCOMPARE(t->switches.trackOutline(S::Selected).alpha(), 0);
            QCOMPARE(t->switches.trackOutline({}), t->inks.hairline);
            QCOMPARE(t->checkbox.fill(disabledOn), t->inks.raised);
            QCOMPARE(rgba(t->checkbox.fill(S::Selected)), 0xFFC6FF3Du);
            QCOMPARE(t->checkbox.fill({}).alpha(), 0);
            QCOMPARE(t->radio.fill(S::Selected), t->inks.accent);
        }
    }

    void inputBorders_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<WidgetStates>("states");
        QTest::addColumn<uint>("color");
        QTest::addColumn<double>("width");
        using S = WidgetState;
        QTest::newRow("idle dark") << true << WidgetStates() << 0x1AFFFFFFu << 1.0;
        QTest::newRow("focused light") << false << WidgetStates(S::Focused) << 0xFF5C8A00u << 1.6;
        QTest::newRow("focused dark") << true << WidgetStates(S::Focused) << 0xFFC6FF3Du << 1.6;
        QTest::newRow("error focused light") << false << (S::Error | S::Focused) << 0xFFE0354Au << 1.6;
        QTest::newRow("error dark") << true << WidgetStates(S::Error) << 0xFFFF5C6Cu << 1.6;
    }

    void inputBorders()
    {
        QFETCH(bool, dark);
        QFETCH(WidgetStates, states);
        QFETCH(uint, color);
        QFETCH(double, width);
        const BorderLook b = (dark ? AppTheme::dark() : AppTheme::light()).input.border(states);
        QCOMPARE(rgba(b.color), QRgb(color));
        QCOMPARE(b.width, width);
        QCOMPARE(b.radius, 16.0);
    }

    void widgetsTakeTheLook()
    {
        AppTheme::apply(qApp, Brightness::Dark);
        QPushButton primary(QStringLiteral("Go"));
        primary.resize(160, 48);
        QCOMPARE(centrePixel(primary) & 0xFFFFFF, 0xC6FF3Du);
        primary.setEnabled(false);
        QCOMPARE(centrePixel(primary) & 0xFFFFFF, 0x1C1C21u);

        AppTheme::apply(qApp, Brightness::Light);
        QPushButton again(QStringLiteral("Go"));
        again.resize(160, 48);
        again.setEnabled(false);
        QCOMPARE(centrePixel(again) & 0xFFFFFF, 0xECEDE7u);

        // A field in error keeps the error outline.
        QLineEdit field;
        field.setProperty(AppTheme::errorProperty, true);
        field.resize(200, field.sizeHint().height());
        QVERIFY(field.sizeHint().height() >= 44);
        const QImage img = field.grab().toImage();
        const QRgb edge = img.pixel(img.width() / 2, 0);
        QVERIFY(qRed(edge) > qGreen(edge) + 40);
        AppTheme::apply(qApp, Brightness::Dark);
    }

    // The theme's style sheet sits on the controls it styles, not on the application: every other
    // widget keeps the plain style (no style-sheet style to measure, paint and restyle through).
    // A control's own rules follow the theme's, also when it sets new ones later, and a theme
    // switch renews the theme's part.
    void styleSheetOnlyOnTheControlsItStyles()
    {
        AppTheme::apply(qApp, Brightness::Dark);
        QVERIFY(qApp->styleSheet().isEmpty());
        QWidget page;
        auto *column = new QVBoxLayout(&page);
        auto *plain = new QPushButton(QStringLiteral("Go"));
        auto *own = new QPushButton(QStringLiteral("Mine"));
        own->setStyleSheet(QStringLiteral("QPushButton { color: #123456; }"));
        auto *label = new QLabel(QStringLiteral("Text"));
        column->addWidget(plain);
        column->addWidget(own);
        column->addWidget(label);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        const QString darkRules = AppTheme::dark().styleSheet();
        QVERIFY(plain->styleSheet().contains(darkRules));
        QVERIFY(own->styleSheet().contains(darkRules));
        QVERIFY(own->styleSheet().indexOf(QStringLiteral("#123456")) > own->styleSheet().indexOf(darkRules));
        QVERIFY(label->styleSheet().isEmpty());
        QVERIFY(page.styleSheet().isEmpty());
        QVERIFY(qobject_cast<AppStyle *>(label->style()));
        QVERIFY(qobject_cast<AppStyle *>(page.style()));
        // The fill is read where the focus ring's band lies when the button holds the window's focus.
        plain->clearFocus();
        QCOMPARE(centrePixel(*plain) & 0xFFFFFF, 0xC6FF3Du);

        // New own rules later keep the theme's in front.
        own->setStyleSheet(QStringLiteral("QPushButton { color: #654321; }"));
        QVERIFY(own->styleSheet().contains(darkRules));
        QVERIFY(own->styleSheet().contains(QStringLiteral("#654321")));
        QVERIFY(!own->styleSheet().contains(QStringLiteral("#123456")));

        AppTheme::apply(qApp, Brightness::Light);
        const QString lightRules = AppTheme::light().styleSheet();
        QVERIFY(lightRules != darkRules);
        QVERIFY(plain->styleSheet().contains(lightRules));
        QVERIFY(!plain->styleSheet().contains(darkRules));
        QVERIFY(own->styleSheet().contains(QStringLiteral("#654321")));
        AppTheme::apply(qApp, Brightness::Dark);
    }

    void brandTextLabelKeepsTextPlain()
    {
        BrandTextLabel label(QStringLiteral("<b>1 & 2</b>"), BrandText::body(14));
        QCOMPARE(label.plainText(), QStringLiteral("<b>1 & 2</b>"));
        QVERIFY(label.text().contains(QStringLiteral("&lt;b&gt;1 &amp; 2")));
        QCOMPARE(rgba(label.palette().color(QPalette::WindowText)), 0xFF9A9CA6u);
        label.setStyle(BrandText::label(argb(Palette::lime)));
        QCOMPARE(label.textFormat(), Qt::PlainText);
        QCOMPARE(label.text(), QStringLiteral("<b>1 & 2</b>"));
    }

    void brandTextLabelKeepsItsInkInsideAPageScroll()
    {
        // The page scroll's style sheet must not put the label back to the theme's text ink.
        auto *label = new BrandTextLabel(QStringLiteral("Fair"), BrandText::label(argb(Palette::lime)));
        std::unique_ptr<QScrollArea> scroll(makePageScroll(label));
        scroll->resize(300, 200);
        scroll->show();
        QVERIFY(QTest::qWaitForWindowExposed(scroll.get()));
        QCOMPARE(rgba(label->palette().color(QPalette::WindowText)), rgba(argb(Palette::lime)));
        const QImage image = label->grab().toImage();
        bool limeDrawn = false;
        for (int y = 0; y < image.height() && !limeDrawn; ++y) {
            for (int x = 0; x < image.width() && !limeDrawn; ++x) {
                const QColor c = image.pixelColor(x, y);
                limeDrawn = c.green() > 200 && c.blue() < 120;
            }
        }
        QVERIFY(limeDrawn);
    }

    void fontLoaderFallsBack()
    {
        QTemporaryDir empty;
        const FontLoader::Report report = FontLoader::loadFrom(empty.path() + QStringLiteral("/missing"));
        QVERIFY(report.loadedFiles.isEmpty());
        for (const QString &family : report.missingFamilies)
            QVERIFY(!FontLoader::resolve(family).isEmpty());

        const QString dir = qEnvironmentVariable("KAV_TEST_SOURCE_DIR") + QStringLiteral("/.cache/fonts");
        if (!QFileInfo::exists(dir + QStringLiteral("/Archivo_800ExtraBold.ttf")))
            QSKIP("brand fonts not fetched (scripts/setup.d/20-fonts.sh)");
        const FontLoader::Report loaded = FontLoader::loadFrom(dir);
        QVERIFY(loaded.failedFiles.isEmpty());
        QVERIFY(loaded.missingFamilies.isEmpty());
        QCOMPARE(FontLoader::resolve(QStringLiteral("Archivo")), QStringLiteral("Archivo"));
        const QFontInfo info(BrandText::display(Qt::white, 32).font());
        QCOMPARE(info.family(), QStringLiteral("Archivo"));
        QCOMPARE(info.weight(), 800); // the ExtraBold file, not a synthesised bold
    }
};

QTEST_MAIN(TestAppTheme)
#include "tst_app_theme.moc"
