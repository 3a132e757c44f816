#include "browser/PageScript.h"

#include <gtest/gtest.h>

#include <QWebEngineScript>

namespace {

using browser::PageEvent;
using browser::PageScript;

TEST(PageScriptTest, ParsesEveryEventTheScriptSends) {
    PageScript script(QStringLiteral("tok"));
    struct Case {
        const char* message;
        PageEvent::Kind kind;
        bool top;
        const char* argument;
        const char* documentId;
    } cases[] = {
        {"tok created 1 d1 http://www.example.com/a b", PageEvent::Kind::DocumentCreated, true,
         "http://www.example.com/a b", "d1"},
        {"tok created 0 d2 http://frames.example.org/", PageEvent::Kind::DocumentCreated, false,
         "http://frames.example.org/", "d2"},
        {"tok readystate 1 interactive", PageEvent::Kind::ReadyState, true, "interactive", ""},
        {"tok load 1 http://x/", PageEvent::Kind::Load, true, "http://x/", ""},
        {"tok beforeunload 0 ", PageEvent::Kind::BeforeUnload, false, "", ""},
    };
    for (const Case& c : cases) {
        PageEvent event;
        ASSERT_TRUE(script.Parse(QString::fromUtf8(c.message), event)) << c.message;
        EXPECT_EQ(event.kind, c.kind) << c.message;
        EXPECT_EQ(event.topFrame, c.top) << c.message;
        EXPECT_EQ(event.argument, QString::fromUtf8(c.argument)) << c.message;
        EXPECT_EQ(event.documentId, QString::fromUtf8(c.documentId)) << c.message;
    }
}

TEST(PageScriptTest, MessagesWithoutTheTokenOrOutOfShapeAreThePagesOwn) {
    PageScript script(QStringLiteral("tok"));
    const char* messages[] = {
        "created 1 d1 http://x/",  // no token: a page imitating the script
        "toke created 1 d1 http://x/",
        "tokcreated 1 d1 http://x/",
        "tok unknown 1 x",
        "tok created 1 nourl",
        "tok load",
        "hello",
    };
    for (const char* m : messages) {
        PageEvent event;
        EXPECT_FALSE(script.Parse(QString::fromUtf8(m), event)) << m;
    }
}

TEST(PageScriptTest, EachProcessHasItsOwnSecretAndTheScriptRunsApartFromThePage) {
    PageScript a, b;
    EXPECT_NE(a.Token(), b.Token());
    EXPECT_GE(a.Token().size(), 32);
    QWebEngineScript s = a.Script();
    EXPECT_TRUE(s.sourceCode().contains(a.Token()));
    EXPECT_EQ(s.worldId(), QWebEngineScript::ApplicationWorld);
    EXPECT_EQ(s.injectionPoint(), QWebEngineScript::DocumentCreation);
    EXPECT_TRUE(s.runsOnSubFrames());
}

}  // namespace
