#include "platform/XmlDocument.h"

#include <libxml/tree.h>

namespace platform {
namespace {

xmlNode* FirstElementFrom(xmlNode* node) {
    while (node != nullptr && node->type != XML_ELEMENT_NODE) node = node->next;
    return node;
}

}  // namespace

std::string_view XmlNode::Name() const {
    if (node_ == nullptr || node_->name == nullptr) return {};
    return reinterpret_cast<const char*>(node_->name);
}

std::string XmlNode::Text() const {
    if (node_ == nullptr) return {};
    xmlChar* content = xmlNodeGetContent(node_);
    if (content == nullptr) return {};
    std::string text(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}

bool XmlNode::HasChildNodes() const { return static_cast<bool>(FirstChild()); }

XmlNode XmlNode::FirstChild() const {
    if (node_ == nullptr) return {};
    return XmlNode(FirstElementFrom(node_->children));
}

XmlNode XmlNode::NextSibling() const {
    if (node_ == nullptr) return {};
    return XmlNode(FirstElementFrom(node_->next));
}

XmlNode XmlNode::Parent() const {
    if (node_ == nullptr || node_->parent == nullptr || node_->parent->type != XML_ELEMENT_NODE) {
        return {};
    }
    return XmlNode(node_->parent);
}

}  // namespace platform
