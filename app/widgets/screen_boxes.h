#pragma once
// Small helpers of the message-check screens: a box whose content is replaced on every rebuild, and
// Escape leaving a screen while it is the navigator's top route.
class QWidget;

namespace kav::app {

// Replaces the content of `box` (a transparent widget) with `content`.
void refillBox(QWidget *box, QWidget *content);
// A transparent strip that scrolls `content` sideways when it is wider than the page.
QWidget *sidewaysStrip(QWidget *content);
// Escape pops the navigator's top route when it is `screen` or holds it.
void popOnEscape(QWidget *screen);

} // namespace kav::app
