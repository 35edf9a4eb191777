// Pango keeps fontconfig patterns in caches that it never frees (some made on its own font-loading
// thread); LeakSanitizer reports them at exit. They are the font stack's, not ours: leave them out.
extern "C" char const* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libpangoft2-1.0.so\n";
}
