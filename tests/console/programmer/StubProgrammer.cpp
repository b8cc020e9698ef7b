// Stands in for the LCD module's programmer: writes its arguments, one a
// line, to the file that KVZ_PROGRAMMER_RECORD names, through a temporary
// file so that the test never reads half of them.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const char* record = std::getenv("KVZ_PROGRAMMER_RECORD");
    if (!record)
        return 1;
    const std::string partial = std::string(record) + ".part";
    std::FILE* file = std::fopen(partial.c_str(), "w");
    if (!file)
        return 1;
    for (int i = 0; i < argc; ++i)
        std::fprintf(file, "%s\n", argv[i]);
    std::fclose(file);
    return std::rename(partial.c_str(), record) == 0 ? 0 : 1;
}
