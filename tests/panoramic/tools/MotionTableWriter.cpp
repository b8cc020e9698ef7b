// Writes a motion table built from the 11 parameters on the command line to
// the file named first: the input of the independent file reader.
#include "Panoramic/PanoTable.h"

#include <cstdlib>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2 + CPanoTable::ParamCount) {
        std::fprintf(stderr, "usage: %s file 11-parameters\n", argv[0]);
        return 2;
    }
    int params[CPanoTable::ParamCount];
    for (int i = 0; i < CPanoTable::ParamCount; ++i)
        params[i] = std::atoi(argv[2 + i]);
    CPanoTable table;
    const std::string path = argv[1];
    if (!table.CreateTable(params) || !table.SaveToDisk(std::wstring(path.begin(), path.end())))
        return 1;
    return 0;
}
