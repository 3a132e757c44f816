// The request layer's offer of one request to the registered namespace handlers.
#include "browser/InternetSession.h"
#include "browser/RequestInterceptor.h"
#include "testsupport/ComStubs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using browser::InternetSession;
using browser::RequestOutcome;

constexpr CLSID kHandlerClass = platform::GuidLiteral("{11111111-2222-3333-4444-555555555555}");

enum class Behaviour { UseDefault, CompleteEmpty, CompleteFailed, StartFails, TakeWithoutResult };

struct Log {
    std::vector<std::string> calls;
    DWORD bindFlags = 0;
    bool outerGiven = false;
    IID requested{};
};

class TestProtocol final : public testsupport::ProtocolStub<> {
public:
    TestProtocol(Behaviour b, Log& log, std::string name)
        : b_(b), log_(log), name_(std::move(name)) {}
    HRESULT Start(LPCWSTR url, IInternetProtocolSink* sink, IInternetBindInfo* info, DWORD,
                  HANDLE_PTR) override {
        log_.calls.push_back(name_ + " Start " + url);
        BINDINFO bi{};
        bi.cbSize = BINDINFO_FIRST_LAYOUT_SIZE;
        if (FAILED(info->GetBindInfo(&log_.bindFlags, &bi)))
            return INET_E_USE_DEFAULT_PROTOCOLHANDLER;
        ReleaseBindInfo(&bi);
        switch (b_) {
            case Behaviour::UseDefault:
                return INET_E_USE_DEFAULT_PROTOCOLHANDLER;
            case Behaviour::CompleteEmpty:
                sink->ReportResult(S_OK, 0, nullptr);
                return S_OK;
            case Behaviour::CompleteFailed:
                sink->ReportResult(E_ACCESSDENIED, 5, nullptr);
                return S_OK;
            case Behaviour::StartFails:
                return E_FAIL;
            case Behaviour::TakeWithoutResult:
                return S_OK;
        }
        return E_UNEXPECTED;
    }
    HRESULT Terminate(DWORD) override {
        log_.calls.push_back(name_ + " Terminate");
        return S_OK;
    }

private:
    ~TestProtocol() override = default;
    Behaviour b_;
    Log& log_;
    std::string name_;
};

class TestFactory final : public platform::ComObject<IClassFactory> {
public:
    TestFactory(Behaviour b, Log& log, std::string name)
        : b_(b), log_(log), name_(std::move(name)) {}
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
        log_.outerGiven = outer != nullptr;
        log_.requested = riid;
        return platform::MakeComObject<TestProtocol>(b_, log_, name_)->QueryInterface(riid, out);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
    ULONG References() {
        AddRef();
        return Release();
    }

private:
    ~TestFactory() override = default;
    Behaviour b_;
    Log& log_;
    std::string name_;
};

TEST(InternetSessionTest, TheHandlersAnswerDecidesWhatTheEngineDoes) {
    struct Case {
        const char* name;
        Behaviour behaviour;
        RequestOutcome outcome;
    } cases[] = {
        {"hands on", Behaviour::UseDefault, RequestOutcome::Default},
        {"completes without data", Behaviour::CompleteEmpty, RequestOutcome::Empty},
        {"completes with a failure", Behaviour::CompleteFailed, RequestOutcome::Failed},
        {"fails to start", Behaviour::StartFails, RequestOutcome::Failed},
        {"takes it and never completes", Behaviour::TakeWithoutResult, RequestOutcome::Empty},
    };
    for (const Case& c : cases) {
        Log log;
        auto session = platform::MakeComObject<InternetSession>();
        auto factory = platform::MakeComObject<TestFactory>(c.behaviour, log, "h");
        ASSERT_EQ(session->RegisterNameSpace(factory.Get(), kHandlerClass, "http", 0, nullptr, 0),
                  S_OK);
        EXPECT_EQ(session->Offer("http://ads.example.net/b.png", BINDF_DIRECT_READ), c.outcome)
            << c.name;
        EXPECT_TRUE(log.outerGiven) << c.name;
        EXPECT_EQ(log.requested, IID_IUnknown) << c.name;
        EXPECT_EQ(log.bindFlags, BINDF_DIRECT_READ) << c.name;
        ASSERT_FALSE(log.calls.empty());
        EXPECT_EQ(log.calls.back(), "h Terminate") << c.name;
    }
}

TEST(InternetSessionTest, AnHttpHandlerSeesHttpsToo_NewestHandlerFirst) {
    Log log;
    auto session = platform::MakeComObject<InternetSession>();
    auto older = platform::MakeComObject<TestFactory>(Behaviour::CompleteEmpty, log, "older");
    auto newer = platform::MakeComObject<TestFactory>(Behaviour::UseDefault, log, "newer");
    session->RegisterNameSpace(older.Get(), kHandlerClass, "HTTP", 0, nullptr, 0);
    session->RegisterNameSpace(newer.Get(), kHandlerClass, "http", 0, nullptr, 0);
    EXPECT_EQ(session->Offer("https://www.example.com/", 0), RequestOutcome::Empty);
    std::vector<std::string> expected = {"newer Start https://www.example.com/", "newer Terminate",
                                         "older Start https://www.example.com/", "older Terminate"};
    EXPECT_EQ(log.calls, expected);
}

TEST(InternetSessionTest, UnregisteringReleasesTheFactoryAndStopsTheOffers) {
    Log log;
    auto session = platform::MakeComObject<InternetSession>();
    auto factory = platform::MakeComObject<TestFactory>(Behaviour::CompleteEmpty, log, "h");
    ULONG before = factory->References();
    session->RegisterNameSpace(factory.Get(), kHandlerClass, "http", 0, nullptr, 0);
    EXPECT_EQ(factory->References(), before + 1);
    EXPECT_EQ(session->UnregisterNameSpace(factory.Get(), "ftp"), E_INVALIDARG);
    EXPECT_EQ(session->UnregisterNameSpace(factory.Get(), "http"), S_OK);
    EXPECT_EQ(factory->References(), before);
    EXPECT_EQ(session->UnregisterNameSpace(factory.Get(), "http"), E_INVALIDARG);
    EXPECT_EQ(session->Offer("http://ads.example.net/", BINDF_DIRECT_READ),
              RequestOutcome::Default);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(session->RegisterNameSpace(nullptr, kHandlerClass, "http", 0, nullptr, 0),
              E_INVALIDARG);
}

TEST(InternetSessionTest, OnlyWhatAPageEmbedsForShowingCarriesDirectRead) {
    using Info = QWebEngineUrlRequestInfo;
    struct Case {
        Info::ResourceType type;
        bool directRead;
    } cases[] = {
        {Info::ResourceTypeMainFrame, false},    {Info::ResourceTypeSubFrame, true},
        {Info::ResourceTypeImage, true},         {Info::ResourceTypeObject, true},
        {Info::ResourceTypeMedia, true},         {Info::ResourceTypePluginResource, true},
        {Info::ResourceTypeScript, false},       {Info::ResourceTypeStylesheet, false},
        {Info::ResourceTypeFontResource, false}, {Info::ResourceTypeXhr, false},
        {Info::ResourceTypeFavicon, false},      {Info::ResourceTypePing, false},
    };
    for (const Case& c : cases) {
        DWORD flags = browser::BindFlagsFor(c.type);
        EXPECT_EQ((flags & BINDF_DIRECT_READ) != 0, c.directRead) << int(c.type);
        EXPECT_NE(flags & BINDF_ASYNCHRONOUS, 0u);
    }
}

}  // namespace
