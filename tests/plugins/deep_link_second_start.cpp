// Stands in for a second start of the program: hands its link (or the request to show the running
// instance) over and exits 0, exits 2 when a running instance did not answer, or exits 3 when no
// instance runs (the real program would then start normally).
#include "deep_links/deep_links_plugin.h"

int main(int argc, char **argv)
{
    switch (KavDeepLinksHandOff(argc, argv)) {
    case 1:
        return 0;
    case 2:
        return 2;
    default:
        return 3;
    }
}
