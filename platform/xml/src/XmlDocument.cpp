#include "platform/XmlDocument.h"

#include "AtomicFile.h"
#include "ChildIndex.h"
#include "LibXmlSetup.h"
#include "SafeParse.h"
#include "Serialize.h"
#include "XmlNames.h"

#include "platform/DocumentFetch.h"

#include <libxml/tree.h>

#include <climits>
#include <unordered_set>

namespace platform {

using xml_detail::ChildIndex;
using xml_detail::ChildIndexes;

struct XmlDocument::Impl {
    xmlDoc* doc = nullptr;
    ChildIndexes indexes;
    // Elements made by CreateElement and not yet linked anywhere; freed with the document.
    std::unordered_set<xmlNode*> orphans;

    Impl() {
        xml_detail::EnsureLibXmlReady();
        doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    }
    ~Impl() { Replace(nullptr); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Takes fresh as the whole content: every index, created node and old node goes.
    void Replace(xmlDoc* fresh) {
        indexes.Clear();
        for (xmlNode* node : orphans) xmlFreeNode(node);
        orphans.clear();
        if (doc != nullptr) xmlFreeDoc(doc);
        doc = fresh;
    }

    bool Owns(const xmlNode* node) const {
        return doc != nullptr && node != nullptr && node->type == XML_ELEMENT_NODE &&
               node->doc == doc;
    }

    static bool NameIs(const xmlNode* node, std::string_view name) {
        return reinterpret_cast<const char*>(node->name) == name;
    }

    xmlNode* FindTopLevel(std::string_view name) const {
        for (xmlNode* c = doc->children; c != nullptr; c = c->next) {
            if (c->type == XML_ELEMENT_NODE && NameIs(c, name)) return c;
        }
        return nullptr;
    }

    xmlNode* FindChild(xmlNode* parent, std::string_view name) {
        if (ChildIndex* index = ChildIndexes::Of(parent)) return index->Find(name);
        std::size_t seen = 0;
        for (xmlNode* c = parent->children; c != nullptr; c = c->next) {
            if (c->type != XML_ELEMENT_NODE) continue;
            if (NameIs(c, name)) return c;
            // A long list: index it once instead of scanning it on every lookup.
            if (++seen > ChildIndex::kThreshold) return indexes.Build(parent)->Find(name);
        }
        return nullptr;
    }

    // Unlinks node from wherever it is: its parent's index, or the unlinked elements.
    void Detach(xmlNode* node) {
        if (node->parent == nullptr) {
            orphans.erase(node);
            return;
        }
        if (ChildIndex* index = ChildIndexes::Of(node->parent)) {
            if (!index->Remove(node)) indexes.Drop(node->parent);
        }
        xmlUnlinkNode(node);
    }

    // Frees an unlinked node and everything below it.
    void Free(xmlNode* node) {
        indexes.ForgetSubtree(node);
        xmlFreeNode(node);
    }

    static bool IsAncestorOrSelf(const xmlNode* candidate, const xmlNode* node) {
        for (const xmlNode* n = node; n != nullptr; n = n->parent) {
            if (n == candidate) return true;
        }
        return false;
    }
};

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}
XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&& other) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&& other) noexcept = default;

bool XmlDocument::Load(std::string_view location) {
    if (!impl_ || impl_->doc == nullptr) return false;
    FetchLimits limits;
    limits.maxBytes = kMaxDocumentBytes;
    std::string bytes;
    if (FetchDocument(location, bytes, limits) != FetchResult::Ok) return false;
    xmlDoc* fresh =
        xml_detail::ParseUntrusted(bytes, xml_detail::DeclaredEncoding::Honour, kMaxDocumentBytes);
    if (fresh == nullptr) return false;
    impl_->Replace(fresh);
    return true;
}

bool XmlDocument::LoadXml(std::string_view text) {
    if (!impl_ || impl_->doc == nullptr) return false;
    xmlDoc* fresh =
        xml_detail::ParseUntrusted(text, xml_detail::DeclaredEncoding::Ignore, kMaxDocumentBytes);
    if (fresh == nullptr) return false;
    impl_->Replace(fresh);
    return true;
}

bool XmlDocument::Save(const std::string& path) const {
    if (IsEmpty()) return false;  // never replace a file with nothing
    const std::string text = ToString();
    if (text.empty()) return false;
    return xml_detail::WriteFileAtomically(path, text);
}

std::string XmlDocument::ToString() const {
    if (!impl_) return {};
    return xml_detail::SerializeDocument(impl_->doc);
}

bool XmlDocument::IsEmpty() const {
    return !impl_ || impl_->doc == nullptr || xmlDocGetRootElement(impl_->doc) == nullptr;
}

XmlNode XmlDocument::DocumentElement() const {
    if (!impl_ || impl_->doc == nullptr) return {};
    return XmlNode(xmlDocGetRootElement(impl_->doc));
}

XmlNode XmlDocument::SelectSingleNode(std::string_view path) const {
    if (!impl_ || impl_->doc == nullptr) return {};
    xmlNode* current = nullptr;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        const std::string_view step = path.substr(start, slash - start);
        if (!IsValidElementName(step)) return {};
        current = current == nullptr ? impl_->FindTopLevel(step) : impl_->FindChild(current, step);
        if (current == nullptr) return {};
        if (slash == std::string_view::npos) return XmlNode(current);
        start = slash + 1;
    }
}

XmlNode XmlDocument::FindChild(XmlNode parent, std::string_view name) const {
    if (!impl_ || !impl_->Owns(parent.node_)) return {};
    return XmlNode(impl_->FindChild(parent.node_, name));
}

bool XmlDocument::SetText(XmlNode element, std::string_view text) {
    if (!impl_ || !impl_->Owns(element.node_)) return false;
    if (!xml_detail::IsValidXmlText(text) || text.size() > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    xmlNode* el = element.node_;
    // Made first, so a failed allocation leaves the old content in place.
    xmlNode* textNode = nullptr;
    if (!text.empty()) {
        textNode = xmlNewDocTextLen(impl_->doc, reinterpret_cast<const xmlChar*>(text.data()),
                                    static_cast<int>(text.size()));
        if (textNode == nullptr) return false;
    }
    impl_->indexes.Drop(el);
    while (el->children != nullptr) {
        xmlNode* child = el->children;
        xmlUnlinkNode(child);
        impl_->Free(child);
    }
    if (textNode != nullptr && xmlAddChild(el, textNode) == nullptr) {
        xmlFreeNode(textNode);
        return false;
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
    if (!impl_ || impl_->doc == nullptr || !IsValidElementName(name)) return {};
    // The node owns its name rather than interning it in the document's dictionary: libxml2
    // 2.9's dictionary stops growing its table at a few thousand buckets, so interning
    // 100,000 site names makes every further one walk a long chain. Freeing tells the two
    // kinds of name apart (xmlDictOwns).
    xmlChar* owned =
        xmlStrndup(reinterpret_cast<const xmlChar*>(name.data()), static_cast<int>(name.size()));
    if (owned == nullptr) return {};
    xmlNode* node = xmlNewDocNodeEatName(impl_->doc, nullptr, owned, nullptr);
    if (node == nullptr) return {};
    impl_->orphans.insert(node);
    return XmlNode(node);
}

XmlNode XmlDocument::AppendChild(XmlNode parent, XmlNode child) {
    if (!impl_ || !impl_->Owns(parent.node_) || !impl_->Owns(child.node_)) return {};
    xmlNode* p = parent.node_;
    xmlNode* c = child.node_;
    if (Impl::IsAncestorOrSelf(c, p)) return {};  // would make a cycle
    impl_->Detach(c);
    if (xmlAddChild(p, c) == nullptr) {
        impl_->orphans.insert(c);
        return {};
    }
    if (ChildIndex* index = ChildIndexes::Of(p)) index->Append(c);
    return XmlNode(c);
}

bool XmlDocument::RemoveChild(XmlNode parent, XmlNode child) {
    if (!impl_ || !impl_->Owns(parent.node_) || !impl_->Owns(child.node_)) return false;
    if (child.node_->parent != parent.node_) return false;
    impl_->Detach(child.node_);
    impl_->Free(child.node_);
    return true;
}

XmlNode XmlDocument::ReplaceChild(XmlNode parent, XmlNode newChild, XmlNode oldChild) {
    if (!impl_ || !impl_->Owns(parent.node_) || !impl_->Owns(newChild.node_) ||
        !impl_->Owns(oldChild.node_)) {
        return {};
    }
    xmlNode* p = parent.node_;
    xmlNode* fresh = newChild.node_;
    xmlNode* old = oldChild.node_;
    if (old->parent != p) return {};
    if (fresh == old) return newChild;                // already in its place
    if (Impl::IsAncestorOrSelf(fresh, p)) return {};  // would make a cycle
    impl_->Detach(fresh);
    xmlReplaceNode(old, fresh);
    if (ChildIndex* index = ChildIndexes::Of(p)) {
        if (!index->Replace(old, fresh)) impl_->indexes.Drop(p);
    }
    impl_->Free(old);
    return XmlNode(fresh);
}

bool XmlDocument::IsValidElementName(std::string_view name) {
    return xml_detail::IsValidNcName(name);
}

}  // namespace platform
