// Created elements that are not in the tree yet live under a holder: pugixml makes every
// node as the child of another. Each created element gets a holder of its own, so it has
// no siblings, and the holder goes when the element moves into the tree. A holder is a
// top-level element with an empty name, which no parsed element can have; walks, lookups
// and saves pass it by.
#pragma once

#include <pugixml.hpp>

namespace platform::xml_detail {

// Only a holder is an element with an empty name.
inline bool IsHolder(const pugi::xml_node& node) {
    return *node.name() == '\0' && node.type() == pugi::node_element;
}

}  // namespace platform::xml_detail
