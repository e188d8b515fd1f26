#include "presentation/widgets/confirm_sheet.h"

#include "presentation/navigation/app_sheet.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace kav::app {

namespace {

constexpr double kMessageSize = 14.5;
constexpr double kMessageLineHeight = 1.45;

TextStyle messageStyle(const QWidget *context)
{
    return TextStyle{Brand::fontSans(), kMessageSize,      400, AppTheme::onSurfaceMuted(context),
                     std::nullopt,      kMessageLineHeight};
}

} // namespace

QWidget *ConfirmSheet::messageBody(const QString &message, QWidget *context)
{
    auto *label = new BrandTextLabel(message, messageStyle(context));
    label->setObjectName(QStringLiteral("confirmMessage"));
    label->setWordWrap(true);
    return label;
}

ConfirmSheet::ConfirmSheet(ConfirmSheetArgs args, QWidget *parent)
    : SheetFrame(args.title, args.leading,
                 args.bodyWidget ? args.bodyWidget : messageBody(args.message, parent), parent),
      m_plainMessage(!args.bodyWidget)
{
    m_cancel = makeTextButton(args.cancelLabel, this);
    m_cancel->setObjectName(QStringLiteral("confirmCancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { closeSheet(QVariant(false)); });
    buttonRow()->addWidget(m_cancel, 1);

    m_confirm = new BrandButton(
        args.confirmLabel, [this] { closeSheet(QVariant(true)); },
        args.destructive ? BrandButtonVariant::destructive : BrandButtonVariant::primary, true, this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    buttonRow()->addWidget(m_confirm, 1);
    refreshInks();
}

void ConfirmSheet::refreshInks()
{
    SheetFrame::refreshInks();
    if (!m_plainMessage)
        return;
    if (auto *label = qobject_cast<BrandTextLabel *>(body())) {
        const TextStyle style = messageStyle(this);
        if (!(label->textStyle() == style))
            label->setStyle(style);
    }
}

QCoro::Task<bool> showConfirmSheet(const QWidget *context, ConfirmSheetArgs args)
{
    auto *sheet = new ConfirmSheet(std::move(args));
    sheet->setObjectName(QStringLiteral("confirmSheet"));
    const RouteValue result =
        co_await showAppSheet(context, sheet, std::nullopt, QStringLiteral("confirmSheet"));
    const bool confirmed = result && result->metaType() == QMetaType::fromType<bool>() && result->toBool();
    co_return confirmed;
}

} // namespace kav::app
