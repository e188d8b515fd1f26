#pragma once
// A vertical scroll area for page bodies: transparent (the page background shows through), no frame,
// no horizontal scrolling; the content takes the area's width.
#include <QMargins>

class QScrollArea;
class QWidget;

namespace kav::app {

// Wraps `content` (taken over) with `padding` around it.
QScrollArea *makePageScroll(QWidget *content, const QMargins &padding = {});

// Lets the outermost glass cards inside `content` cast their shadows on `host` (an ancestor as wide
// as the scrolling area, such as the scroll area's widget), so that a shadow fades into the page's
// padding instead of being cut at the edges of the card's own column. Cards added later are not
// affected.
void hostCardShadows(QWidget *content, QWidget *host);

} // namespace kav::app
