#include "widgets/links/link_parts.h"

#include <QVBoxLayout>

namespace kav::app {

QVBoxLayout *columnIn(QWidget *box, int spacing)
{
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

} // namespace kav::app
