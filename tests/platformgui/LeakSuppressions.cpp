// fontconfig keeps its configuration, read when Qt first lays out text, for
// the life of the process; that is not a leak of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
