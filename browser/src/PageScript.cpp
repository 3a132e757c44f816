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
})();)JS";

}  // namespace

PageScript::PageScript() {
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < 4; ++i)
        token_ += QString::number(random->generate(), 16).rightJustified(8, QLatin1Char('0'));
}

QWebEngineScript PageScript::Script() const {
    QWebEngineScript script;
    script.setName(QStringLiteral("palisar-page-events"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(QString::fromLatin1(kSource).arg(token_));
    return script;
}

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
