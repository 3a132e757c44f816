/*
 * Lets callers walk the tree as elements only: moves to a child or sibling step over text,
 * comments and the like, while reading text gathers everything below an element. An empty handle
 * answers with an empty result. The holder around a created element is hidden, so that element
 * shows no parent until it is placed.
 */
#include "platform/XmlDocument.h"

#include "ChildIndex.h"
#include "Holder.h"

#include <pugixml.hpp>

namespace platform {
namespace {

using xml_detail::IsHolder;

// May return node itself; gives a null node when the siblings run out.
pugi::xml_node FirstElementFrom(pugi::xml_node node) {
    while (node && node.type() != pugi::node_element) node = node.next_sibling();
    return node;
}

// Text and CDATA below node, in document order, appended to out.
void AppendTextBelow(const pugi::xml_node& top, std::string& out) {
    pugi::xml_node node = top.first_child();
    // Walks without recursion, so deep nesting costs no stack. In <a>x<b>y</b>z</a> it descends
    // into b for y, climbs back to b and goes on to z.
    while (node) {
        const pugi::xml_node_type type = node.type();
        if (type == pugi::node_pcdata || type == pugi::node_cdata) out += node.value();
        if (type == pugi::node_element && node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != top && !node.next_sibling()) node = node.parent();
        // Back at top the walk is over; stepping on would gather the text of top's own siblings.
        if (node == top) break;
        node = node.next_sibling();
    }
}

}  // namespace

std::string_view XmlNode::Name() const {
    if (node_ == nullptr) return {};
    return xml_detail::MatchName(node_);
}

std::string XmlNode::Text() const {
    if (node_ == nullptr) return {};
    const pugi::xml_node node(node_);
    const pugi::xml_node first = node.first_child();
    if (!first) return {};
    // The common leaf: one text and nothing else.
    if (first.type() == pugi::node_pcdata && !first.next_sibling()) return first.value();
    std::string text;
    AppendTextBelow(node, text);
    return text;
}

bool XmlNode::HasChildNodes() const { return static_cast<bool>(FirstChild()); }

XmlNode XmlNode::FirstChild() const {
    if (node_ == nullptr) return {};
    return XmlNode(FirstElementFrom(pugi::xml_node(node_).first_child()).internal_object());
}

XmlNode XmlNode::NextSibling() const {
    if (node_ == nullptr) return {};
    // A created element not in the tree yet has no siblings (Holder.h).
    return XmlNode(FirstElementFrom(pugi::xml_node(node_).next_sibling()).internal_object());
}

XmlNode XmlNode::Parent() const {
    if (node_ == nullptr) return {};
    const pugi::xml_node parent = pugi::xml_node(node_).parent();
    // The root element's parent is the document node, which is no element, so the root reports
    // none.
    if (parent.type() != pugi::node_element || IsHolder(parent)) return {};
    return XmlNode(parent.internal_object());
}

}  // namespace platform
