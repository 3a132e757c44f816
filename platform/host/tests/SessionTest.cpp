/*
 * Checks when the scripted session holds a reference to a factory: from a successful registration
 * until unregistration or the session's end, and not at all after a failed one. Both tests read
 * the factory's reference count, in which 1 stands for the test's own ComPtr.
 */
#include <gtest/gtest.h>

#include "platform/testsupport/ScriptedInternetSession.h"

namespace {

using platform::ComPtr;
using testsupport::ScriptedInternetSession;

class Factory final : public platform::ComObject<IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown*, REFIID, void** ppv) override {
        if (ppv) *ppv = nullptr;
        return E_NOTIMPL;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
    // Release returns the references left, so with one holder the count goes 1, 2, 1 and the
    // answer is 1.
    ULONG Count() {
        AddRef();
        return Release();
    }

private:
    ~Factory() override = default;
};

constexpr CLSID kClass = platform::GuidLiteral("{6C2B5E10-3F4A-4B8E-9D21-5A7C0E1F2A3B}");

TEST(ScriptedInternetSession, HoldsTheFactoryFromRegisterToUnregister) {
    ComPtr<ScriptedInternetSession> session = platform::MakeComObject<ScriptedInternetSession>();
    ComPtr<Factory> factory = platform::MakeComObject<Factory>();
    ASSERT_EQ(session->RegisterNameSpace(factory.Get(), kClass, "http", 0, nullptr, 0), S_OK);
    EXPECT_EQ(factory->Count(), 2u);
    // The lookup ignores case. The ComPtr it returns dies with this statement, so it does not
    // disturb the later count.
    EXPECT_EQ(session->FactoryFor("HTTP").Get(), factory.Get());
    EXPECT_EQ(session->FactoryFor("https"), nullptr);

    EXPECT_EQ(session->UnregisterNameSpace(factory.Get(), "ftp"), E_INVALIDARG);
    EXPECT_EQ(session->UnregisterNameSpace(factory.Get(), "http"), S_OK);
    EXPECT_EQ(factory->Count(), 1u);
    EXPECT_EQ(session->RegisteredCount(), 0u);

    const auto calls = session->Calls();
    // The refused "ftp" call is recorded too, which puts the successful unregistration at index 2.
    // This must be an ASSERT, since the lines below index into the vector.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, ScriptedInternetSession::Call::Kind::Register);
    EXPECT_EQ(calls[0].clsid, kClass);
    EXPECT_EQ(calls[0].ns, "http");
    EXPECT_EQ(calls[0].patternCount, 0u);
    EXPECT_EQ(calls[2].result, S_OK);
}

TEST(ScriptedInternetSession, FailedRegistrationKeepsNoReference) {
    ComPtr<ScriptedInternetSession> session = platform::MakeComObject<ScriptedInternetSession>();
    ComPtr<Factory> factory = platform::MakeComObject<Factory>();
    session->FailNextRegister(E_OUTOFMEMORY);
    EXPECT_EQ(session->RegisterNameSpace(factory.Get(), kClass, "http", 0, nullptr, 0),
              E_OUTOFMEMORY);
    EXPECT_EQ(factory->Count(), 1u);
    // The armed failure was used up by the call above, so this error comes from the null factory.
    EXPECT_EQ(session->RegisterNameSpace(nullptr, kClass, "http", 0, nullptr, 0), E_INVALIDARG);
    // Only once: the next one succeeds.
    EXPECT_EQ(session->RegisterNameSpace(factory.Get(), kClass, "http", 0, nullptr, 0), S_OK);
    // The session's release of its registrations on destruction drops the reference.
    session.Reset();
    EXPECT_EQ(factory->Count(), 1u);
}

}  // namespace
