#pragma once
// What the message, scam and executive screens still take from here: the link cards, and a margin-free
// column layout set on an existing box (a box the screens refill).
#include "widgets/links/link_cards.h"

class QVBoxLayout;
class QWidget;

namespace kav::app {

// A column layout of `spacing` on `box`, no margins.
QVBoxLayout *columnIn(QWidget *box, int spacing);

} // namespace kav::app
