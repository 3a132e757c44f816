/*
 * Checks COM objects made by MakeComObject and held by ComPtr: which interfaces QueryInterface
 * answers, that one IUnknown stands for the whole object, and that copying, moving, detaching and
 * adopting neither lose nor duplicate a reference. The fixture zeroes the shared liveObjects
 * counter before a test and expects zero after it. Within a test, that counter shows when an
 * object dies, and the values returned by AddRef and Release show how many references it has.
 */
#include "platform/ComObject.h"

#include <gtest/gtest.h>

#include "TestObjects.h"

namespace {

using platform::ComPtr;
using platform::MakeComObject;
using testsupport::liveObjects;

class ComObjectTest : public ::testing::Test {
protected:
    void SetUp() override { liveObjects = 0; }
    // Runs after the test body has returned, so its local ComPtrs have already released their
    // objects.
    void TearDown() override { EXPECT_EQ(liveObjects, 0) << "an object leaked"; }
};

TEST_F(ComObjectTest, QueryInterfaceAnswersListedInterfacesTheirBasesAndOneIdentity) {
    ComPtr<testsupport::Protocol> p = MakeComObject<testsupport::Protocol>();
    ComPtr<IUnknown> identity;
    ASSERT_EQ(p->QueryInterface(IID_IUnknown, identity.PutVoid()), S_OK);

    const IID answered[] = {IID_IInternetProtocol, IID_IInternetProtocolRoot, IID_IOleCommandTarget,
                            IID_IUnknown};
    for (const IID& iid : answered) {
        ComPtr<IUnknown> asked;
        ASSERT_EQ(p->QueryInterface(iid, asked.PutVoid()), S_OK) << platform::GuidToString(iid);
        // Whatever interface we came through, its IUnknown is the one identity.
        ComPtr<IUnknown> back;
        ASSERT_EQ(asked->QueryInterface(IID_IUnknown, back.PutVoid()), S_OK);
        EXPECT_EQ(back.Get(), identity.Get());
    }
    // A base interface pointer really is usable as that interface.
    ComPtr<IInternetProtocolRoot> root;
    ASSERT_EQ(p.As(&root), S_OK);
    EXPECT_EQ(root->Start(nullptr, nullptr, nullptr, 0, 0), INET_E_USE_DEFAULT_PROTOCOLHANDLER);
    ComPtr<IOleCommandTarget> target = p.As<IOleCommandTarget>();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->Exec(nullptr, 0, 0, nullptr, nullptr), S_OK);
}

TEST_F(ComObjectTest, UnansweredInterfaceClearsTheResult) {
    ComPtr<testsupport::Protocol> p = MakeComObject<testsupport::Protocol>();
    // Starts non-null so that a cleared result can be told from one that was never written.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(p->QueryInterface(IID_IDispatch, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(p->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_FALSE(p.As<IWebBrowser2>());
    // Neither failure took a reference.
    EXPECT_EQ(p->AddRef(), 2u);
    EXPECT_EQ(p->Release(), 1u);
}

TEST_F(ComObjectTest, ExtraIdentifiersGoThroughTheHook) {
    ComPtr<testsupport::Sink> s = MakeComObject<testsupport::Sink>();
    ComPtr<IDispatch> viaExtra;
    ASSERT_EQ(s->QueryInterface(testsupport::kExtraIid, viaExtra.PutVoid()), S_OK);
    EXPECT_EQ(viaExtra.Get(), static_cast<IDispatch*>(s.Get()));
    // viaExtra still holds the object here; PutVoid drops that reference and the refused query
    // leaves the pointer null.
    EXPECT_EQ(s->QueryInterface(IID_IWebBrowser2, viaExtra.PutVoid()), E_NOINTERFACE);
    EXPECT_FALSE(viaExtra);
}

TEST_F(ComObjectTest, ComPtrHoldsExactlyOneReferenceOnEveryPath) {
    {
        ComPtr<testsupport::Protocol> a = MakeComObject<testsupport::Protocol>();
        ComPtr<testsupport::Protocol> copy = a;                 // +1
        ComPtr<testsupport::Protocol> moved = std::move(copy);  // transfer
        EXPECT_FALSE(copy);  // NOLINT(bugprone-use-after-move): the moved-from state is tested
        ComPtr<IInternetProtocol> widened = moved;  // +1 through conversion
        ComPtr<IInternetProtocol> assigned;
        assigned = widened;  // +1
        ComPtr<IInternetProtocol>& same = assigned;
        assigned = same;  // self-assignment keeps one
        // a, moved, widened and assigned hold four references and this AddRef makes five; the
        // Release that follows takes it back.
        EXPECT_EQ(a->AddRef(), 5u);
        a->Release();
        moved.Reset();
        widened = nullptr;
        // a and assigned still hold the object, so it must be alive.
        EXPECT_EQ(liveObjects, 1);
    }
    EXPECT_EQ(liveObjects, 0);

    // Put releases what the pointer held before exposing the slot.
    ComPtr<IOleCommandTarget> slot = MakeComObject<testsupport::Protocol>().As<IOleCommandTarget>();
    ComPtr<testsupport::Protocol> other = MakeComObject<testsupport::Protocol>();
    EXPECT_EQ(liveObjects, 2);
    // Refilling slot destroys the first object; other and slot now share the second.
    ASSERT_EQ(other->QueryInterface(IID_IOleCommandTarget, slot.PutVoid()), S_OK);
    EXPECT_EQ(liveObjects, 1);

    // Detach hands the reference out; Adopt takes it back without adding one.
    IOleCommandTarget* raw = slot.Detach();
    EXPECT_FALSE(slot);
    ComPtr<IOleCommandTarget> adopted = ComPtr<IOleCommandTarget>::Adopt(raw);
    // From here only adopted holds the object. Had Adopt added a reference, the object would
    // outlive adopted.Reset and the last count would be 1.
    other.Reset();
    EXPECT_EQ(liveObjects, 1);
    adopted.Reset();
    EXPECT_EQ(liveObjects, 0);
}

TEST_F(ComObjectTest, CopyToGivesTheCallerAReference) {
    ComPtr<testsupport::Sink> s = MakeComObject<testsupport::Sink>();
    IDispatch* out = nullptr;
    ComPtr<IDispatch> d = s;
    ASSERT_EQ(d.CopyTo(&out), S_OK);
    s.Reset();
    d.Reset();
    EXPECT_EQ(liveObjects, 1);  // only `out` keeps it now
    out->Release();
    EXPECT_EQ(d.CopyTo(static_cast<IDispatch**>(nullptr)), E_POINTER);
}

TEST_F(ComObjectTest, IsSameObjectComparesIdentities) {
    ComPtr<testsupport::Protocol> a = MakeComObject<testsupport::Protocol>();
    ComPtr<testsupport::Protocol> b = MakeComObject<testsupport::Protocol>();
    ComPtr<IOleCommandTarget> aTarget = a.As<IOleCommandTarget>();
    ComPtr<IInternetProtocol> aProtocol = a.As<IInternetProtocol>();
    // Two different interface pointers of one object.
    EXPECT_NE(static_cast<void*>(aTarget.Get()), static_cast<void*>(aProtocol.Get()));
    EXPECT_TRUE(platform::IsSameObject(aTarget.Get(), aProtocol.Get()));
    EXPECT_FALSE(platform::IsSameObject(aTarget.Get(), b->GetUnknown()));
    // A single null matches no object, whereas two nulls would compare equal in IsSameObject.
    EXPECT_FALSE(platform::IsSameObject(nullptr, b->GetUnknown()));
}

}  // namespace
