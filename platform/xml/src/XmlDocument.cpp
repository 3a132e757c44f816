#include "platform/XmlDocument.h"

#include "AtomicFile.h"
#include "ChildIndex.h"
#include "Holder.h"
#include "SafeParse.h"
#include "Serialize.h"
#include "XmlNames.h"

#include "platform/DocumentFetch.h"

#include <pugixml.hpp>

#include <memory>
#include <vector>

namespace platform {

using xml_detail::ChildIndex;
using xml_detail::ChildIndexes;
using xml_detail::IsHolder;
using xml_detail::MatchName;
using Node = pugi::xml_node_struct;

struct XmlDocument::Impl {
    std::unique_ptr<pugi::xml_document> tree = std::make_unique<pugi::xml_document>();
    // The text the tree was parsed from, in place: its names and values live there.
    std::unique_ptr<std::string> buffer;
    ChildIndexes indexes;

    // Takes a parsed document as the whole content: every index, created node and old
    // node goes.
    void Replace(xml_detail::ParsedDocument&& parsed) {
        indexes.Clear();
        tree = std::move(parsed.tree);
        buffer = std::move(parsed.buffer);
    }

    // After node moved into the tree: the holder it left, if any, goes.
    void DropHolder(const pugi::xml_node& formerParent) {
        if (IsHolder(formerParent)) tree->remove_child(formerParent);
    }

    bool Owns(Node* node) const {
        if (node == nullptr) return false;
        const pugi::xml_node n(node);
        return n.type() == pugi::node_element && !IsHolder(n) && n.root() == *tree;
    }

    static bool NameIs(Node* node, std::string_view name) { return MatchName(node) == name; }

    Node* FindTopLevel(std::string_view name, Node* after = nullptr) const {
        pugi::xml_node c = after ? pugi::xml_node(after).next_sibling() : tree->first_child();
        for (; c; c = c.next_sibling()) {
            if (c.type() == pugi::node_element && !IsHolder(c) &&
                NameIs(c.internal_object(), name)) {
                return c.internal_object();
            }
        }
        return nullptr;
    }

    // The first child of parent named name.
    Node* FindChild(Node* parent, std::string_view name) {
        if (ChildIndex* index = indexes.Of(parent)) return index->Find(name);
        const pugi::xml_node p(parent);
        std::size_t seen = 0;
        for (pugi::xml_node c = p.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            if (NameIs(c.internal_object(), name)) return c.internal_object();
            // A long list: index it once instead of scanning it on every lookup.
            if (++seen > ChildIndex::kThreshold) return indexes.Build(parent)->Find(name);
        }
        return nullptr;
    }

    // The next sibling of after with the same name. A scan: the path search that asks
    // walks the siblings in order, so all its scans together pass each sibling once, where
    // finding after among many of the same name in an index would cost that many each time.
    static Node* FindNextOfName(Node* after) {
        const std::string_view name = MatchName(after);
        for (pugi::xml_node c = pugi::xml_node(after).next_sibling(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_element && NameIs(c.internal_object(), name)) {
                return c.internal_object();
            }
        }
        return nullptr;
    }

    // Takes node out of its parent's index (it is about to move or go).
    void Unindex(Node* node) {
        const pugi::xml_node parent = pugi::xml_node(node).parent();
        if (ChildIndex* index = indexes.Of(parent.internal_object())) {
            if (!index->Remove(node)) indexes.Drop(parent.internal_object());
        }
    }

    // Removes node and everything below it from parent and frees them.
    void Free(const pugi::xml_node& parent, const pugi::xml_node& node) {
        indexes.ForgetSubtree(node.internal_object());
        pugi::xml_node(parent).remove_child(node);
    }

    static bool IsAncestorOrSelf(Node* candidate, Node* node) {
        for (pugi::xml_node n(node); n; n = n.parent()) {
            if (n.internal_object() == candidate) return true;
        }
        return false;
    }
};

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}
XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&& other) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&& other) noexcept = default;

namespace {
Unexpected NoDocument() { return Unexpected(ErrorKind::Invalid, "no document (moved away)"); }

// A location as a message can carry it: a NUL (refused anyway) shown as "\0".
std::string Printable(std::string_view location) {
    std::string text;
    for (const char c : location) {
        if (c == '\0') {
            text += "\\0";
        } else {
            text += c;
        }
    }
    return text;
}
}  // namespace

Result<void> XmlDocument::Load(std::string_view location) {
    if (!impl_) return NoDocument();
    // Every cause names the location first, when there is one to name.
    const auto at = [location](Error&& error) {
        return Unexpected(location.empty() ? std::move(error)
                                           : std::move(error).Context(Printable(location)));
    };
    FetchLimits limits;
    limits.maxBytes = kMaxDocumentBytes;
    Result<std::string> bytes = FetchDocument(location, limits);
    if (!bytes) return at(std::move(bytes).error());
    auto parsed = xml_detail::ParseUntrusted(
        std::move(*bytes), xml_detail::DeclaredEncoding::Honour, kMaxDocumentBytes);
    if (!parsed) return at(std::move(parsed).error());
    impl_->Replace(std::move(*parsed));
    return Ok();
}

Result<void> XmlDocument::LoadXml(std::string_view text) {
    if (!impl_) return NoDocument();
    auto parsed = xml_detail::ParseUntrusted(
        std::string(text), xml_detail::DeclaredEncoding::Ignore, kMaxDocumentBytes);
    if (!parsed) return Unexpected(std::move(parsed).error());
    impl_->Replace(std::move(*parsed));
    return Ok();
}

Result<void> XmlDocument::Save(const std::string& path, const SaveOptions& options) const {
    // Never replace a file with nothing.
    if (IsEmpty()) return Unexpected(ErrorKind::Invalid, "the document is empty");
    const std::string text = ToString();
    if (text.empty()) return Unexpected(ErrorKind::Io, "the document could not be written out");
    if (text.size() > options.maxBytes) {
        return Unexpected(ErrorKind::TooLarge, Printable(path) + ": the document would be " +
                                                   std::to_string(text.size()) + " bytes, " +
                                                   LargerThan(options.maxBytes) +
                                                   ", and could not be loaded again");
    }
    if (auto written = xml_detail::WriteFileAtomically(path, text, options.newFileMode); !written) {
        return Unexpected(std::move(written).error().Context(Printable(path)));
    }
    return Ok();
}

std::size_t XmlDocument::SavedSize() const {
    return impl_ ? xml_detail::SerializedSize(*impl_->tree) : 0;
}

std::size_t XmlDocument::SavedSizeOfNewChild(XmlNode parent, std::string_view name) const {
    if (!impl_ || !impl_->Owns(parent.node_)) return 0;
    return xml_detail::SerializedSizeOfNewChild(pugi::xml_node(parent.node_), name);
}

std::string XmlDocument::ToString() const {
    if (!impl_) return {};
    return xml_detail::SerializeDocument(*impl_->tree, impl_->buffer ? impl_->buffer->size() : 0);
}

bool XmlDocument::IsEmpty() const { return !DocumentElement(); }

XmlNode XmlDocument::DocumentElement() const {
    if (!impl_) return {};
    for (pugi::xml_node c = impl_->tree->first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && !IsHolder(c)) return XmlNode(c.internal_object());
    }
    return {};
}

XmlNode XmlDocument::SelectSingleNode(std::string_view path) const {
    if (!impl_) return {};
    // The steps, each a valid element name.
    std::vector<std::string_view> steps;
    for (std::size_t start = 0;;) {
        const std::size_t slash = path.find('/', start);
        const std::string_view step = path.substr(start, slash - start);
        if (!IsValidElementName(step)) return {};
        steps.push_back(step);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    // Depth first, in document order: the first match of the whole path is the first
    // element in document order that matches it. An element that matches a step but has
    // no match for the rest gives way to its next sibling of the same name.
    const std::size_t last = steps.size() - 1;
    std::size_t level = 0;
    Node* current = impl_->FindTopLevel(steps[0]);
    while (current != nullptr) {
        if (level == last) return XmlNode(current);
        if (Node* child = impl_->FindChild(current, steps[level + 1])) {
            current = child;
            ++level;
            continue;
        }
        for (;;) {
            Node* next =
                level == 0 ? impl_->FindTopLevel(steps[0], current) : Impl::FindNextOfName(current);
            if (next != nullptr) {
                current = next;
                break;
            }
            if (level == 0) return {};
            current = pugi::xml_node(current).parent().internal_object();
            --level;
        }
    }
    return {};
}

XmlNode XmlDocument::FindChild(XmlNode parent, std::string_view name) const {
    if (!impl_ || !impl_->Owns(parent.node_)) return {};
    return XmlNode(impl_->FindChild(parent.node_, name));
}

bool XmlDocument::SetText(XmlNode element, std::string_view text) {
    if (!impl_ || !impl_->Owns(element.node_)) return false;
    if (!xml_detail::IsValidXmlText(text)) return false;
    pugi::xml_node el(element.node_);
    // Made first, so a failed allocation leaves the old content in place.
    pugi::xml_node textNode;
    if (!text.empty()) {
        textNode = el.append_child(pugi::node_pcdata);
        if (!textNode) return false;
        if (!textNode.set_value(text.data(), text.size())) {
            el.remove_child(textNode);
            return false;
        }
    }
    impl_->indexes.Drop(element.node_);
    for (pugi::xml_node c = el.first_child(); c && c != textNode;) {
        const pugi::xml_node next = c.next_sibling();
        impl_->Free(el, c);
        c = next;
    }
    return true;
}

bool XmlDocument::SetInt(XmlNode element, std::int32_t value) {
    return SetText(element, std::to_string(value));
}

bool XmlDocument::SetBool(XmlNode element, bool value) {
    return SetText(element, value ? "1" : "0");
}

XmlNode XmlDocument::CreateElement(std::string_view name) {
    if (!impl_ || !IsValidElementName(name)) return {};
    pugi::xml_node holder = impl_->tree->append_child(pugi::node_element);
    if (!holder) return {};
    pugi::xml_node node = holder.append_child(pugi::node_element);
    if (!node || !node.set_name(std::string(name).c_str())) {
        impl_->tree->remove_child(holder);
        return {};
    }
    return XmlNode(node.internal_object());
}

XmlNode XmlDocument::AppendChild(XmlNode parent, XmlNode child) {
    if (!impl_ || !impl_->Owns(parent.node_) || !impl_->Owns(child.node_)) return {};
    Node* p = parent.node_;
    Node* c = child.node_;
    if (Impl::IsAncestorOrSelf(c, p)) return {};  // would make a cycle
    impl_->Unindex(c);
    const pugi::xml_node formerParent = pugi::xml_node(c).parent();
    const pugi::xml_node moved = pugi::xml_node(p).append_move(pugi::xml_node(c));
    if (!moved) {
        impl_->indexes.Drop(p);
        return {};
    }
    impl_->DropHolder(formerParent);
    if (ChildIndex* index = impl_->indexes.Of(p)) {
        if (!index->Append(c)) impl_->indexes.Drop(p);
    }
    return XmlNode(c);
}

bool XmlDocument::RemoveChild(XmlNode parent, XmlNode child) {
    if (!impl_ || !impl_->Owns(parent.node_) || !impl_->Owns(child.node_)) return false;
    const pugi::xml_node p(parent.node_);
    const pugi::xml_node c(child.node_);
    if (c.parent() != p) return false;
    impl_->Unindex(child.node_);
    impl_->Free(p, c);
    return true;
}

XmlNode XmlDocument::ReplaceChild(XmlNode parent, XmlNode newChild, XmlNode oldChild) {
    if (!impl_ || !impl_->Owns(parent.node_) || !impl_->Owns(newChild.node_) ||
        !impl_->Owns(oldChild.node_)) {
        return {};
    }
    Node* p = parent.node_;
    Node* fresh = newChild.node_;
    Node* old = oldChild.node_;
    if (pugi::xml_node(old).parent().internal_object() != p) return {};
    if (fresh == old) return newChild;                // already in its place
    if (Impl::IsAncestorOrSelf(fresh, p)) return {};  // would make a cycle
    impl_->Unindex(fresh);
    const pugi::xml_node formerParent = pugi::xml_node(fresh).parent();
    pugi::xml_node parentNode(p);
    if (!parentNode.insert_move_before(pugi::xml_node(fresh), pugi::xml_node(old))) {
        impl_->indexes.Drop(p);
        return {};
    }
    impl_->DropHolder(formerParent);
    if (ChildIndex* index = impl_->indexes.Of(p)) {
        if (!index->Replace(old, fresh)) impl_->indexes.Drop(p);
    }
    impl_->Free(parentNode, pugi::xml_node(old));
    return XmlNode(fresh);
}

bool XmlDocument::IsValidElementName(std::string_view name) {
    return xml_detail::IsValidNcName(name);
}

}  // namespace platform
