// Writes the XML fuzz target's shape seeds: one file per stressing shape of
// platform/xml/testsupport/XmlShapes.h, the default settings document with the shape's
// feature at a size the fuzzer works with (4 KiB unless told, enough to nest past the
// depth limit).
//
//   xml_shape_seeds DIR [BYTES]      writes DIR/shape-<Name> for every shape
#include "XmlShapes.h"
#include "config/DefaultDocument.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: xml_shape_seeds DIR [BYTES]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::size_t bytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 4096;
    for (const testsupport::XmlShape& shape : testsupport::XmlShapes()) {
        const std::string path = folder + "/shape-" + shape.name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << shape.make(config::DefaultDocumentText(), bytes);
        if (!out) {
            std::fprintf(stderr, "xml_shape_seeds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
