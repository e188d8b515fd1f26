// Fuzzes the reader of certutil's -hashfile output.
#include "persistence_fuzz_support.h"
#include "services/desktop/code_signing.h"

using namespace kav::app;
using namespace kav::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = toolText(data, size);
    if (const auto digest = code_signing::digestFromCertutil(text)) {
        require(digest->size() == 64, "exactly the 64 digits of a SHA-256 digest");
        for (const QChar c : *digest)
            require((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'), "lower-case hexadecimal only");
    }
    return 0;
}
