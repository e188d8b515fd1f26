// The stored investigation cases reader on arbitrary bytes. Properties: any text reads without a
// crash or an escaping exception; each case id is read once; and the cases read are written and read
// back whole (nothing damaged, nothing skipped) to the same stored text.
#include "fuzz_support.h"
#include "models/security/threat_hunt.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kav::app;
    kav::fuzz::ensureApplication();
    const QDateTime now(QDate(2026, 1, 1), QTime(12, 0));
    const StoredCases stored =
        readStoredCases(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), now);
    if (stored.damaged) {
        kav::fuzz::check(stored.cases.isEmpty(), "damaged text yields no case");
        return 0;
    }
    QSet<QString> ids;
    for (const InvestigationCase &item : stored.cases) {
        kav::fuzz::check(!ids.contains(item.id), "each case id is read once");
        ids.insert(item.id);
    }
    const QByteArray written = writeStoredCases(stored.cases);
    const StoredCases again = readStoredCases(written, now);
    kav::fuzz::check(!again.damaged && again.skipped.isEmpty(), "written cases read back whole");
    kav::fuzz::check(again.cases.size() == stored.cases.size(), "written cases keep their number");
    kav::fuzz::check(writeStoredCases(again.cases) == written, "written cases read back to the same text");
    return 0;
}
