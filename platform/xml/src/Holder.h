// Created elements that are not in the tree yet live under a holder: pugixml makes every
// node as the child of another. The holder is a top-level element with an empty name,
// which no parsed element can have; walks, lookups and saves pass it by.
#pragma once

#include <pugixml.hpp>

namespace platform::xml_detail {

inline bool IsHolder(const pugi::xml_node& node) {
    return node.type() == pugi::node_element && *node.name() == '\0' &&
           node.parent().type() == pugi::node_document;
}

}  // namespace platform::xml_detail
