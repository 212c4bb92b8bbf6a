// Leaks inside system libraries that LeakSanitizer reports in sanitizer
// builds of the test programs; not ours to fix.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n"
           "leak:libdbus-1.so\n"
           "leak:libx265.so\n"
           // GStreamer keeps allocations of its type system and thread pools
           // for the life of the process (the third-party RTSP server of
           // the ONVIF tests); GLib's stacks end at g_malloc, so they are
           // told by the library alone.
           "leak:libglib-2.0.so\n";
}
