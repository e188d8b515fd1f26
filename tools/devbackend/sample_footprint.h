#pragma once
// The sample backend's answers for the digital footprint and the username presence scan: generated
// from what the request names (the scanned e-mail address, the broker, the username), so the same
// request always gets the same answer.
#include "sample_backend.h"

namespace kav::devbackend {

// POST /api/v1/footprint/scan: the brokers of the catalogue that list the person, some exposures
// and a risk score.
SampleReply footprintScan(SampleBackend &backend, const SampleRequest &request, const QStringList &arguments);
// POST /api/v1/footprint/removal: a filed request whose status depends on the broker.
SampleReply footprintRemoval(SampleBackend &backend, const SampleRequest &request,
                             const QStringList &arguments);
// POST /api/v1/social/username-scan: one line per platform, found, not found or not checkable.
SampleReply usernamePresence(SampleBackend &backend, const SampleRequest &request,
                             const QStringList &arguments);

} // namespace kav::devbackend
