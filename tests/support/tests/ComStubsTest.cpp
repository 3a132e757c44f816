// The do-nothing protocol: a test overrides what it watches and inherits the rest.
#include "testsupport/ComStubs.h"

#include <gtest/gtest.h>

namespace {

// Overrides Terminate alone, so every other answer in the test comes from the stub. The count
// lives in the test, where it can be read without access to the object.
class CountingProtocol final : public testsupport::ProtocolStub<> {
public:
    explicit CountingProtocol(int& terminated) : terminated_(terminated) {}
    HRESULT Terminate(DWORD) override {
        ++terminated_;
        return S_OK;
    }

private:
    // Private, so a test can neither delete the object directly nor put it on the stack.
    ~CountingProtocol() override = default;
    int& terminated_;
};

TEST(ProtocolStub, DoesNothingButWhatTheTestOverrides) {
    int terminated = 0;
    auto protocol = platform::MakeComObject<CountingProtocol>(terminated);
    EXPECT_EQ(protocol->Start("http://a.example/", nullptr, nullptr, 0, 0),
              INET_E_USE_DEFAULT_PROTOCOLHANDLER);
    // Starts at a value other than 0, so a Read that left the count untouched would be noticed.
    ULONG read = 7;
    char buffer[4];
    EXPECT_EQ(protocol->Read(buffer, sizeof buffer, &read), S_FALSE);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(protocol->Seek({}, 0, nullptr), E_NOTIMPL);
    EXPECT_EQ(protocol->Terminate(0), S_OK);
    EXPECT_EQ(terminated, 1);

    // The stub must also answer for the base interface and not only for the one the test holds.
    platform::ComPtr<IInternetProtocolRoot> root;
    EXPECT_EQ(protocol->QueryInterface(IID_IInternetProtocolRoot, root.PutVoid()), S_OK);
    EXPECT_TRUE(root);
}

}  // namespace
