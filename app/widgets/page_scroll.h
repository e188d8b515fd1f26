#pragma once
// A vertical scroll area for page bodies: transparent (the page background shows through), no frame,
// no horizontal scrolling; the content takes the area's width.
#include <QMargins>

class QScrollArea;
class QWidget;

namespace kav::app {

// Wraps `content` (taken over) with `padding` around it.
QScrollArea *makePageScroll(QWidget *content, const QMargins &padding = {});

} // namespace kav::app
