// Stand-in for the XML DOM engine the system was designed on (an MSXML DOMDocument),
// over libxml2. It offers exactly the operations the system asks of the engine:
// synchronous load from a path or an http, https or file URL, load from text, save to a
// path, selectSingleNode by a path of child element steps, node names, typed values as
// text, createNode for elements, appendChild / removeChild / replaceChild / parentNode,
// hasChildNodes / firstChild / nextSibling, documentElement.
//
// Kept behaviours the callers rely on:
// - A failed load leaves the previous content untouched (the system loads into a fresh
//   document anyway); a successful one replaces it.
// - Whitespace-only text between elements is not presented as nodes; walking the children
//   of a list meets only its elements.
// - SelectSingleNode("a/b/c") walks child elements by exact (case-sensitive) name from the
//   document node and returns the first match; a step that is not a valid element name
//   is not found. Elements with many children keep a name index beside the tree, built on
//   first use and kept true by every edit made through this class, so a lookup among
//   100,000 siblings costs no scan.
// - CreateNode refuses names that are not valid XML element names.
// - Save writes the whole document to a temporary file in the target's folder, flushes it
//   and renames it over the target, so an interrupted save never leaves a truncated file.
//   Output is UTF-8 with an XML declaration, one element per line, three blanks per level.
//
// Parsing outside input is hardened: documents are parsed from memory with network access
// off; no DTD is loaded, no entity is substituted, external entities are refused by a
// loader that refuses everything, libxml2's default size and depth limits stay on (no
// XML_PARSE_HUGE), XInclude is never processed, and a document larger than
// kMaxDocumentBytes is refused. A document with a document type declaration
// ("<!DOCTYPE ...>") is refused outright: the format has none, and stopping there means no
// entity is ever declared, so none can be expanded or fetched.
//
// Choices callers may meet:
// - Element names are XML names without a colon (NCNames): the format uses no namespaces.
//   An element loaded with a namespace prefix is named by its local part.
// - HasChildNodes, FirstChild and NextSibling see element children only; a leaf's text is
//   not a child node. Parent of the root element is empty.
// - SetText refuses text that is not well-formed UTF-8 or holds characters XML cannot carry
//   (NUL, the other C0 controls except tab, LF and CR, U+FFFE, U+FFFF): it could be saved
//   but never loaded back. The element then keeps its text.
// - A successful Load or LoadXml replaces everything: handles to the old nodes, created
//   and not yet inserted ones included, are no longer valid.
// - Save of a document without a root element fails, so a file is never replaced with
//   nothing. An existing target keeps its permission bits; a new one gets 0644 less umask.
// - The name index is kept true by this class's edits only; changing the tree through
//   XmlNode::raw() is not supported.
// - One instance is used by one thread at a time (lookups may build an index); separate
//   instances may be used on separate threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct _xmlNode;
struct _xmlDoc;

namespace platform {

class XmlDocument;

// A non-owning handle to an element of an XmlDocument; empty when nothing was found.
// Valid while the element is in its document (or, for a created node, until the document
// is destroyed or the node is removed).
class XmlNode {
public:
    XmlNode() = default;
    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const XmlNode& other) const { return node_ == other.node_; }

    // get_nodeName: the tag name.
    std::string_view Name() const;
    // get_nodeTypedValue: the text content (all text below the element, concatenated).
    std::string Text() const;
    // hasChildNodes / firstChild / nextSibling / parentNode, over elements only.
    bool HasChildNodes() const;
    XmlNode FirstChild() const;
    XmlNode NextSibling() const;
    XmlNode Parent() const;

    _xmlNode* raw() const { return node_; }

private:
    friend class XmlDocument;
    explicit XmlNode(_xmlNode* node) : node_(node) {}
    _xmlNode* node_ = nullptr;
};

class XmlDocument {
public:
    static constexpr std::size_t kMaxDocumentBytes = std::size_t{64} * 1024 * 1024;

    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;
    XmlDocument(XmlDocument&& other) noexcept;
    XmlDocument& operator=(XmlDocument&& other) noexcept;

    // load: a local path or an http, https or file URL (fetched by DocumentFetch).
    bool Load(std::string_view location);
    // loadXML: a complete document as text.
    bool LoadXml(std::string_view text);
    // save: the whole document to a local file path, atomically.
    bool Save(const std::string& path) const;
    // The document as the text Save writes.
    std::string ToString() const;
    bool IsEmpty() const;

    XmlNode DocumentElement() const;
    XmlNode SelectSingleNode(std::string_view path) const;
    // The first child element of parent whose name is exactly name.
    XmlNode FindChild(XmlNode parent, std::string_view name) const;

    // put_nodeTypedValue with a VT_BSTR, VT_I4 or VT_BOOL variant: the element's content
    // becomes the text, the decimal digits, or "1" / "0".
    bool SetText(XmlNode element, std::string_view text);
    bool SetInt(XmlNode element, std::int32_t value);
    bool SetBool(XmlNode element, bool value);

    // createNode(NODE_ELEMENT, name, ""): a new element not yet in the tree, or empty when
    // the name is not a valid element name. Owned by the document until it is inserted.
    XmlNode CreateElement(std::string_view name);
    // appendChild: child becomes parent's last child; returns it (empty on failure).
    XmlNode AppendChild(XmlNode parent, XmlNode child);
    // removeChild: unlinks and frees child; false when it is not a child of parent.
    bool RemoveChild(XmlNode parent, XmlNode child);
    // replaceChild: newChild takes oldChild's place; oldChild is freed. Returns oldChild's
    // replacement (newChild) or empty on failure, in which case nothing changed.
    XmlNode ReplaceChild(XmlNode parent, XmlNode newChild, XmlNode oldChild);

    static bool IsValidElementName(std::string_view name);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
