// The stored identity-protection state on arbitrary bytes, split at 0x1f into the texts of the four
// stored keys. Properties beyond "no crash": the reader never throws; a failure names the first key
// left unread and the unread keys are the stored keys from that one on; a clean read written and read
// again reads cleanly and writes the same texts (a stable re-encoding); freeze records stay one per
// bureau.
#include "fuzz_support.h"

#include "models/exposure/identity_records.h"

#include <cstddef>
#include <cstdint>

using namespace kav::app::identity;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kav::fuzz::ensureApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> parts = bytes.split('\x1f');
    QMap<QString, QByteArray> texts;
    for (qsizetype i = 0; i < parts.size() && i < storedKeys().size(); ++i)
        texts.insert(storedKeys().at(i), parts.at(i));
    IdentityState state;
    IdentityStateRead read;
    try {
        read = readIdentityState(texts, state);
    } catch (...) {
        kav::fuzz::check(false, "the state reader threw");
    }
    if (read.failure) {
        kav::fuzz::check(!read.unread.isEmpty() && read.failure->startsWith(read.unread.first() + u':'),
                         "a failure names the first unread key");
        kav::fuzz::check(storedKeys().mid(storedKeys().size() - read.unread.size()) == read.unread,
                         "the unread keys are the last stored keys");
        return 0;
    }
    kav::fuzz::check(read.unread.isEmpty(), "a clean read leaves nothing unread");
    for (auto entry = state.freezeStatus.cbegin(); entry != state.freezeStatus.cend(); ++entry)
        kav::fuzz::check(entry.key() == entry->bureau, "a freeze record sits under its own bureau");
    const QMap<QString, QByteArray> written = writeIdentityState(state);
    IdentityState again;
    const IdentityStateRead reread = readIdentityState(written, again);
    kav::fuzz::check(!reread.failure, "what was written reads back");
    kav::fuzz::check(writeIdentityState(again) == written, "the state re-encodes stably");
    return 0;
}
