// The browser's own share of a request's cost in the request layer, without an engine: the
// offer of one request to a namespace handler that hands every request on, and to one that
// refuses it (completes it empty). The handler itself does nothing, so this is the cost of
// the protocol object's creation, the bind information, Start and Terminate.
#include "browser/InternetSession.h"
#include "testsupport/ComStubs.h"

#include <benchmark/benchmark.h>

namespace {

constexpr CLSID kClass = platform::GuidLiteral("{0A0B0C0D-1111-2222-3333-444455556666}");

class NullProtocol final : public testsupport::ProtocolStub<> {
public:
    explicit NullProtocol(bool refuse) : refuse_(refuse) {}
    HRESULT Start(LPCWSTR, IInternetProtocolSink* sink, IInternetBindInfo* info, DWORD,
                  HANDLE_PTR) override {
        DWORD flags = 0;
        BINDINFO bi{};
        bi.cbSize = BINDINFO_FIRST_LAYOUT_SIZE;
        if (FAILED(info->GetBindInfo(&flags, &bi))) return INET_E_USE_DEFAULT_PROTOCOLHANDLER;
        ReleaseBindInfo(&bi);
        if (!refuse_) return INET_E_USE_DEFAULT_PROTOCOLHANDLER;
        sink->ReportResult(S_OK, 0, nullptr);
        return S_OK;
    }

private:
    ~NullProtocol() override = default;
    bool refuse_;
};

// Like the filter: one protocol object for every request.
class SingleFactory final : public platform::ComObject<IClassFactory> {
public:
    explicit SingleFactory(bool refuse)
        : protocol_(platform::MakeComObject<NullProtocol>(refuse)) {}
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (!outer) return CLASS_E_NOAGGREGATION;
        return protocol_->QueryInterface(riid, out);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    ~SingleFactory() override = default;
    platform::ComPtr<NullProtocol> protocol_;
};

void Offer(benchmark::State& state, bool withHandler, bool refuse) {
    auto session = platform::MakeComObject<browser::InternetSession>();
    auto factory = platform::MakeComObject<SingleFactory>(refuse);
    if (withHandler) session->RegisterNameSpace(factory.Get(), kClass, "http", 0, nullptr, 0);
    const std::string url = "http://ads.example.net/banners/728x90/spring.png?campaign=42&slot=7";
    for (auto _ : state) benchmark::DoNotOptimize(session->Offer(url, BINDF_DIRECT_READ));
    if (withHandler) session->UnregisterNameSpace(factory.Get(), "http");
}

void BM_OfferNoHandler(benchmark::State& s) { Offer(s, false, false); }
void BM_OfferHandedOn(benchmark::State& s) { Offer(s, true, false); }
void BM_OfferRefused(benchmark::State& s) { Offer(s, true, true); }
BENCHMARK(BM_OfferNoHandler);
BENCHMARK(BM_OfferHandedOn);
BENCHMARK(BM_OfferRefused);

}  // namespace

BENCHMARK_MAIN();
