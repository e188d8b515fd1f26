// Painting cost of the glass panels: a page of 200 GlassCards, each holding a label, rendered into an
// image, against a page of 200 plain QFrames of the same size with the same labels. BM_PageRatio
// reports both times and their ratio (glass / plain) in its counters.
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/glass_gradient_background.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

using namespace kav::app;

namespace {

constexpr int kCards = 200;
constexpr int kPageWidth = 400;
constexpr int kItemHeight = 72; // 60 of glass and the card's 12 below

std::unique_ptr<QWidget> glassPage()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    for (int i = 0; i < kCards; ++i) {
        auto *card = new GlassCard(new QLabel(QStringLiteral("Card number %1").arg(i)));
        card->setFixedHeight(kItemHeight);
        column->addWidget(card);
    }
    auto page = std::make_unique<GlassGradientBackground>(content);
    page->resize(kPageWidth, page->sizeHint().height());
    page->show();
    return page;
}

std::unique_ptr<QWidget> plainPage()
{
    auto page = std::make_unique<QWidget>();
    page->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(page.get());
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    for (int i = 0; i < kCards; ++i) {
        auto *frame = new QFrame;
        frame->setFrameShape(QFrame::StyledPanel);
        auto *inner = new QVBoxLayout(frame);
        inner->setContentsMargins(16, 16, 16, 16);
        inner->addWidget(new QLabel(QStringLiteral("Card number %1").arg(i)));
        frame->setFixedHeight(kItemHeight);
        column->addWidget(frame);
    }
    page->resize(kPageWidth, page->sizeHint().height());
    page->show();
    return page;
}

void paint(QWidget *page, QImage &image)
{
    if (image.size() != page->size())
        image = QImage(page->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    page->render(&image);
}

double timeOnce(QWidget *page, QImage &image)
{
    QElapsedTimer timer;
    timer.start();
    paint(page, image);
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_GlassCards(benchmark::State &state)
{
    auto page = glassPage();
    QImage image;
    paint(page.get(), image); // first paint fills the caches
    for (auto _ : state)
        paint(page.get(), image);
    state.SetItemsProcessed(state.iterations() * kCards);
}
BENCHMARK(BM_GlassCards)->Unit(benchmark::kMillisecond);

void BM_PlainFrames(benchmark::State &state)
{
    auto page = plainPage();
    QImage image;
    paint(page.get(), image);
    for (auto _ : state)
        paint(page.get(), image);
    state.SetItemsProcessed(state.iterations() * kCards);
}
BENCHMARK(BM_PlainFrames)->Unit(benchmark::kMillisecond);

// Every paint follows a brightness change, so every card composes its face again (the blurred
// backdrop of each brightness is computed once and kept).
void BM_GlassCardsThemeSwitch(benchmark::State &state)
{
    auto page = glassPage();
    QImage image;
    bool dark = true;
    for (auto _ : state) {
        dark = !dark;
        AppTheme::apply(page.get(), dark ? Brightness::Dark : Brightness::Light);
        paint(page.get(), image);
    }
    AppTheme::apply(page.get(), Brightness::Dark);
    state.SetItemsProcessed(state.iterations() * kCards);
}
BENCHMARK(BM_GlassCardsThemeSwitch)->Unit(benchmark::kMillisecond);

void BM_PageRatio(benchmark::State &state)
{
    auto glass = glassPage();
    auto plain = plainPage();
    QImage glassImage, plainImage;
    paint(glass.get(), glassImage);
    paint(plain.get(), plainImage);
    double glassMs = 0, plainMs = 0;
    for (auto _ : state) {
        glassMs += timeOnce(glass.get(), glassImage);
        plainMs += timeOnce(plain.get(), plainImage);
    }
    const double n = double(state.iterations());
    state.counters["glass_ms"] = glassMs / n;
    state.counters["plain_ms"] = plainMs / n;
    state.counters["ratio"] = plainMs > 0 ? glassMs / plainMs : 0;
}
BENCHMARK(BM_PageRatio)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::apply(&app, Brightness::Dark);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
