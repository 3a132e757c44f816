#include "SafeParse.h"

#include "LibXmlSetup.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>
#include <libxml/tree.h>

#include <climits>
#include <functional>
#include <memory>

namespace platform::xml_detail {
namespace {

struct ParseGuard {
    bool sawDocumentType = false;
};

void RefuseDocumentType(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    if (ctxt->_private != nullptr) static_cast<ParseGuard*>(ctxt->_private)->sawDocumentType = true;
    xmlStopParser(ctxt);
}

// Parse errors are the caller's false result; nothing is written to stderr.
void IgnoreStructuredError(void*, xmlErrorPtr) {}
void IgnoreMessage(void*, const char*, ...) {}

struct ContextDeleter {
    void operator()(xmlParserCtxt* ctxt) const {
        if (ctxt->myDoc != nullptr) {
            xmlFreeDoc(ctxt->myDoc);
            ctxt->myDoc = nullptr;
        }
        xmlFreeParserCtxt(ctxt);
    }
};

bool IsBlankText(const xmlNode* node) {
    for (const xmlChar* p = node->content; p != nullptr && *p != 0; ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') return false;
    }
    return true;
}

bool HasElementChild(const xmlNode* node) {
    for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) return true;
    }
    return false;
}

void StripChildren(xmlNode* element) {
    if (!HasElementChild(element)) return;
    xmlNode* c = element->children;
    while (c != nullptr) {
        xmlNode* next = c->next;
        if (c->type == XML_TEXT_NODE && IsBlankText(c)) {
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        }
        c = next;
    }
}

bool IsBlankRun(const xmlChar* text, int length) {
    for (int i = 0; i < length; ++i) {
        const xmlChar c = text[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    }
    return true;
}

// Character data goes to the tree builder, except a blank run that is sure to become a
// whitespace-only text node right after an element: it would only be removed again by
// StripInterElementWhitespace, and on a list of many elements building and freeing those
// nodes costs more than the rest of the parse. "Sure" means the run lies in the input
// buffer, is followed there by markup (so nothing else joins it) and the current element's
// last child is an element (so no earlier text joins it either). Anything else is kept and
// left to the walk after the parse.
void CharactersDroppingInterElementBlanks(void* ctx, const xmlChar* text, int length) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    const xmlNode* parent = ctxt->node;
    const xmlParserInput* input = ctxt->input;
    if (parent != nullptr && parent->last != nullptr && parent->last->type == XML_ELEMENT_NODE &&
        input != nullptr && input->base != nullptr && input->end != nullptr &&
        std::less_equal<const xmlChar*>{}(input->base, text) &&
        std::less<const xmlChar*>{}(text + length, input->end) && text[length] == '<' &&
        IsBlankRun(text, length)) {
        return;
    }
    xmlSAX2Characters(ctx, text, length);
}

}  // namespace

void StripInterElementWhitespace(xmlDoc* doc) {
    xmlNode* root = xmlDocGetRootElement(doc);
    // Iterative pre-order walk over elements: no recursion on deep documents.
    xmlNode* node = root;
    while (node != nullptr) {
        StripChildren(node);
        xmlNode* down = nullptr;
        for (xmlNode* c = node->children; c != nullptr; c = c->next) {
            if (c->type == XML_ELEMENT_NODE) {
                down = c;
                break;
            }
        }
        if (down != nullptr) {
            node = down;
            continue;
        }
        while (node != nullptr && node != root) {
            xmlNode* next = node->next;
            while (next != nullptr && next->type != XML_ELEMENT_NODE) next = next->next;
            if (next != nullptr) {
                node = next;
                break;
            }
            node = node->parent;
        }
        if (node == root) break;
    }
}

xmlDoc* ParseUntrusted(std::string_view bytes, DeclaredEncoding encoding, std::size_t maxBytes) {
    EnsureLibXmlReady();
    if (bytes.empty() || bytes.size() > maxBytes ||
        bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        return nullptr;
    }
    std::unique_ptr<xmlParserCtxt, ContextDeleter> ctxt(
        xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size())));
    if (!ctxt || ctxt->sax == nullptr) return nullptr;

    // Never XML_PARSE_NOENT, XML_PARSE_DTDLOAD, XML_PARSE_HUGE or XML_PARSE_XINCLUDE.
    int options = XML_PARSE_NONET;
    if (encoding == DeclaredEncoding::Ignore) options |= XML_PARSE_IGNORE_ENC;
    xmlCtxtUseOptions(ctxt.get(), options);

    ParseGuard guard;
    ctxt->_private = &guard;
    ctxt->sax->internalSubset = &RefuseDocumentType;
    ctxt->sax->externalSubset = &RefuseDocumentType;
    // Both the same function, so libxml2 applies none of its own blank heuristics.
    ctxt->sax->characters = &CharactersDroppingInterElementBlanks;
    ctxt->sax->ignorableWhitespace = &CharactersDroppingInterElementBlanks;
    ctxt->sax->serror = &IgnoreStructuredError;
    ctxt->sax->error = &IgnoreMessage;
    ctxt->sax->warning = &IgnoreMessage;
    ctxt->vctxt.error = &IgnoreMessage;
    ctxt->vctxt.warning = &IgnoreMessage;

    xmlParseDocument(ctxt.get());
    if (guard.sawDocumentType || !ctxt->wellFormed || ctxt->myDoc == nullptr ||
        ctxt->myDoc->intSubset != nullptr || ctxt->myDoc->extSubset != nullptr ||
        xmlDocGetRootElement(ctxt->myDoc) == nullptr) {
        return nullptr;  // the deleter frees whatever was built
    }
    xmlDoc* doc = ctxt->myDoc;
    ctxt->myDoc = nullptr;
    StripInterElementWhitespace(doc);
    return doc;
}

}  // namespace platform::xml_detail
