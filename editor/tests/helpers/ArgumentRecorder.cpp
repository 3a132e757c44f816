// Test helper standing in for the program File > New starts: writes the number of its
// arguments and its working folder to the file argv[0] names with ".record" appended.
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    const std::string record = std::string(argv[0]) + ".record";
    FILE* out = std::fopen(record.c_str(), "w");
    if (!out) return 1;
    char folder[4096] = {};
    if (!getcwd(folder, sizeof folder)) folder[0] = '\0';
    std::fprintf(out, "%d\n%s\n", argc - 1, folder);
    std::fclose(out);
    return 0;
}
