#pragma once
// Shared checks of the persistence scanner's fuzz targets: the input is decoded the way tool output
// is, and every item a reader makes must be well formed.
#include "services/desktop/persistence_parsers.h"
#include "services/desktop/tool_runner.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace kav::fuzz {

inline QString toolText(const uint8_t *data, size_t size)
{
    return kav::app::decodeToolOutput(QByteArray(reinterpret_cast<const char *>(data),
                                                 static_cast<qsizetype>(qMin<size_t>(size, 1 << 20))));
}

inline void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "property violated: %s\n", what);
        std::abort();
    }
}

// Every finding has an id made of the reader's prefix and digits, and a signing path only when it
// is not empty.
inline void checkFindings(const QList<kav::app::persistence::Finding> &findings, const char *prefix)
{
    const QString expected = QString::fromLatin1(prefix);
    for (const auto &finding : findings) {
        const QString &id = finding.item.id;
        require(id.startsWith(expected) && id.size() > expected.size(), "id has its prefix and a hash");
        for (qsizetype i = expected.size(); i < id.size(); ++i)
            require(id.at(i).isDigit(), "id hash is decimal");
        require(!finding.signingPath || !finding.signingPath->isEmpty(), "signing path is not empty");
    }
}

} // namespace kav::fuzz
