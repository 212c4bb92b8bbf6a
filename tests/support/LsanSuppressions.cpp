// Leaks inside system libraries that LeakSanitizer reports in sanitizer
// builds of the test programs; not ours to fix.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n"
           "leak:libdbus-1.so\n"
           "leak:libx265.so\n";
}
