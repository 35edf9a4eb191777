// The font stack and the web engine's script runtime keep process-wide caches that they never free
// (fontconfig patterns, the runtime's own tables); LeakSanitizer reports them at exit. They are not
// ours: leave them out.
extern "C" char const* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libpangoft2-1.0.so\n"
           "leak:libjavascriptcoregtk-6.0.so\n";
}
