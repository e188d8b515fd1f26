#pragma once
// The shared sample backend (tools/devbackend) on a test's fake backend: every route of its table is
// installed on the fake backend, so a test gets the same answers as the dev backend, and a route the
// test sets afterwards replaces the sample one.
#include "sample_backend.h"
#include "support/fake_backend.h"

namespace kav::test {

// `samples` must outlive the routes (or the backend).
void serveSampleRoutes(FakeBackend &backend, devbackend::SampleBackend &samples);

// The sample answer to one recorded request.
FakeResponse sampleResponse(devbackend::SampleBackend &samples, const RecordedRequest &request);

} // namespace kav::test
