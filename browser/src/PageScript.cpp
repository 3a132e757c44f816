/*
 * Supplies the script that reports a page's events as console messages, and turns those messages
 * back into PageEvent values. The constructor makes a random token, Script writes it into the
 * source, and Parse accepts a message only if it starts with that token, which tells the reports
 * from the page's own console output. Messages must therefore be parsed by the same PageScript
 * object that supplied the script. CollapseCall goes the other way: it builds a call to a function
 * the injected script leaves on window.
 */
#include "browser/PageScript.h"

#include <QRandomGenerator>
#include <QWebEngineScript>

namespace browser {
namespace {

// One line per event: "<token> <kind> <1|0 top frame> <argument>"; a new document also
// gets an identity of its own, kept in the script world for later calls into it.
constexpr char kSource[] = R"JS((function () {
  var token = '%1';
  var top = (window === window.top) ? '1' : '0';
  var log = console.log.bind(console);
  function send(kind, argument) { log(token + ' ' + kind + ' ' + top + ' ' + argument); }
  var id = Math.random().toString(36).slice(2) + Date.now().toString(36);
  window.__palisarDocumentId = id;
  send('created', id + ' ' + location.href);
  document.addEventListener('readystatechange', function () {
    send('readystate', document.readyState);
  }, true);
  window.addEventListener('load', function () { send('load', location.href); }, true);
  window.addEventListener('beforeunload', function () { send('beforeunload', ''); }, true);

  // Elements whose request was refused (answered empty) are collapsed, as blockers do: the
  // browser names each refused address, and an element that fails on one later (a second
  // element with the same source) goes the same way.
  var refused = new Set();
  function normal(u) {
    try { var x = new URL(u, location.href); x.hash = ''; return x.href; } catch (e) { return ''; }
  }
  var embedding = 'img,iframe,frame,embed,object,video,audio,input[type=image]';
  function isRefused(el) {
    var sources = [el.currentSrc, el.src, el.data, el.poster];
    for (var i = 0; i < sources.length; ++i)
      if (typeof sources[i] === 'string' && sources[i] && refused.has(normal(sources[i])))
        return true;
    return false;
  }
  function collapse(el) { el.style.setProperty('display', 'none', 'important'); }
  function collapseIn(doc) {
    var found = doc.querySelectorAll(embedding);
    for (var i = 0; i < found.length; ++i) {
      if (isRefused(found[i])) collapse(found[i]);
      var inner = null;
      try { inner = found[i].contentDocument; } catch (e) {}
      if (inner) collapseIn(inner);
    }
  }
  window.__palisarCollapse = function (u) {
    refused.add(normal(u));
    collapseIn(document);
  };
  document.addEventListener('error', function (e) {
    var el = e.target;
    if (el && el.nodeType === 1 && el.matches(embedding) && isRefused(el)) collapse(el);
  }, true);
})();)JS";

}  // namespace

PageScript::PageScript() {
    QRandomGenerator* random = QRandomGenerator::system();
    // Four 32-bit numbers of eight hex digits each give a token of 32 characters. The padding
    // keeps the length fixed, for example 1f becomes 0000001f, and the token has no space that
    // could upset the message format.
    for (int i = 0; i < 4; ++i)
        token_ += QString::number(random->generate(), 16).rightJustified(8, QLatin1Char('0'));
}

QWebEngineScript PageScript::Script() const {
    QWebEngineScript script;
    script.setName(QStringLiteral("palisar-page-events"));
    // Running at document creation puts the listeners in place before the first ready state
    // change.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // This world has its own globals, apart from the page's scripts. Calls that use the document
    // identity or the collapse function must run in the same world.
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(QString::fromLatin1(kSource).arg(token_));
    return script;
}

QString PageScript::CollapseCall(const QUrl& refused) {
    // The address as a JSON string: quotes, backslashes and line ends cannot end the literal.
    const QString text = refused.toString(QUrl::FullyEncoded);
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c.unicode() < 0x20 ||
            c == QChar(0x2028) || c == QChar(0x2029))
            quoted += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            quoted += c;
    }
    quoted += QLatin1Char('"');
    // The check before the call makes it do nothing in a document where the function is not
    // defined.
    return QStringLiteral("window.__palisarCollapse && window.__palisarCollapse(%1);").arg(quoted);
}

// Splits a message by position. In "readystate 1 interactive", left after the token, the first
// space is at 10, the frame flag at 11 and the argument starts at 13. For beforeunload nothing
// follows the last space, so the argument is empty. When the result is false, event may already be
// partly filled and must not be used.
bool PageScript::Parse(const QString& message, PageEvent& event) const {
    if (!message.startsWith(token_) || message.size() <= token_.size() ||
        message.at(token_.size()) != QLatin1Char(' '))
        return false;
    QString rest = message.mid(token_.size() + 1);
    const qsizetype space = rest.indexOf(QLatin1Char(' '));
    if (space < 0 || rest.size() < space + 2) return false;
    QString kind = rest.left(space);
    event.topFrame = rest.at(space + 1) == QLatin1Char('1');
    event.argument = rest.size() > space + 3 ? rest.mid(space + 3) : QString();
    if (kind == QLatin1String("created")) {
        const qsizetype idEnd = event.argument.indexOf(QLatin1Char(' '));
        // Rejects both a missing space (-1) and an empty identity (0). From "k3 about:blank" the
        // identity is k3 and the argument about:blank.
        if (idEnd <= 0) return false;
        event.documentId = event.argument.left(idEnd);
        event.argument = event.argument.mid(idEnd + 1);
    }
    if (kind == QLatin1String("created"))
        event.kind = PageEvent::Kind::DocumentCreated;
    else if (kind == QLatin1String("readystate"))
        event.kind = PageEvent::Kind::ReadyState;
    else if (kind == QLatin1String("load"))
        event.kind = PageEvent::Kind::Load;
    else if (kind == QLatin1String("beforeunload"))
        event.kind = PageEvent::Kind::BeforeUnload;
    else
        return false;
    return true;
}

}  // namespace browser
