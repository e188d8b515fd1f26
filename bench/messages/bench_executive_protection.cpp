// The executive impersonation engine over 10,000 messages with 50 VIPs: messages per second
// (items_per_second). The limit a reader would name is BM_PrecompiledExpressionsOnly: the same 28 rule
// expressions, compiled once, tried on each message's text and nothing else. BM_CompileEveryMessage
// builds them again for each message, as an engine without its compiled families would; it stays
// for comparison but is not the yardstick.
#include "core/preference_store.h"
#include "services/security/executive_protection_service.h"
#include "utils/ecma_regex.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace kav::app;

namespace {

constexpr int MessageCount = 10000;
constexpr int VipCount = 50;

std::vector<MessageAnalysisRequest> messages()
{
    static const QStringList bodies{
        "Hi team, the quarterly review moved to Thursday. Thanks!",
        "URGENT: I need you to process a wire transfer of $45,000.00 to our new vendor today. Keep this "
        "confidential.",
        "Can you buy five gift cards for a client? Send me the codes ASAP, don't tell anyone.",
        "Please send me the W-2 forms for all employees before the end of the day.",
        "Lunch at noon? The usual place.",
    };
    std::vector<MessageAnalysisRequest> out;
    out.reserve(MessageCount);
    for (int i = 0; i < MessageCount; ++i) {
        const int vip = i % (VipCount + 10); // some senders name no VIP
        out.push_back({QStringLiteral("First%1 Last%1").arg(vip),
                       i % 3 ? QStringLiteral("f%1@corp%2.test").arg(vip).arg(vip % 5)
                             : QStringLiteral("f%1@c0rp%2.test").arg(vip).arg(vip % 5),
                       QStringLiteral("Request %1").arg(i), bodies.at(i % bodies.size())});
    }
    return out;
}

struct Engine {
    Engine() : store(dir.filePath(QStringLiteral("preferences.json")))
    {
        PreferenceStore::setInstance(&store);
        QCoro::waitFor(service.initialize());
        for (int i = 0; i < VipCount; ++i) {
            ExecutiveProfile vip;
            vip.id = QString::number(i);
            vip.name = QStringLiteral("First%1 Last%1").arg(i);
            vip.email = QStringLiteral("f%1@corp%2.test").arg(i).arg(i % 5);
            vip.isHighValue = i % 4 == 0;
            vip.addedAt = QDateTime::currentDateTime();
            QCoro::waitFor(service.addExecutive(vip));
        }
    }
    ~Engine() { PreferenceStore::setInstance(nullptr); }

    QTemporaryDir dir;
    PreferenceStore store;
    ExecutiveProtectionService service;
};

void BM_AnalyzeMessages(benchmark::State &state)
{
    Engine engine;
    const auto batch = messages();
    for (auto _ : state) {
        for (const auto &request : batch)
            benchmark::DoNotOptimize(engine.service.analyzeMessage(request).confidence);
        QCoreApplication::processEvents(); // deliver the alerts
    }
    state.SetItemsProcessed(state.iterations() * MessageCount);
}
BENCHMARK(BM_AnalyzeMessages)->Unit(benchmark::kMillisecond);

// The rule expressions of the engine's families, as written there.
const char *const patterns[] = {
    R"(\b(urgent|immediately|asap|right away|time sensitive)\b)",
    R"(\b(before (the )?end of (the )?(day|business))\b)",
    R"(\b(need(s|ed)? (this|it) (done|completed|now))\b)",
    R"(\b(critical|emergency|top priority)\b)",
    R"(\b(don'?t delay|act (now|fast|quickly))\b)",
    R"(\b(deadline|time is running out)\b)",
    R"(\b(wire transfer|bank transfer|ach|swift)\b)",
    R"(\b(payment|invoice|purchase order|po)\b)",
    R"(\b(account (number|details|information))\b)",
    R"(\b(routing number|iban|bic)\b)",
    R"(\b(authorize|approval|sign off)\b)",
    R"(\b(vendor|supplier|contractor) payment\b)",
    R"(\$[\d,]+(\.\d{2})?)",
    R"(\b\d{1,3}(,\d{3})*(\.\d{2})?\s*(usd|dollars|euros|gbp)\b)",
    R"(\b(confidential|private|sensitive)\b)",
    R"(\b(don'?t (tell|share|mention|discuss))\b)",
    R"(\b(between (us|you and me))\b)",
    R"(\b(keep (this|it) (quiet|private|between))\b)",
    R"(\b(discretion|discreet(ly)?)\b)",
    R"(\b(off the record)\b)",
    R"(\b(employee (list|records|data|information))\b)",
    R"(\b(w-?2|tax (forms?|documents?|records?))\b)",
    R"(\b(ssn|social security|ein)\b)",
    R"(\b(password|credentials|login)\b)",
    R"(\b(customer (list|data|records))\b)",
    R"(\b(financial (statements?|records?|data))\b)",
    R"(\b(send (me|over) (the|all|a list))\b)",
    R"(\b(gift card|itunes|google play|amazon card)\b)",
};

void BM_CompileEveryMessage(benchmark::State &state)
{
    const auto batch = messages();
    for (auto _ : state) {
        for (const auto &request : batch) {
            int hits = 0;
            const QString text = request.subject + u' ' + request.body;
            for (const char *pattern : patterns)
                hits += EcmaRegex(QString::fromUtf8(pattern)).matches(text);
            benchmark::DoNotOptimize(hits);
        }
    }
    state.SetItemsProcessed(state.iterations() * MessageCount);
}
BENCHMARK(BM_CompileEveryMessage)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PrecompiledExpressionsOnly(benchmark::State &state)
{
    std::vector<EcmaRegex> expressions;
    for (const char *pattern : patterns)
        expressions.emplace_back(QString::fromUtf8(pattern));
    const auto batch = messages();
    for (auto _ : state) {
        for (const auto &request : batch) {
            int hits = 0;
            const QString text = EcmaRegex::prepare(request.subject + u' ' + request.body);
            for (const EcmaRegex &expression : expressions)
                hits += expression.matchesPrepared(text);
            benchmark::DoNotOptimize(hits);
        }
    }
    state.SetItemsProcessed(state.iterations() * MessageCount);
}
BENCHMARK(BM_PrecompiledExpressionsOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
