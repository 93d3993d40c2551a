// Build tool: writes the text database from the text sources.
// Usage: kalvio-textdb <output VANTA.db> <source.tsv>...

#include "TextDbWriter.h"
#include "TextSource.h"

#include <iostream>

// Reads and checks the text sources first and writes the database only when they hold no fault,
// ending with 0 when it was written, 1 for faults or a failed write and 2 when no output was
// named.
int main(int argc, char **argv)
{
    if (argc < 2) {
        std::cerr << "usage: kalvio-textdb <output database> <text source>...\n";
        return 2;
    }
    TextSource source;
    if (!source.read(std::vector<std::string>(argv + 2, argv + argc))) {
        for (const std::string &error : source.errors())
            std::cerr << error << '\n';
        std::cerr << "text database not written: " << source.errors().size() << " fault(s) in the text sources\n";
        return 1;
    }
    // An empty string means the write succeeded; anything else is the reason it failed.
    const std::string error = TextDbWriter::write(source, argv[1]);
    if (!error.empty()) {
        std::cerr << "text database not written: " << error << '\n';
        return 1;
    }
    std::cout << "text database " << argv[1] << ": " << source.messages().size() << " messages, "
              << source.uiTexts().size() << " UI texts\n";
    return 0;
}
