// Stands in for the crash-report program in the crash tests: writes its
// arguments, one a line, into the file that KVZ_RECORD_ARGUMENTS names (in
// one step, so the test never reads half of it).
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const char* record = std::getenv("KVZ_RECORD_ARGUMENTS");
    if (!record)
        return 1;
    const std::string temporary = std::string(record) + ".part";
    FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file)
        return 1;
    for (int i = 1; i < argc; ++i)
        std::fprintf(file, "%s\n", argv[i]);
    std::fclose(file);
    return std::rename(temporary.c_str(), record) == 0 ? 0 : 1;
}
