#include "Serialize.h"

#include "Holder.h"

#include <pugixml.hpp>

#include <cstring>
#include <string_view>

namespace platform::xml_detail {
namespace {

constexpr int kIndentWidth = 3;
constexpr int kMaxIndentLevels = 20;

class Writer {
public:
    explicit Writer(std::string& out) : out_(out) {}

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

    std::string& out_;
};

}  // namespace

std::string SerializeDocument(const pugi::xml_document& document, std::size_t sizeHint) {
    bool hasRoot = false;
    for (pugi::xml_node n = document.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element && !IsHolder(n)) hasRoot = true;
    }
    if (!hasRoot) return {};
    std::string out;
    out.reserve(sizeHint + 64);
    Writer writer(out);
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
    return out;
}

}  // namespace platform::xml_detail
