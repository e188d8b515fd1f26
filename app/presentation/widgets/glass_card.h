#pragma once
// GlassCard is declared with the container it is made of.
#include "presentation/widgets/glass_container.h"
