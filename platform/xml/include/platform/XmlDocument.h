// Stand-in for the XML DOM engine the system was designed on (an MSXML DOMDocument),
// over pugixml. It offers exactly the operations the system asks of the engine:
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
// - SelectSingleNode("a/b/c") returns the first element in document order that matches
//   the whole path, child step by child step from the document node, by exact
//   (case-sensitive) name; an element that matches a step but leads nowhere does not hide
//   a later one that does. A step that is not a valid element name is not found. Elements
//   with many children keep a name index beside the tree, built on first use and kept true
//   by every edit made through this class, so a lookup among 100,000 siblings costs no
//   scan.
// - CreateNode refuses names that are not valid XML element names.
// - Save writes the whole document to a temporary file in the target's folder, flushes it
//   and renames it over the target, so an interrupted save never leaves a truncated file.
//   Output is UTF-8 with an XML declaration, one element per line, three blanks per level.
//
// Parsing outside input is hardened: pugixml reads only the bytes it is given (no file,
// no network) and expands no entity but the predefined ones and character references. A
// document with a document type declaration ("<!DOCTYPE ...>") is refused outright: the
// format has none, and stopping there means no entity is ever declared, so none can be
// expanded or fetched. Elements nested deeper than 256 levels and documents larger than
// kMaxDocumentBytes are refused, and so is anything not well-formed.
//
// Time: a load (the parse and every check of the tree) is linear in the document's size,
// with one factor more for the attributes of one element: beyond a few, they are sorted to
// find a name given twice, O(a log a) for a attributes (a sort, because a hash set could be
// flooded by names chosen to collide). A SelectSingleNode visits each element at most once,
// so validating a loaded document by its paths is linear as well. A document of the cap
// loads or is refused in about a second (bench/xml: the shape table).
//
// Choices callers may meet:
// - Element names are XML names without a colon (NCNames): the format uses no namespaces.
//   An element loaded with a namespace prefix is named (and matched) by its local part.
// - HasChildNodes, FirstChild and NextSibling see element children only; a leaf's text is
//   not a child node. Parent of the root element is empty, and so are the parent and the
//   next sibling of a created element that is not in the tree yet.
// - SetText refuses text that is not well-formed UTF-8 or holds characters XML cannot carry
//   (NUL, the other C0 controls except tab, LF and CR, U+FFFE, U+FFFF): it could be saved
//   but never loaded back. The element then keeps its text.
// - A successful Load or LoadXml replaces everything: handles to the old nodes, created
//   and not yet inserted ones included, are no longer valid.
// - Save of a document without a root element fails, so a file is never replaced with
//   nothing. An existing target keeps its permission bits; a new one gets
//   SaveOptions::newFileMode (0666) less umask. Symbolic links are followed only where
//   the kernel's protected_symlinks rule would follow them (AtomicFile.h).
// - Load, LoadXml and Save say why they failed: "line 12, column 5: mismatched tag </b>",
//   "/home/u/doc.xml: No such file or directory", "http://host/doc.xml/: HTTP 404",
//   "larger than 64 MiB", "/home/u/doc.xml: the file is read-only". A location or path
//   comes first; a parse error names a line and column (from 1; columns count characters).
// - One instance is used by one thread at a time (lookups may build an index); separate
//   instances may be used on separate threads at once.
#pragma once

#include "platform/Result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pugi {
struct xml_node_struct;
}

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

private:
    friend class XmlDocument;
    explicit XmlNode(pugi::xml_node_struct* node) : node_(node) {}
    pugi::xml_node_struct* node_ = nullptr;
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
    Result<void> Load(std::string_view location);
    // loadXML: a complete document as text.
    Result<void> LoadXml(std::string_view text);
    struct SaveOptions {
        // A document whose text would be longer is not written (TooLarge), the file stays
        // as it was: the settings document passes the load cap, so that no save writes
        // what no load takes.
        std::size_t maxBytes = static_cast<std::size_t>(-1);
        // The permission bits of a new file, less the umask; an existing file keeps its own.
        unsigned newFileMode = 0666;
    };
    // save: the whole document to a local file path, atomically.
    Result<void> Save(const std::string& path) const { return Save(path, SaveOptions()); }
    Result<void> Save(const std::string& path, const SaveOptions& options) const;
    // The document as the text Save writes.
    std::string ToString() const;
    // ToString().size(), without making the text: one walk over the document.
    std::size_t SavedSize() const;
    // What appending a new element named name (without children) to parent adds to
    // SavedSize(): exact where parent's children stand one per line, as Save lays out
    // elements without text beside them; less where they do not. Constant time.
    std::size_t SavedSizeOfNewChild(XmlNode parent, std::string_view name) const;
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
