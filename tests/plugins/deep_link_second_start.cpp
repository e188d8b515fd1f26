// Stands in for a second start of the program: hands its link over and exits 0, or exits 3 when
// nothing was handed over (the real program would then start normally).
#include "deep_links/deep_links_plugin.h"

int main(int argc, char **argv)
{
    return KavDeepLinksHandOff(argc, argv) == 1 ? 0 : 3;
}
