#include "screens/onboarding/onboarding_screen.h"

#include "presentation/kit/text_link_button.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/kit.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace kav::app {

namespace {

constexpr QRgb kLime = Palette::lime;
constexpr int kLastPage = 2;
constexpr int kContentWidth = 560;

// The lime disc with the page's icon.
class OnboardingEmblem : public QWidget {
public:
    explicit OnboardingEmblem(const QString &icon, QWidget *parent = nullptr) : QWidget(parent)
    {
        setFixedSize(132, 132);
        m_icon = new DuotoneIcon(icon, 56, AppColors::accentInk(), this);
        m_icon->move((width() - m_icon->width()) / 2, (height() - m_icon->height()) / 2);
        followBrightness(this, [this] { m_icon->setColor(AppColors::accentInk()); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = argb(kLime);
        fill.setAlpha(28);
        QColor ring = argb(kLime);
        ring.setAlpha(70);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    DuotoneIcon *m_icon;
};

// One page: emblem, title and body, centred.
class OnboardingPageView : public QWidget {
public:
    OnboardingPageView(const OnboardingPage &page, QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("onboardingPage_") + page.icon);
        auto *outer = new QHBoxLayout(this);
        outer->setContentsMargins(Space::xxl, 0, Space::xxl, 0);
        auto *column = new QWidget;
        column->setMaximumWidth(kContentWidth);
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addStretch(1);
        layout->addWidget(new OnboardingEmblem(page.icon), 0, Qt::AlignHCenter);
        layout->addSpacing(Space::xxxl);
        m_title = new BrandTextLabel;
        m_title->setObjectName(QStringLiteral("onboardingTitle"));
        m_title->setAlignment(Qt::AlignHCenter);
        m_title->setWordWrap(true);
        m_title->setPlainText(page.title);
        layout->addWidget(m_title);
        layout->addSpacing(Space::lg);
        m_body = new BrandTextLabel;
        m_body->setObjectName(QStringLiteral("onboardingBody"));
        m_body->setAlignment(Qt::AlignHCenter);
        m_body->setWordWrap(true);
        m_body->setPlainText(page.body);
        layout->addWidget(m_body);
        layout->addStretch(1);
        outer->addWidget(column);
        followBrightness(this, [this] { restyle(); });
    }

private:
    void restyle()
    {
        m_title->setStyle(BrandText::display(surfaceInk(), TypeSize::display));
        m_body->setStyle(BrandText::body(TypeSize::bodyLarge, mutedInk()));
    }

    BrandTextLabel *m_title;
    BrandTextLabel *m_body;
};

} // namespace

// ---- pager

OnboardingPager::OnboardingPager(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("onboardingPager"));
    m_animation = new QVariantAnimation(this);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setPosition(value.toReal()); });
}

void OnboardingPager::addPage(QWidget *page)
{
    page->setParent(this);
    m_pages << page;
    layoutPages();
    page->show();
}

int OnboardingPager::currentPage() const
{
    if (m_pages.isEmpty())
        return 0;
    return std::clamp(static_cast<int>(std::lround(m_position)), 0, pageCount() - 1);
}

bool OnboardingPager::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void OnboardingPager::animateToPage(int page, int ms)
{
    const int target = std::clamp(page, 0, std::max(0, pageCount() - 1));
    m_animation->stop();
    m_animation->setDuration(ms);
    m_animation->setStartValue(m_position);
    m_animation->setEndValue(static_cast<qreal>(target));
    m_animation->start();
}

void OnboardingPager::jumpToPage(int page)
{
    m_animation->stop();
    setPosition(std::clamp(page, 0, std::max(0, pageCount() - 1)));
}

void OnboardingPager::setPosition(qreal position)
{
    m_position = position;
    layoutPages();
    const int page = currentPage();
    if (page != m_reportedPage) {
        m_reportedPage = page;
        Q_EMIT pageChanged(page);
    }
}

void OnboardingPager::layoutPages()
{
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setGeometry(static_cast<int>(std::lround((i - m_position) * width())), 0, width(),
                                height());
}

void OnboardingPager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPages();
}

void OnboardingPager::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || width() <= 0)
        return QWidget::mousePressEvent(event);
    m_animation->stop();
    m_dragging = true;
    m_dragStartX = event->position().x();
    m_dragStartPosition = m_position;
    event->accept();
}

void OnboardingPager::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return QWidget::mouseMoveEvent(event);
    const qreal delta = (m_dragStartX - event->position().x()) / width();
    setPosition(std::clamp(m_dragStartPosition + delta, 0.0, static_cast<qreal>(pageCount() - 1)));
    event->accept();
}

void OnboardingPager::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    // A flick of a fifth of the width is enough to turn the page.
    const qreal moved = m_position - m_dragStartPosition;
    int target = static_cast<int>(std::lround(m_position));
    if (std::abs(moved) > 0.2 && target == static_cast<int>(std::lround(m_dragStartPosition)))
        target += moved > 0 ? 1 : -1;
    animateToPage(target, kSettleMs);
    event->accept();
}

// ---- dots

PageDots::PageDots(int count, QWidget *parent) : QWidget(parent), m_count(count)
{
    setObjectName(QStringLiteral("onboardingDots"));
    for (int i = 0; i < count; ++i) {
        m_emphasis << (i == 0 ? 1.0 : 0.0);
        m_from << m_emphasis.last();
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(kAnimationMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal t = value.toReal();
        for (int i = 0; i < m_count; ++i) {
            const qreal target = i == m_current ? 1.0 : 0.0;
            m_emphasis[i] = m_from[i] + (target - m_from[i]) * t;
        }
        update();
    });
    followBrightness(this, [this] { update(); });
}

void PageDots::setCurrent(int index)
{
    if (index == m_current)
        return;
    m_current = index;
    m_from = m_emphasis;
    m_animation->stop();
    m_animation->start();
}

qreal PageDots::dotWidth(int index) const
{
    return 8 + 14 * m_emphasis.value(index);
}

QSize PageDots::sizeHint() const
{
    // One wide dot, the rest narrow, 8 pixels apart.
    return QSize(22 + (m_count - 1) * 8 + (m_count - 1) * 8, 8);
}

void PageDots::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor lime = argb(kLime);
    const QColor faint = AppColors::withOpacity(mutedInk(), 0.3);
    qreal total = 0;
    for (int i = 0; i < m_count; ++i)
        total += dotWidth(i) + (i ? 8 : 0);
    qreal x = (width() - total) / 2;
    for (int i = 0; i < m_count; ++i) {
        painter.setBrush(AppColors::lerp(faint, lime, m_emphasis[i]));
        painter.drawRoundedRect(QRectF(x, (height() - 8) / 2.0, dotWidth(i), 8), 4, 4);
        x += dotWidth(i) + 8;
    }
}

// ---- screen

const QList<OnboardingPage> &OnboardingScreen::pages()
{
    static const QList<OnboardingPage> list{
        {QStringLiteral("eye_closed"), QStringLiteral("Know if you're\nbeing watched."),
         QStringLiteral(
             "Kavandor checks your phone for the ways someone could be spying on you \u2014 spyware, "
             "stalkerware, scam messages, and hidden network tricks.")},
        {QStringLiteral("magnifer_bug"), QStringLiteral("One tap.\nA clear answer."),
         QStringLiteral(
             "Run a checkup anytime. Kavandor names every check as it runs, and tells you honestly "
             "what it finds \u2014 and what your phone won't let any app see.")},
        {QStringLiteral("shield_keyhole"), QStringLiteral("Private\nby design."),
         QStringLiteral(
             "Everything runs on your phone \u2014 we can't see your data. You're always in control "
             "of what Kavandor can access.")},
    };
    return list;
}

OnboardingScreen::OnboardingScreen(std::function<void()> onFinished, QWidget *parent)
    : QWidget(parent), m_onFinished(std::move(onFinished))
{
    setObjectName(QStringLiteral("onboardingScreen"));
    setAttribute(Qt::WA_TranslucentBackground);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, Space::sm, 0, Space::xxl);
    layout->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(Space::sm, 0, Space::sm, 0);
    top->addStretch(1);
    m_skip = new TextLinkButton(QStringLiteral("Skip"), [] { return BrandText::label(mutedInk()); });
    m_skip->setObjectName(QStringLiteral("onboardingSkip"));
    connect(m_skip, &QAbstractButton::clicked, this, [this] {
        if (m_onFinished)
            m_onFinished();
    });
    top->addWidget(m_skip);
    layout->addLayout(top);

    m_pager = new OnboardingPager;
    for (const OnboardingPage &page : pages())
        m_pager->addPage(new OnboardingPageView(page));
    connect(m_pager, &OnboardingPager::pageChanged, this, &OnboardingScreen::setPage);
    layout->addWidget(m_pager, 1);

    layout->addSpacing(Space::lg);
    m_dots = new PageDots(pages().size());
    layout->addWidget(m_dots, 0, Qt::AlignHCenter);
    layout->addSpacing(Space::xxl);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(Space::xxl, 0, Space::xxl, 0);
    auto *buttonColumn = new QWidget;
    buttonColumn->setMaximumWidth(kContentWidth);
    auto *buttonLayout = new QVBoxLayout(buttonColumn);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    m_primary = new BrandButton(
        QStringLiteral("Next"), [this] { next(); }, BrandButtonVariant::primary, true);
    m_primary->setObjectName(QStringLiteral("onboardingNext"));
    buttonLayout->addWidget(m_primary);
    buttonRow->addWidget(buttonColumn);
    layout->addLayout(buttonRow);
}

void OnboardingScreen::setPage(int page)
{
    if (page == m_page)
        return;
    m_page = page;
    m_dots->setCurrent(page);
    m_primary->setLabel(page == kLastPage ? QStringLiteral("Get started") : QStringLiteral("Next"));
}

void OnboardingScreen::next()
{
    if (m_page == kLastPage) {
        if (m_onFinished)
            m_onFinished();
        return;
    }
    m_pager->animateToPage(static_cast<int>(std::lround(m_pager->position())) + 1);
}

} // namespace kav::app
