#include "Serialize.h"

#include "LibXmlSetup.h"

#include <libxml/globals.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

namespace platform::xml_detail {
namespace {

int AppendToString(void* context, const char* data, int length) {
    static_cast<std::string*>(context)->append(data, static_cast<std::size_t>(length));
    return length;
}

// libxml2 2.9 has no per-save indent setting: the save context copies the indent string
// from a libxml2 global when it is created, and reads the indent switch while it writes.
// Both globals are per-thread in a threaded libxml2 (they expand to this thread's global
// state), so setting them for the length of one save touches no other thread; they are
// put back afterwards for any other libxml2 user on this thread.
class ThreadIndentScope {
public:
    ThreadIndentScope() : indent_(xmlTreeIndentString), indentOutput_(xmlIndentTreeOutput) {
        xmlTreeIndentString = "   ";
        xmlIndentTreeOutput = 1;
    }
    ~ThreadIndentScope() {
        xmlTreeIndentString = indent_;
        xmlIndentTreeOutput = indentOutput_;
    }
    ThreadIndentScope(const ThreadIndentScope&) = delete;
    ThreadIndentScope& operator=(const ThreadIndentScope&) = delete;

private:
    const char* indent_;
    int indentOutput_;
};

}  // namespace

std::string SerializeDocument(xmlDoc* doc) {
    EnsureLibXmlReady();
    if (doc == nullptr || xmlDocGetRootElement(doc) == nullptr) return {};
    std::string out;
    ThreadIndentScope indent;
    xmlSaveCtxtPtr ctxt = xmlSaveToIO(&AppendToString, nullptr, &out, "UTF-8", XML_SAVE_FORMAT);
    if (ctxt == nullptr) return {};
    const long written = xmlSaveDoc(ctxt, doc);
    const int closed = xmlSaveClose(ctxt);
    if (written < 0 || closed < 0) return {};
    return out;
}

}  // namespace platform::xml_detail
