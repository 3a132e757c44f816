/*
 * Exercises the BSTR and VARIANT functions and their owning wrappers ComBstr and ComVariant:
 * length, ownership, copying, conversion and moving. Object ownership is observed in two ways,
 * through the count AddRef returns and through the live-object counter that the fixture checks
 * after each test. String ownership mostly shows as distinct pointers and readable text, while a
 * leak or double free is left for ASan to report.
 */
#include "platform/Variant.h"

#include <gtest/gtest.h>

#include "TestObjects.h"

namespace {

using platform::BstrView;
using platform::ComBstr;
using platform::ComPtr;
using platform::ComVariant;

// TearDown runs after the test body's locals are destroyed, so a Sink still counted there has a
// reference nobody gave back. SetUp zeroes the shared counter so that one test's leak does not
// fail the next.
class VariantTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::liveObjects = 0; }
    void TearDown() override { EXPECT_EQ(testsupport::liveObjects, 0) << "a reference leaked"; }
};

TEST_F(VariantTest, BstrKeepsItsLengthAndEmbeddedNuls) {
    // The explicit 5 is needed because a string_view made from the bare literal would stop at the
    // NUL, with length 1. The bytes are a, NUL, b and the two of the UTF-8 é.
    const std::string_view text("a\0b\xC3\xA9", 5);
    ComBstr b(text);
    EXPECT_EQ(b.Length(), 5u);
    EXPECT_EQ(b.View(), text);
    EXPECT_EQ(b.Get()[5], '\0');  // reads as a C string too
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(BstrView(nullptr), "");
    EXPECT_EQ(SysAllocString(static_cast<const OLECHAR*>(nullptr)), nullptr);

    // With no source text the three characters come back as zeros, and the view must take its
    // length from the BSTR, since a scan for a NUL would give 0.
    BSTR zeros = SysAllocStringLen(nullptr, 3);
    ASSERT_NE(zeros, nullptr);
    EXPECT_EQ(BstrView(zeros), std::string_view("\0\0\0", 3));
    SysFreeString(zeros);
    SysFreeString(nullptr);

    // Put frees the previous string (ASan would report the leak otherwise).
    ComBstr reused("first");
    *reused.Put() = SysAllocString("second");
    EXPECT_EQ(reused.View(), "second");
    ComBstr copy = reused;
    // Each ComBstr frees its own string, so a shared pointer here would be freed twice.
    EXPECT_NE(copy.Get(), reused.Get());
    EXPECT_EQ(copy.View(), "second");
}

TEST_F(VariantTest, ClearReleasesWhatTheVariantOwnsAndNothingElse) {
    ComPtr<testsupport::Sink> sink = platform::MakeComObject<testsupport::Sink>();
    {
        ComVariant holder = ComVariant::Dispatch(sink.Get());
        // AddRef returns the new count, which makes it a probe; the Release after it restores the
        // balance.
        EXPECT_EQ(sink->AddRef(), 3u);  // ours, the variant's, this probe
        sink->Release();
    }
    EXPECT_EQ(sink->AddRef(), 2u);  // the variant released its reference
    sink->Release();

    // By-reference variants never free their target.
    ComVariant target = ComVariant::String("kept");
    {
        // The reference dies at the end of this block, before target is read again, so a wrongly
        // freed string would show there.
        ComVariant ref = ComVariant::VariantRef(&target);
        EXPECT_EQ(ref.StringView(), "kept");
    }
    EXPECT_EQ(target.StringView(), "kept");

    // A plain VARIANT has no destructor, so the unsupported type reaches VariantClear just once,
    // in the call whose result is checked.
    VARIANT unsupported;
    VariantInit(&unsupported);
    unsupported.vt = 7;  // VT_DATE, not kept
    EXPECT_EQ(VariantClear(&unsupported), DISP_E_BADVARTYPE);
}

TEST_F(VariantTest, CopyIsDeep) {
    ComPtr<testsupport::Sink> sink = platform::MakeComObject<testsupport::Sink>();
    ComVariant s = ComVariant::String("text");
    ComVariant copy = s;
    ASSERT_EQ(copy.vt, VT_BSTR);
    EXPECT_NE(copy.bstrVal, s.bstrVal);
    EXPECT_EQ(copy.StringView(), "text");

    ComVariant d = ComVariant::Dispatch(sink.Get());
    ComVariant dcopy;
    ASSERT_EQ(VariantCopy(&dcopy, &d), S_OK);
    // Clearing the source first shows that the copy holds its own reference: the 3 below is sink,
    // dcopy and the probe.
    d.Clear();
    EXPECT_EQ(dcopy.pdispVal, static_cast<IDispatch*>(sink.Get()));
    EXPECT_EQ(sink->AddRef(), 3u);
    sink->Release();

    // Copying onto itself changes nothing; copying over a BSTR frees it.
    ASSERT_EQ(VariantCopy(&copy, &copy), S_OK);
    EXPECT_EQ(copy.StringView(), "text");
    ASSERT_EQ(VariantCopy(&copy, &dcopy), S_OK);
    EXPECT_EQ(copy.vt, VT_DISPATCH);

    // CopyInd follows a reference.
    VARIANT_BOOL flag = VARIANT_TRUE;
    ComVariant boolRef = ComVariant::BoolRef(&flag);
    ComVariant value;
    ASSERT_EQ(VariantCopyInd(&value, &boolRef), S_OK);
    // The copy has plain VT_BOOL without the by-reference bit, so it no longer depends on flag.
    EXPECT_EQ(value.vt, VT_BOOL);
    EXPECT_EQ(value.boolVal, VARIANT_TRUE);
}

TEST_F(VariantTest, ChangeTypeConvertsTheKeptTypes) {
    struct Case {
        const char* name;
        ComVariant source;
        VARTYPE to;
        USHORT flags;
        HRESULT expected;
        LONG i4;           // for VT_I4 results
        VARIANT_BOOL b;    // for VT_BOOL results
        const char* text;  // for VT_BSTR results
    };
    // VARIANT_TRUE is -1, which is why true becomes -1 as a number and "-1" as text, unless
    // VARIANT_ALPHABOOL asks for the word. Text that is a number but exceeds 2147483647 gives
    // DISP_E_OVERFLOW, while text that is no number gives DISP_E_TYPEMISMATCH.
    Case cases[] = {
        {"word True to bool", ComVariant::String(" True "), VT_BOOL, 0, S_OK, 0, VARIANT_TRUE, ""},
        {"word false any case", ComVariant::String("fALSE"), VT_BOOL, 0, S_OK, 0, VARIANT_FALSE,
         ""},
        {"number to bool", ComVariant::String("0"), VT_BOOL, 0, S_OK, 0, VARIANT_FALSE, ""},
        {"nonzero to bool", ComVariant::String("-2.5"), VT_BOOL, 0, S_OK, 0, VARIANT_TRUE, ""},
        {"junk to bool", ComVariant::String("yes"), VT_BOOL, 0, DISP_E_TYPEMISMATCH, 0, 0, ""},
        {"text to i4", ComVariant::String("17"), VT_I4, 0, S_OK, 17, 0, ""},
        {"hex to i4", ComVariant::String("&HFF"), VT_I4, 0, S_OK, 255, 0, ""},
        {"rounded half to even", ComVariant::String("2.5"), VT_I4, 0, S_OK, 2, 0, ""},
        {"word to i4", ComVariant::String("True"), VT_I4, 0, DISP_E_TYPEMISMATCH, 0, 0, ""},
        {"junk to i4", ComVariant::String("12a"), VT_I4, 0, DISP_E_TYPEMISMATCH, 0, 0, ""},
        {"too big for i4", ComVariant::String("99999999999"), VT_I4, 0, DISP_E_OVERFLOW, 0, 0, ""},
        {"empty text to i4", ComVariant::String(""), VT_I4, 0, DISP_E_TYPEMISMATCH, 0, 0, ""},
        {"bool to i4", ComVariant::Bool(true), VT_I4, 0, S_OK, -1, 0, ""},
        {"i4 to bool", ComVariant::Int(3), VT_BOOL, 0, S_OK, 0, VARIANT_TRUE, ""},
        {"empty to i4", ComVariant(), VT_I4, 0, S_OK, 0, 0, ""},
        {"i4 to text", ComVariant::Int(-42), VT_BSTR, 0, S_OK, 0, 0, "-42"},
        {"bool to text", ComVariant::Bool(true), VT_BSTR, 0, S_OK, 0, 0, "-1"},
        {"bool to word", ComVariant::Bool(false), VT_BSTR, VARIANT_ALPHABOOL, S_OK, 0, 0, "False"},
        {"null to i4", ComVariant::Null(), VT_I4, 0, DISP_E_TYPEMISMATCH, 0, 0, ""},
        {"to unsupported type", ComVariant::Int(1), 5 /* VT_R8 */, 0, DISP_E_BADVARTYPE, 0, 0, ""},
    };
    for (Case& c : cases) {
        // The destination starts with a string of its own, so a success has to replace an owned
        // value and a failure has to leave it readable.
        ComVariant result = ComVariant::String("untouched");
        const HRESULT hr = VariantChangeType(&result, &c.source, c.flags, c.to);
        EXPECT_EQ(hr, c.expected) << c.name;
        if (FAILED(hr)) {
            EXPECT_EQ(result.StringView(), "untouched") << c.name << ": failure changed dest";
            continue;
        }
        ASSERT_EQ(result.vt, c.to) << c.name;
        if (c.to == VT_I4) {
            EXPECT_EQ(result.lVal, c.i4) << c.name;
        } else if (c.to == VT_BOOL) {
            EXPECT_EQ(result.boolVal, c.b) << c.name;
        } else if (c.to == VT_BSTR) {
            EXPECT_EQ(result.StringView(), c.text) << c.name;
        }
    }
}

TEST_F(VariantTest, ChangeTypeInPlaceAndThroughAReference) {
    // In place: the old BSTR is freed (ASan checks), the value converted.
    ComVariant v = ComVariant::String("&O17");
    ASSERT_EQ(v.ChangeType(VT_I4), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    // &O marks octal: 1 * 8 + 7 = 15.
    EXPECT_EQ(v.lVal, 15);

    // A BeforeNavigate2-style URL argument: VT_VARIANT|VT_BYREF to a VT_BSTR.
    ComVariant url = ComVariant::String("1");
    ComVariant ref = ComVariant::VariantRef(&url);
    ComVariant asBool;
    // Two steps in one call: the reference is followed to the string "1", which then converts as a
    // nonzero number.
    ASSERT_EQ(VariantChangeType(&asBool, &ref, 0, VT_BOOL), S_OK);
    EXPECT_EQ(asBool.boolVal, VARIANT_TRUE);
    EXPECT_EQ(url.StringView(), "1");  // the target is left alone
}

TEST_F(VariantTest, MovedFromVariantIsEmpty) {
    ComVariant a = ComVariant::String("moved");
    // The string passes to b without a copy, so a must end up empty or both destructors would free
    // it. The assignment back checks the same rule for move assignment.
    ComVariant b = std::move(a);
    // The moved-from state is what this test is about.
    EXPECT_EQ(a.vt, VT_EMPTY);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(b.StringView(), "moved");
    a = std::move(b);
    EXPECT_EQ(b.vt, VT_EMPTY);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(a.StringView(), "moved");
}

}  // namespace
