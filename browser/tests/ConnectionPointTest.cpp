// The browser's DWebBrowserEvents2 connection point.
#include "browser/EventConnectionPoint.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using browser::EventConnectionPoint;

// Records each event it receives, so a test can compare exact sequences, and can drop its own
// connection from inside the callback. The tests give one of these to Advise, call Fire, then read
// the vectors back. The vectors have no lock, so they may be read only on the thread that fires.
class RecordingSink final : public platform::ComObject<IDispatch> {
public:
    HRESULT GetTypeInfoCount(UINT* p) override {
        *p = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*,
                   UINT*) override {
        ids.push_back(id);
        // 99 marks a missing parameter block, so it cannot be mistaken for an event without
        // arguments, which records 0.
        argCounts.push_back(p ? p->cArgs : 99);
        // Re-enters the connection point while its Fire is still on the stack. The event is
        // already recorded, so the one that triggers the disconnect counts too. The raw pointer
        // takes no reference; the test keeps the point alive.
        if (unadviseOnEvent && point) point->Unadvise(cookie);
        return S_OK;
    }
    std::vector<DISPID> ids;
    std::vector<UINT> argCounts;
    bool unadviseOnEvent = false;
    EventConnectionPoint* point = nullptr;
    DWORD cookie = 0;

private:
    ~RecordingSink() override = default;
};

// A valid object without IDispatch, so a failed Advise is down to the interface and not to a null
// pointer.
class NotADispatch final : public platform::ComObject<IObjectWithSite> {
public:
    HRESULT SetSite(IUnknown*) override { return S_OK; }
    HRESULT GetSite(REFIID, void**) override { return E_FAIL; }

private:
    ~NotADispatch() override = default;
};

TEST(ConnectionPointTest, SinksGetEveryEventUntilTheyUnadvise) {
    auto point = platform::MakeComObject<EventConnectionPoint>();
    auto a = platform::MakeComObject<RecordingSink>();
    auto b = platform::MakeComObject<RecordingSink>();
    DWORD ca = 0, cb = 0;
    ASSERT_EQ(point->Advise(a.Get(), &ca), S_OK);
    ASSERT_EQ(point->Advise(b.Get(), &cb), S_OK);
    EXPECT_NE(ca, cb);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    point->Fire(DISPID_ONQUIT, none);
    EXPECT_EQ(point->Unadvise(ca), S_OK);
    point->Fire(DISPID_DOCUMENTCOMPLETE, none);
    EXPECT_EQ(a->ids, std::vector<DISPID>({DISPID_ONQUIT}));
    EXPECT_EQ(b->ids, std::vector<DISPID>({DISPID_ONQUIT, DISPID_DOCUMENTCOMPLETE}));
    EXPECT_EQ(b->argCounts, std::vector<UINT>({0, 0}));  // parameters present, even with none
    // A cookie is spent by its first Unadvise; using it again is an error.
    EXPECT_EQ(point->Unadvise(ca), CONNECT_E_NOCONNECTION);

    IID iid{};
    EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, DIID_DWebBrowserEvents2);
}

TEST(ConnectionPointTest, ASinkWithoutIDispatchCannotConnect) {
    auto point = platform::MakeComObject<EventConnectionPoint>();
    auto other = platform::MakeComObject<NotADispatch>();
    // Starts at a non-zero value so that the check for 0 proves Advise clears it on failure.
    DWORD cookie = 7;
    EXPECT_EQ(point->Advise(other.Get(), &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(point->SinkCount(), 0u);
}

TEST(ConnectionPointTest, ASinkMayUnadviseWhileItsEventRuns) {
    auto point = platform::MakeComObject<EventConnectionPoint>();
    auto sink = platform::MakeComObject<RecordingSink>();
    sink->point = point.Get();
    sink->unadviseOnEvent = true;
    // The cookie is written straight into the sink, so it is in place before the first event needs
    // it.
    ASSERT_EQ(point->Advise(sink.Get(), &sink->cookie), S_OK);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    point->Fire(DISPID_ONQUIT, none);
    // The second event must find nobody connected: the sink still has one id.
    point->Fire(DISPID_ONQUIT, none);
    EXPECT_EQ(sink->ids.size(), 1u);
    EXPECT_EQ(point->SinkCount(), 0u);
}

TEST(ConnectionPointTest, UnadviseFromAnotherThreadWhileEventsFire) {
    auto point = platform::MakeComObject<EventConnectionPoint>();
    std::vector<platform::ComPtr<RecordingSink>> sinks;
    std::vector<DWORD> cookies;
    for (int i = 0; i < 50; ++i) {
        sinks.push_back(platform::MakeComObject<RecordingSink>());
        DWORD c = 0;
        ASSERT_EQ(point->Advise(sinks.back().Get(), &c), S_OK);
        cookies.push_back(c);
    }
    // Each sink is touched only by the firing thread; the other thread only unsubscribes.
    std::thread quitter([&] {
        for (DWORD c : cookies) EXPECT_EQ(point->Unadvise(c), S_OK);
    });
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    for (int i = 0; i < 200; ++i) point->Fire(DISPID_ONQUIT, none);
    // Only after the join are all 50 connections certain to be gone. How many events each sink
    // received depends on timing, so that is not checked.
    quitter.join();
    EXPECT_EQ(point->SinkCount(), 0u);
}

}  // namespace
