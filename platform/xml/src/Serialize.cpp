#include "Serialize.h"

#include "Holder.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace platform::xml_detail {
namespace {

constexpr int kIndentWidth = 3;
constexpr int kMaxIndentLevels = 20;

// What Writer writes to when only the size is wanted.
class Counter {
public:
    Counter& operator+=(char) {
        ++size_;
        return *this;
    }
    Counter& operator+=(const char* text) {
        size_ += std::strlen(text);
        return *this;
    }
    Counter& operator+=(std::string_view text) {
        size_ += text.size();
        return *this;
    }
    void append(std::size_t count, char) { size_ += count; }
    void append(const char*, std::size_t count) { size_ += count; }
    std::size_t size() const { return size_; }

private:
    std::size_t size_ = 0;
};

// Out: a std::string, or a Counter.
template <typename Out>
class Writer {
public:
    explicit Writer(Out& out) : out_(out) {}

    void Declaration(const pugi::xml_document& document) {
        std::string_view version = "1.0";
        std::string_view standalone;
        const pugi::xml_node first = document.first_child();
        if (first.type() == pugi::node_declaration) {
            if (const pugi::xml_attribute v = first.attribute("version")) version = v.value();
            if (const pugi::xml_attribute s = first.attribute("standalone")) standalone = s.value();
        }
        out_ += "<?xml version=";
        Quoted(version);
        out_ += " encoding=\"UTF-8\"";
        if (standalone == "yes" || standalone == "no") {
            out_ += " standalone=\"";
            out_ += standalone;
            out_ += '"';
        }
        out_ += "?>\n";
    }

    // One top-level node and everything below it, then a line end.
    void TopLevel(const pugi::xml_node& top) {
        const pugi::xml_node root = top;
        pugi::xml_node node = top;
        int level = 0;
        bool format = true;
        pugi::xml_node unformatted;  // the element whose text switched layout off
        for (;;) {
            const bool descend = Open(node, node == root, level, format, unformatted);
            if (descend) {
                ++level;
                node = node.first_child();
                continue;
            }
            // Close what ends here, then go on with the next sibling.
            for (;;) {
                if (node == root) {
                    out_ += '\n';
                    return;
                }
                if (format) out_ += '\n';
                if (pugi::xml_node next = node.next_sibling()) {
                    node = next;
                    break;
                }
                node = node.parent();
                if (level > 0) --level;
                if (format) Indent(level);
                out_ += "</";
                out_ += node.name();
                out_ += '>';
                if (node == unformatted) {
                    format = true;
                    unformatted = pugi::xml_node();
                }
            }
        }
    }

private:
    // Writes node's start (or the whole node when it has no children); true when its
    // children follow.
    bool Open(const pugi::xml_node& node, bool isRoot, int level, bool& format,
              pugi::xml_node& unformatted) {
        switch (node.type()) {
            case pugi::node_element: {
                if (!isRoot && format) Indent(level);
                out_ += '<';
                out_ += node.name();
                for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
                    out_ += ' ';
                    out_ += a.name();
                    out_ += "=\"";
                    Escaped(a.value(), true);
                    out_ += '"';
                }
                if (!node.first_child()) {
                    out_ += "/>";
                    return false;
                }
                if (format) {
                    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
                        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
                            format = false;
                            unformatted = node;
                            break;
                        }
                    }
                }
                out_ += '>';
                if (format) out_ += '\n';
                return true;
            }
            case pugi::node_pcdata:
                Escaped(node.value(), false);
                return false;
            case pugi::node_cdata:
                Cdata(node.value());
                return false;
            case pugi::node_comment:
                if (!isRoot && format) Indent(level);
                out_ += "<!--";
                out_ += node.value();
                out_ += "-->";
                return false;
            case pugi::node_pi:
                if (!isRoot && format) Indent(level);
                out_ += "<?";
                out_ += node.name();
                if (*node.value() != '\0') {
                    out_ += ' ';
                    out_ += node.value();
                }
                out_ += "?>";
                return false;
            default:
                return false;
        }
    }

    void Indent(int level) {
        const int levels = level > kMaxIndentLevels ? kMaxIndentLevels : level;
        out_.append(static_cast<std::size_t>(levels) * kIndentWidth, ' ');
    }

    void Quoted(std::string_view value) {
        const char quote = value.find('"') == std::string_view::npos ? '"' : '\'';
        out_ += quote;
        out_ += value;
        out_ += quote;
    }

    void Escaped(const char* text, bool attribute) {
        const char* special = attribute ? "<>&\"\r\n\t" : "<>&\r";
        while (*text != '\0') {
            const std::size_t plain = std::strcspn(text, special);
            out_.append(text, plain);
            text += plain;
            if (*text == '\0') break;
            switch (*text) {
                case '<':
                    out_ += "&lt;";
                    break;
                case '>':
                    out_ += "&gt;";
                    break;
                case '&':
                    out_ += "&amp;";
                    break;
                case '"':
                    out_ += "&quot;";
                    break;
                case '\r':
                    out_ += "&#13;";
                    break;
                case '\n':
                    out_ += "&#10;";
                    break;
                case '\t':
                    out_ += "&#9;";
                    break;
                default:
                    break;
            }
            ++text;
        }
    }

    // A "]]>" inside is split over two sections.
    void Cdata(std::string_view text) {
        if (text.empty()) {
            out_ += "<![CDATA[]]>";
            return;
        }
        std::size_t start = 0;
        for (std::size_t end = text.find("]]>"); end != std::string_view::npos;
             end = text.find("]]>", end + 1)) {
            out_ += "<![CDATA[";
            out_ += text.substr(start, end + 2 - start);
            out_ += "]]>";
            start = end + 2;
        }
        if (start < text.size()) {
            out_ += "<![CDATA[";
            out_ += text.substr(start);
            out_ += "]]>";
        }
    }

    Out& out_;
};

bool HasRoot(const pugi::xml_document& document) {
    for (pugi::xml_node n = document.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element && !IsHolder(n)) return true;
    }
    return false;
}

template <typename Out>
void WriteDocument(const pugi::xml_document& document, Out& out) {
    Writer<Out> writer(out);
    writer.Declaration(document);
    for (pugi::xml_node n = document.first_child(); n; n = n.next_sibling()) {
        switch (n.type()) {
            case pugi::node_element:
                if (!IsHolder(n)) writer.TopLevel(n);
                break;
            case pugi::node_comment:
            case pugi::node_pi:
                writer.TopLevel(n);
                break;
            default:
                break;  // the declaration is written above; nothing else stands at the top
        }
    }
}

}  // namespace

std::string SerializeDocument(const pugi::xml_document& document, std::size_t sizeHint) {
    if (!HasRoot(document)) return {};
    std::string out;
    out.reserve(sizeHint + 64);
    WriteDocument(document, out);
    return out;
}

std::size_t SerializedSize(const pugi::xml_document& document) {
    if (!HasRoot(document)) return 0;
    Counter counter;
    WriteDocument(document, counter);
    return counter.size();
}

std::size_t SerializedSizeOfNewChild(const pugi::xml_node& parent, std::string_view name) {
    std::size_t level = 0;
    for (pugi::xml_node up = parent; up.parent() && up.parent().type() != pugi::node_document;
         up = up.parent()) {
        ++level;
    }
    const auto indent = [](std::size_t at) {
        return static_cast<std::size_t>(kIndentWidth) *
               std::min(at, static_cast<std::size_t>(kMaxIndentLevels));
    };
    // Its own line: indentation, "<", the name, "/>", the line end.
    std::size_t bytes = indent(level + 1) + name.size() + 4;
    // An empty parent opens: "<p/>" becomes "<p>", a line end, its children and "</p>".
    if (!parent.first_child()) bytes += indent(level) + std::strlen(parent.name()) + 3;
    return bytes;
}

}  // namespace platform::xml_detail
